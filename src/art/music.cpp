// The background music: one endless track for the menus and one for each chapter, made a
// few thousand samples at a time while it plays. A step sequencer plays drums, bass, a pad
// and a lead over the track's chord progression; every bar's rhythms, fills and melody are
// drawn from a hash of the bar's number, so the form comes round but the notes do not.
// Mono: the whole mix sits in the middle anyway, and it halves the work.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "art/sounds.h"
#include "art/synth.h"

namespace bs::art {
namespace {

using namespace synth;

// How a track sounds. Degrees count steps of the scale from the key's root.
struct Style {
  float bpm;
  int root;  // MIDI note of the key's root, bass octave
  std::array<int, 7> scale;
  std::array<int, 8> progression;  // a chord degree per bar
  float leadPulse;                 // pulse width of the lead; 0 for a soft triangle
  float hatRate;                   // 1: every sixteenth, 2: every eighth
  bool fourOnFloor;
  float padCutoff;
  float level;  // the lead's loudness against the rest
  uint32_t seed;
};

constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> kDorian{0, 2, 3, 5, 7, 9, 10};
constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kPhrygian{0, 1, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> kMixolydian{0, 2, 4, 5, 7, 9, 10};

constexpr Style kStyles[kMusicTracks] = {
    // The menus: unhurried, warm.
    {92, 45, kDorian, {0, 5, 3, 4, 0, 5, 6, 4}, 0.f, 2, false, 1400, 0.8f, 0x11u},
    // 1 Learning to shoot: bright and simple.
    {108, 43, kMajor, {0, 4, 5, 3, 0, 4, 3, 4}, 0.5f, 2, true, 1800, 0.9f, 0x21u},
    // 2 Many at once: busier.
    {116, 40, kMinor, {0, 5, 2, 6, 0, 5, 3, 4}, 0.3f, 1, true, 1600, 0.9f, 0x32u},
    // 3 They shoot back: tense.
    {124, 42, kPhrygian, {0, 1, 0, 6, 0, 1, 3, 1}, 0.25f, 1, true, 1300, 0.85f, 0x43u},
    // 4 Ammunition: a march.
    {104, 38, kMixolydian, {0, 6, 3, 0, 0, 6, 4, 4}, 0.4f, 2, false, 1500, 0.9f, 0x54u},
    // 5 Moving parts: mechanical.
    {120, 41, kDorian, {0, 3, 0, 4, 0, 3, 6, 4}, 0.2f, 1, true, 2000, 0.8f, 0x65u},
    // 6 On the move: driving.
    {128, 44, kMinor, {0, 6, 5, 6, 0, 6, 5, 4}, 0.35f, 1, true, 1700, 0.85f, 0x76u},
    // 7 Combinations: bright minor.
    {112, 39, kDorian, {0, 2, 3, 4, 5, 4, 3, 6}, 0.45f, 2, true, 1900, 0.9f, 0x87u},
    // 8 The finale: big and heavy.
    {132, 37, kMinor, {0, 5, 6, 4, 0, 5, 6, 0}, 0.3f, 1, true, 2200, 0.9f, 0x98u},
};

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  return h ^ (h >> 16);
}

float Saturate(float x) {
  if (x > 3) return 1;
  if (x < -3) return -1;
  return x * (27 + x * x) / (27 + 9 * x * x);
}

// An envelope eased over about 2 ms, so a note struck again while it still sounds does not
// click.
struct Ease {
  float v = 0;
  float operator()(float target) { return v += 0.0113f * (target - v); }
};

// A struck voice: its age in samples since the last trigger.
struct Hit {
  long age = 1L << 30;
  float gain = 0;
  void Trigger(float g) {
    age = 0;
    gain = g;
  }
  float T() const { return static_cast<float>(age) / kRate; }
};

class MusicStream : public PcmStream {
 public:
  explicit MusicStream(int track)
      : s_(kStyles[std::clamp(track, 0, kMusicTracks - 1)]),
        step_(static_cast<long>(kRate * 60.f / s_.bpm / 4.f + 0.5f)),
        echo_(static_cast<size_t>(step_ * 3), 0.f),
        hatNoise_(s_.seed * 7 + 1),
        snareNoise_(s_.seed * 13 + 5) {}

  int SampleRate() const override { return kRate; }

  void Read(int16_t* out, int frames) override {
    for (int i = 0; i < frames; ++i) {
      if (untilStep_ == 0) {
        NextStep();
        untilStep_ = step_ + Swing();
      }
      --untilStep_;
      if (block_ == 0) Retune();
      block_ = (block_ + 1) % kBlock;
      const float v = Saturate(Sample() * 1.1f) * kMaster;
      out[i] = static_cast<int16_t>(std::lrint(std::clamp(v, -1.f, 1.f) * 32767.f));
    }
  }

 private:
  static constexpr int kBlock = 64;  // filters and slow envelopes move once a block
  // The whole mix well under full scale, so at the default volumes the music sits well under
  // the shots and kills, which peak near full scale (docs/art.md has the figures).
  static constexpr float kMaster = 0.18f;

  long Swing() const { return (stepIndex_ % 2 == 1 && s_.hatRate > 1.5f) ? step_ / 12 : 0; }

  int Note(int degree, int octave) const {
    const int d = ((degree % 7) + 7) % 7;
    const int up = (degree - d) / 7;
    return s_.root + s_.scale[d] + 12 * (up + octave);
  }

  void NextStep() {
    const long bar = stepIndex_ / 16;
    const int st = static_cast<int>(stepIndex_ % 16);
    ++stepIndex_;
    const uint32_t b = static_cast<uint32_t>(bar);
    const int section = static_cast<int>((bar / 8) % 4);  // 0 calm, 1 full, 2 break, 3 full
    const bool lastOfPhrase = bar % 8 == 7;
    const int chord = s_.progression[bar % 8];
    if (st == 0) {
      chord_ = chord;
      for (int k = 0; k < 3; ++k) padHz_[k] = Midi(static_cast<float>(Note(chord + 2 * k, 1)));
      pad_.Trigger(section == 2 ? 0.8f : 1.f);
      bassPattern_ = Hash(s_.seed, b, 1) % 4;
      leadRhythm_ = Hash(s_.seed, b, 2) % 6;
    }
    const uint32_t h = Hash(s_.seed, b, 16 + st);
    // Drums: the break drops the kick, and every phrase ends with a fill.
    if (section != 2) {
      const bool beat = s_.fourOnFloor ? st % 4 == 0 : (st == 0 || st == 8);
      const bool extra = (st == 10 || st == 14) && h % 5 == 0;
      if (beat || extra) kick_.Trigger(beat ? 1.f : 0.6f);
    }
    const bool fill = lastOfPhrase && st >= 12 && (h % 3 != 0);
    if (st == 4 || st == 12 || fill) snare_.Trigger(fill ? 0.4f + 0.1f * (st - 12) : 0.8f);
    const int hatEvery = s_.hatRate > 1.5f ? 2 : 1;
    if (section != 0 || bar % 2 == 1)
      if (st % hatEvery == 0) hat_.Trigger((st % 4 == 2 ? 0.7f : 0.4f) + 0.25f * (h % 7) / 6.f);
    // Bass: one of four figures, root and fifth, drawn per bar.
    static constexpr int kBass[4][16] = {
        {0, -1, -1, 0, -1, -1, 0, -1, 0, -1, -1, 0, -1, -1, 4, -1},
        {0, -1, 0, -1, 7, -1, 0, -1, 0, -1, 0, -1, 7, -1, 4, -1},
        {0, -1, -1, -1, -1, -1, 0, -1, 4, -1, -1, -1, 0, -1, -1, -1},
        {0, 0, -1, 0, -1, 0, 4, -1, 0, 0, -1, 0, 7, -1, 4, 2},
    };
    const int bassNote = kBass[bassPattern_][st];
    if (bassNote >= 0 && section != 0) {
      bassHz_ = Midi(static_cast<float>(Note(chord, -1) + (bassNote == 7 ? 12 : 0) +
                                        (bassNote == 4 ? s_.scale[4] : 0) +
                                        (bassNote == 2 ? s_.scale[2] : 0)));
      bass_.Trigger(1.f);
    }
    // Lead: a rhythm per bar, and a walk over the scale that leans on the chord's notes.
    static constexpr uint16_t kRhythms[6] = {0x8888, 0xA0A2, 0x9248, 0x8A8A, 0xB0B0, 0x8420};
    const bool rests = section == 2 || (section == 0 && bar % 4 < 2);
    if (!rests && (kRhythms[leadRhythm_] >> (15 - st)) & 1) {
      const int move = static_cast<int>(h >> 8) % 5 - 2;
      leadDegree_ = std::clamp(leadDegree_ + (move == 0 ? 1 : move), -2, 9);
      if (st % 4 == 0) {
        // On the beat, the nearest note of the chord.
        const int rel = ((leadDegree_ - chord_) % 7 + 7) % 7;
        if (rel % 2 == 1) leadDegree_ += (h & 1) ? 1 : -1;
      }
      leadHz_ = Midi(static_cast<float>(Note(leadDegree_, 2)));
      lead_.Trigger(0.6f + 0.4f * ((h >> 4) % 5) / 4.f);
    }
  }

  // The slow parts: filter cutoffs and the pad's swell, once a block.
  void Retune() {
    const float t = pad_.T();
    const float bar = 16.f * step_ / kRate;
    padEnv_ = pad_.gain * Attack(t, 0.25f) * (0.55f + 0.45f * std::exp(-t / (bar * 0.7f)));
    padCut_ = s_.padCutoff * (0.7f + 0.3f * std::sin(0.9f * static_cast<float>(stepIndex_) / 16.f));
    bassCut_ = 200.f + 1100.f * Decay(bass_.T(), 0.06f);
  }

  float Sample() {
    float mix = 0;
    // Kick: a falling sine, starting from its zero crossing.
    if (kick_.age == 0) kickOsc_ = Osc();
    if (kick_.age < kRate / 2) {
      const float t = kick_.T();
      mix +=
          0.9f * kickEnv_(kick_.gain * Decay(t, 0.14f)) * kickOsc_.Sine(Glide(t, 140, 46, 0.03f));
    }
    if (snare_.age < kRate / 3) {
      const float t = snare_.T();
      mix += 0.35f * snare_.gain *
             (snareHp_.High(snareNoise_.Next(), 1600) * Decay(t, 0.06f) +
              0.5f * snareOsc_.Sine(185) * Decay(t, 0.035f));
    }
    if (hat_.age < kRate / 10)
      mix += 0.12f * hat_.gain * hatHp_.High(hatNoise_.Next(), 7500) * Decay(hat_.T(), 0.018f);
    {
      const float t = bass_.T();
      const float gate = bass_.age >= step_ * 2        ? 0.f
                         : bass_.age > step_ * 2 - 300 ? (step_ * 2 - bass_.age) / 300.f
                                                       : 1.f;
      mix += 0.45f * bassEnv_(gate * Attack(t, 0.004f)) *
             bassLp_.Low(0.55f * bassSaw_.Saw(bassHz_) + 0.6f * bassSub_.Sine(bassHz_), bassCut_,
                         1.1f);
    }
    float pad = 0;
    for (int k = 0; k < 3; ++k)
      pad += padA_[k].Saw(padHz_[k] * 0.997f) + padB_[k].Saw(padHz_[k] * 1.004f);
    mix += 0.06f * padEase_(padEnv_) * padLp_.Low(pad, padCut_);
    float lead = 0;
    {
      const float t = lead_.T();
      const float tone = s_.leadPulse > 0 ? leadOsc_.Pulse(leadHz_, s_.leadPulse)
                                          : leadOsc_.Triangle(leadHz_) * 1.4f;
      const float env = lead_.age < kRate ? lead_.gain * Attack(t, 0.003f) * Decay(t, 0.16f) : 0.f;
      lead = 0.16f * s_.level * leadEnv_(env) * leadLp_.Low(tone, leadHz_ * 5);
    }
    // Echoes of the lead three sixteenths later, each darker and quieter.
    float& e = echo_[echoAt_];
    const float wet = e;
    echoSmooth_ += 0.35f * (wet - echoSmooth_);
    e = lead + 0.4f * echoSmooth_;
    echoAt_ = (echoAt_ + 1) % echo_.size();
    mix += lead + 0.45f * echoSmooth_;
    ++kick_.age;
    ++snare_.age;
    ++hat_.age;
    ++bass_.age;
    ++lead_.age;
    ++pad_.age;
    return mix;
  }

  const Style& s_;
  const long step_;  // samples per sixteenth
  long stepIndex_ = 0;
  long untilStep_ = 0;
  int block_ = 0;
  int chord_ = 0;
  int bassPattern_ = 0, leadRhythm_ = 0, leadDegree_ = 4;
  Hit kick_, snare_, hat_, bass_, lead_, pad_;
  Ease kickEnv_, bassEnv_, leadEnv_, padEase_;
  Osc kickOsc_, snareOsc_, bassSaw_, bassSub_, leadOsc_;
  Osc padA_[3] = {Osc(0.1f), Osc(0.4f), Osc(0.7f)}, padB_[3] = {Osc(0.25f), Osc(0.55f), Osc(0.85f)};
  Svf snareHp_, hatHp_, bassLp_, padLp_, leadLp_;
  float padHz_[3] = {110, 130, 165};
  float padEnv_ = 0, padCut_ = 1000, bassCut_ = 400, bassHz_ = 55, leadHz_ = 440;
  std::vector<float> echo_;
  size_t echoAt_ = 0;
  float echoSmooth_ = 0;
  Noise hatNoise_, snareNoise_;
};

}  // namespace

std::unique_ptr<PcmStream> OpenMusic(int track) { return std::make_unique<MusicStream>(track); }

int MusicTrackOf(int buildIndex) {
  return buildIndex >= 1 && buildIndex <= 80 ? (buildIndex - 1) / 10 + 1 : 0;
}

PcmClip MusicExcerpt(int track, float seconds) {
  PcmClip clip;
  clip.name = "music";
  clip.sampleRate = kRate;
  clip.channels = 1;
  clip.samples.resize(static_cast<size_t>(seconds * kRate));
  OpenMusic(track)->Read(clip.samples.data(), static_cast<int>(clip.samples.size()));
  return clip;
}

}  // namespace bs::art
