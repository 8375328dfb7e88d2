// The background track: eight bars in A minor at 110 bpm, drums, bass, pad
// and an arpeggio with echoes. Every note is stamped into the loop modulo its
// length, so tails that run past the end sound at the start and the track is
// exactly periodic: the loop point has no seam to hear.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "art/sounds.h"
#include "art/stereo_loop.h"
#include "art/synth.h"

namespace bs::art {
namespace {

using namespace synth;

constexpr int kStep = 6014;  // samples per sixteenth: 110 bpm at 44.1 kHz
constexpr int kStepsPerBar = 16;
constexpr int kBar = kStep * kStepsPerBar;
constexpr int kBars = 8;
constexpr int kFrames = kBar * kBars;

struct Chord {
  int root;          // MIDI note of the bass
  int third, fifth;  // semitones above the root
};
// i - VI - III - VII, then i - VI - VII - V to lead back into the top.
constexpr Chord kChords[kBars] = {{45, 3, 7}, {41, 4, 7}, {48, 4, 7}, {43, 4, 7},
                                  {45, 3, 7}, {41, 4, 7}, {43, 4, 7}, {40, 4, 7}};

long StepAt(int bar, int step) { return static_cast<long>(bar * kStepsPerBar + step) * kStep; }

// Renders a voice over `seconds`, its last milliseconds ramped to silence.
template <class Voice>
Track Render(float seconds, Voice voice) {
  Track out(Samples(seconds));
  for (size_t i = 0; i < out.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    out[i] = voice(t) * Tail(t, seconds);
  }
  return out;
}

// Gentle saturation (a rational fit of tanh), so loud moments round off
// instead of clipping.
float Saturate(float x) {
  if (x > 3) return 1;
  if (x < -3) return -1;
  return x * (27 + x * x) / (27 + 9 * x * x);
}

void Drums(StereoLoop& loop) {
  Osc body;
  Track kick = Render(0.5f, [&](float t) {
    return body.Sine(Glide(t, 150, 48, 0.03f)) * Decay(t, 0.16f) * Attack(t, 0.001f);
  });
  // A few takes of each noisy hit, so repeats do not sound stamped.
  Track snares[2], hats[4];
  for (int k = 0; k < 2; ++k) {
    Noise noise(0x5a17u + k);
    Svf snap;
    Osc tone;
    snares[k] = Render(0.25f, [&](float t) {
      return 0.8f * snap.High(noise.Next(), 1800) * Decay(t, 0.07f) +
             0.5f * tone.Sine(190) * Decay(t, 0.04f);
    });
  }
  for (int k = 0; k < 4; ++k) {
    Noise noise(0x4a75u + k);
    Svf hiss;
    hats[k] =
        Render(0.06f, [&](float t) { return hiss.High(noise.Next(), 7000) * Decay(t, 0.02f); });
  }
  Noise openNoise(0x0be7u);
  Svf openHiss;
  Track open =
      Render(0.3f, [&](float t) { return openHiss.High(openNoise.Next(), 7000) * Decay(t, 0.1f); });

  int take = 0;
  for (int bar = 0; bar < kBars; ++bar)
    for (int step = 0; step < kStepsPerBar; ++step) {
      long at = StepAt(bar, step);
      if (step % 4 == 0 || (bar % 2 == 1 && step == 10)) loop.Stamp(at, kick, 0.9f, 0);
      bool roll = bar == kBars - 1 && step >= 13;
      if (step == 4 || step == 12 || roll)
        loop.Stamp(at, snares[(take++) % 2], roll ? 0.3f + 0.1f * (step - 13) : 0.5f, 0.1f);
      if (step % 2 == 0) {
        if (bar == kBars - 1 && step == 14)
          loop.Stamp(at, open, 0.2f, -0.3f);
        else
          loop.Stamp(at, hats[(take++) % 4], step % 4 == 2 ? 0.22f : 0.13f, -0.3f);
      }
    }
}

void Bass(StereoLoop& loop) {
  // Eighth notes: root, root, octave, root, with a fifth near the bar's end.
  const int pattern[8] = {0, 0, 12, 0, 0, 7, 12, 0};
  const float length = (kStep * 2 - 400) / static_cast<float>(kRate);
  std::map<int, Track> notes;
  for (int bar = 0; bar < kBars; ++bar)
    for (int e = 0; e < 8; ++e) {
      int note = kChords[bar].root + pattern[e] - 12;
      auto it = notes.find(note);
      if (it == notes.end()) {
        float hz = Midi(static_cast<float>(note));
        Osc saw, sub;
        Svf tone;
        Track t = Render(length, [&](float s) {
          float cutoff = 180 + 900 * Decay(s, 0.07f);
          return tone.Low(0.5f * saw.Saw(hz) + 0.6f * sub.Sine(hz), cutoff, 1.1f) *
                 Attack(s, 0.003f);
        });
        it = notes.emplace(note, std::move(t)).first;
      }
      loop.Stamp(StepAt(bar, e * 2), it->second, 0.55f, 0);
    }
}

// Bars [first, end): each bar's chord is made on its own, so the work can be cut by bars.
void Pad(StereoLoop& loop, int first, int end) {
  // Held chords of detuned saws, a pair per side for width, under a slowly
  // breathing low-pass. Envelope and cutoff move in blocks: inaudible, and
  // it keeps the filter's coefficients from being recomputed every sample.
  constexpr int kBlock = 64;
  const float hold = kBar / static_cast<float>(kRate), length = hold + 0.6f;
  for (int b = first; b < end; ++b) {
    const Chord& c = kChords[b];
    for (int n : {c.root + 12, c.root + 12 + c.third, c.root + 12 + c.fifth}) {
      float hz = Midi(static_cast<float>(n));
      Osc l1(0.1f), l2(0.6f), r1(0.35f), r2(0.85f);
      Svf fl, fr;
      Track l(Samples(length)), r(l.size());
      float env = 0, cutoff = 0;
      for (size_t i = 0; i < l.size(); ++i) {
        if (i % kBlock == 0) {
          float t = static_cast<float>(i) / kRate;
          env = 0.07f * Attack(t, 0.3f) * (t > hold ? Decay(t - hold, 0.2f) : 1.0f) *
                Tail(t, length, 0.05f);
          cutoff = 900 + 500 * std::sin(kTwoPi * 0.23f * (b * hold + t));
        }
        l[i] = env * fl.Low(l1.Saw(hz * 0.996f) + l2.Saw(hz * 1.003f), cutoff);
        r[i] = env * fr.Low(r1.Saw(hz * 1.004f) + r2.Saw(hz * 0.997f), cutoff);
      }
      loop.StampStereo(StepAt(b, 0), l, r);
    }
  }
}

void Arpeggio(StereoLoop& loop) {
  // Up and down the chord over two octaves, a sixteenth each, with
  // ping-pong echoes three sixteenths apart, each a little darker.
  const int shape[8] = {0, 1, 2, 3, 4, 3, 2, 1};
  constexpr int kEchoes = 4;
  std::map<int, std::array<Track, kEchoes>> takes;  // dry note, then each echo
  for (int b = 0; b < kBars; ++b) {
    const Chord& c = kChords[b];
    int tones[5] = {0, c.third, c.fifth, 12, 12 + c.third};
    // Quiet in the first two bars so the loop breathes in.
    float level = b < 2 ? 0.09f : 0.14f;
    for (int s = 0; s < kStepsPerBar; ++s) {
      int note = c.root + 24 + tones[shape[s % 8]];
      auto it = takes.find(note);
      if (it == takes.end()) {
        float hz = Midi(static_cast<float>(note));
        Osc pulse;
        Svf tone;
        std::array<Track, kEchoes> t;
        t[0] = Render(0.3f, [&](float u) {
          return tone.Low(pulse.Pulse(hz, 0.25f), hz * 6) * Attack(u, 0.002f) * Decay(u, 0.07f);
        });
        for (int k = 1; k < kEchoes; ++k) {
          t[k] = t[k - 1];
          float smooth = 1.0f / (1 + k), y = 0;
          for (float& v : t[k]) v = y += smooth * (v - y);
        }
        it = takes.emplace(note, std::move(t)).first;
      }
      for (int k = 0; k < kEchoes; ++k) {
        float pan = k == 0 ? -0.15f : (k % 2 == 1 ? 0.7f : -0.7f);
        loop.Stamp(StepAt(b, s) + static_cast<long>(k) * 3 * kStep, it->second[k],
                   level * std::pow(0.45f, static_cast<float>(k)), pan);
      }
    }
  }
}

PcmClip MixMusic(StereoLoop& drums, StereoLoop& music);

}  // namespace

struct MusicBuilder::Parts {
  StereoLoop drums{kFrames}, music{kFrames};
};

MusicBuilder::MusicBuilder() : parts_(std::make_unique<Parts>()) {}
MusicBuilder::~MusicBuilder() = default;

bool MusicBuilder::Step() {
  // Drums, bass, the pad a bar at a time (its dearest part), arpeggio, mix-down.
  const int stage = stage_++;
  if (stage == 0) {
    Drums(parts_->drums);
  } else if (stage == 1) {
    Bass(parts_->music);
  } else if (stage < 2 + kBars) {
    Pad(parts_->music, stage - 2, stage - 1);
  } else if (stage == 2 + kBars) {
    Arpeggio(parts_->music);
  } else if (stage == 3 + kBars) {
    clip_ = MixMusic(parts_->drums, parts_->music);
    return false;
  } else {
    return false;
  }
  return true;
}

PcmClip BuildMusicLoop() {
  MusicBuilder b;
  while (b.Step()) {
  }
  return b.Take();
}

namespace {

PcmClip MixMusic(StereoLoop& drums, StereoLoop& music) {
  // Side-chain pump: the other voices dip under each kick on the beat.
  Track pump(kStep * 4);
  for (size_t i = 0; i < pump.size(); ++i)
    pump[i] = 1 - 0.35f * std::exp(-(i / float(kRate)) / 0.09f);

  Track& l = music.Left();
  Track& r = music.Right();
  float top = 0;
  for (size_t i = 0; i < l.size(); ++i) {
    float duck = pump[i % pump.size()];
    l[i] = Saturate(l[i] * duck + drums.Left()[i]);
    r[i] = Saturate(r[i] * duck + drums.Right()[i]);
    if (!std::isfinite(l[i])) l[i] = 0;
    if (!std::isfinite(r[i])) r[i] = 0;
  }
  // Whatever offset is left comes out as a whole: a filter here would break
  // the loop's periodicity, a constant does not.
  double sumL = 0, sumR = 0;
  for (size_t i = 0; i < l.size(); ++i) {
    sumL += l[i];
    sumR += r[i];
  }
  float dcL = static_cast<float>(sumL / l.size()), dcR = static_cast<float>(sumR / r.size());
  for (size_t i = 0; i < l.size(); ++i) {
    l[i] -= dcL;
    r[i] -= dcR;
    top = std::max(top, std::max(std::fabs(l[i]), std::fabs(r[i])));
  }
  float gain = top > 0 ? 0.8f / top : 0;
  PcmClip clip;
  clip.name = "music";
  clip.sampleRate = kRate;
  clip.channels = 2;
  clip.samples.resize(l.size() * 2);
  for (size_t i = 0; i < l.size(); ++i) {
    clip.samples[2 * i] = static_cast<int16_t>(std::nearbyint(l[i] * gain * 32767.0f));
    clip.samples[2 * i + 1] = static_cast<int16_t>(std::nearbyint(r[i] * gain * 32767.0f));
  }
  return clip;
}

}  // namespace

}  // namespace bs::art
