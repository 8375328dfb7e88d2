// Sound effects. Each is a short recipe over time t in seconds; seeds are
// fixed so every run hears the same sounds.
#include "art/sounds.h"

#include <cmath>
#include <functional>

#include "art/synth.h"

namespace bs::art {
namespace {

using namespace synth;

// Calls voice once per sample, in time order. The recipes rely on this, because their oscillators,
// filters and noise carry state from one sample to the next. The voice has finished running when
// Render returns, so it may capture the caller's locals by reference.
Track Render(float seconds, const std::function<float(float)>& voice) {
  Track out(Samples(seconds));
  for (size_t i = 0; i < out.size(); ++i) out[i] = voice(static_cast<float>(i) / kRate);
  return out;
}

// A gunshot: a noise crack through a closing low-pass over a falling thump.
Track Gunshot(float thumpHz, float crackHz, float length, uint32_t seed) {
  Noise noise(seed);
  Svf crack, body;
  Osc thump;
  return Render(length, [&](float t) {
    // One noise sample feeds both filters, so crack and body come from the same burst.
    float n = noise.Next();
    float c = crack.Low(n, Glide(t, crackHz, 500, 0.03f)) * Decay(t, 0.045f);
    float b = body.Band(n, 180, 1.2f) * Decay(t, 0.09f) * 1.5f;
    float s = thump.Sine(Glide(t, thumpHz, 45, 0.025f)) * Decay(t, 0.07f);
    // Two milliseconds of unfiltered noise sharpen the onset. These extra draws advance the shared
    // generator, so changing the click's length also changes the noise in the rest of the shot.
    float click = t < 0.002f ? noise.Next() : 0;
    return 1.1f * c + 0.6f * b + 0.9f * s + 0.5f * click;
  });
}

// A falling ping, the whine of a bullet glancing off a wall.
Track Ping(float fromHz, float toHz, float length, float vibrato, uint32_t seed) {
  Noise noise(seed);
  Svf tick;
  Osc tone, wobble, metal1, metal2;
  return Render(length, [&](float t) {
    // All three partials use this one pitch, so they glide and wobble together and keep their
    // ratios.
    float hz = Glide(t, fromHz, toHz, length * 0.5f) * (1 + vibrato * wobble.Sine(31));
    // Inharmonic partials that die first give the glance its metallic edge.
    float v = 0.8f * tone.Sine(hz) + 0.3f * metal1.Sine(hz * 2.32f) * Decay(t, 0.05f) +
              0.15f * metal2.Sine(hz * 3.41f) * Decay(t, 0.03f);
    float env = Attack(t, 0.004f) * Decay(t, length * 0.3f) * Tail(t, length);
    float hit = tick.Band(noise.Next(), 3500, 1.5f) * Decay(t, 0.01f);
    // The hit has its own decay and stays outside env, so the tone's attack does not soften the
    // moment of contact.
    return v * env + 1.2f * hit;
  });
}

// A grunt: a glottal pulse through two vowel formants, over a body fall.
Track Grunt(float f0, float f1, float formant1, float formant2, float length, uint32_t seed) {
  Noise noise(seed);
  Osc glottis, fall;
  Svf a, b, thud;
  return Render(length, [&](float t) {
    float hz = Glide(t, f0, f1, length * 0.4f) * (1 + 0.015f * std::sin(kTwoPi * 6 * t));
    float src = glottis.Pulse(hz, 0.12f) + 0.1f * noise.Next();
    float voice = a.Band(src, formant1, 5) + 0.7f * b.Band(src, formant2, 6);
    float env = Attack(t, 0.02f) * Decay(t - 0.05f, length * 0.35f);
    // The decay is shifted to begin at 0.05 s. Until then the envelope is the attack alone, so the
    // decay is not applied at negative times.
    if (t < 0.05f) env = Attack(t, 0.02f);
    float body =
        thud.Low(noise.Next(), 300) * Decay(t, 0.06f) * 2 + fall.Sine(70) * Decay(t, 0.08f);
    // The body thud bypasses the voice envelope and is there from the first sample, while the
    // voice is still fading in.
    return voice * env + 0.5f * body;
  });
}

// A struck bell with inharmonic partials.
float Bell(Osc* partials, float hz, float t) {
  // The caller supplies four oscillators, one per ratio, and must keep them for the whole strike
  // because their state runs on between samples.
  const float ratio[] = {1.0f, 2.0f, 2.76f, 5.4f};
  const float weight[] = {1.0f, 0.5f, 0.35f, 0.15f};
  float v = 0;
  // Higher partials get shorter decays: 0.5 / ratio gives 0.5, 0.25, about 0.18 and about 0.09.
  for (int i = 0; i < 4; ++i)
    v += weight[i] * partials[i].Sine(hz * ratio[i]) * Decay(t, 0.5f / ratio[i]);
  return v * Attack(t, 0.002f);
}

// Notes as (start seconds, MIDI note); a plucked chiptune voice plays them.
struct Note {
  float at, note, length;
};

Track Melody(const std::vector<Note>& notes, float length, float duty, float brightness) {
  // Notes are added into a silent track, so notes that overlap in time sound as a chord.
  Track out(Samples(length), 0.0f);
  for (const Note& n : notes) {
    // Fresh oscillators and a fresh filter for each note mean that no state leaks from one note
    // into the next.
    Osc a, b(0.3f);
    Svf tone;
    int start = Samples(n.at), count = Samples(n.length);
    float hz = Midi(n.note);
    // A note that runs past the end of the track is cut there instead of making the track longer.
    for (int i = 0; i < count && start + i < static_cast<int>(out.size()); ++i) {
      float t = static_cast<float>(i) / kRate;
      float env = Attack(t, 0.005f) * (0.6f + 0.4f * Decay(t, 0.08f));
      // Stays at 1 until the last 0.06 s of the note, then falls in a straight line to zero; 0.03
      // s before the end it is 0.5.
      float release = std::fmin(n.length - t, 0.06f) / 0.06f;
      // The triangle runs 0.3% sharp of the pulse, so the two drift slowly against each other: at
      // 440 Hz they differ by about 1.3 Hz.
      float v = a.Pulse(hz, duty) * 0.6f + b.Triangle(hz * 1.003f) * 0.5f;
      // The cutoff is a multiple of the note's pitch, so high and low notes keep a similar tone
      // colour.
      out[start + i] += tone.Low(v, hz * brightness) * env * release;
    }
  }
  return out;
}

}  // namespace

// Nothing is synthesized here; the work happens when a maker is called. Each call creates its own
// generators from fixed seeds, so makers do not depend on one another or on how often they have
// run.
std::vector<std::function<PcmClip()>> GameSoundMakers() {
  std::vector<std::function<PcmClip()>> m;
  m.push_back([] { return Finish("shot", Gunshot(150, 9000, 0.3f, 11), 0.89f); });
  m.push_back([] { return Finish("enemy_shot", Gunshot(110, 5000, 0.32f, 23), 0.85f); });
  m.push_back([] { return Finish("ricochet", Ping(2600, 1500, 0.4f, 0.01f, 37), 0.75f); });

  m.push_back([] {  // A bullet spending itself against a wall: dull knock and dust.
    Noise noise(41);
    Svf dust;
    Osc knock;
    return Finish("hit",
                  Render(0.22f,
                         [&](float t) {
                           return dust.Band(noise.Next(), Glide(t, 2500, 700, 0.04f), 1.0f) *
                                      Decay(t, 0.05f) +
                                  knock.Sine(Glide(t, 260, 90, 0.03f)) * Decay(t, 0.05f);
                         }),
                  0.8f);
  });
  m.push_back([] {  // The gunman falls: a thud under a sinking, wavering tone.
    Noise noise(53);
    Svf thud, tone;
    Osc saw, lfo;
    return Finish("death_player",
                  Render(1.1f,
                         [&](float t) {
                           float hz = Glide(t, 440, 98, 0.35f) * (1 + 0.03f * lfo.Sine(7));
                           // The added 200 keeps the cutoff from sinking to zero as the decay dies
                           // away.
                           float v = tone.Low(saw.Saw(hz), 1400 * Decay(t, 0.6f) + 200) *
                                     Attack(t, 0.01f) * Decay(t, 0.45f);
                           float fall = thud.Low(noise.Next(), 220) * Decay(t, 0.09f) * 3;
                           return 0.7f * v + 0.6f * fall;
                         }),
                  0.85f);
  });
  m.push_back([] { return Finish("death_enemy1", Grunt(170, 105, 640, 1100, 0.5f, 61), 0.8f); });
  m.push_back([] { return Finish("death_enemy2", Grunt(140, 85, 470, 820, 0.6f, 67), 0.8f); });
  m.push_back([] { return Finish("death_enemy3", Grunt(200, 120, 780, 1250, 0.45f, 71), 0.8f); });

  m.push_back([] {  // Rounds into the magazine: two clacks, then a rising chirp.
    Noise noise(79);
    Svf clack;
    Track chirp =
        Melody({{0.12f, 84, 0.07f}, {0.18f, 88, 0.07f}, {0.24f, 91, 0.14f}}, 0.42f, 0.25f, 3);
    Track t = Render(0.42f, [&](float s) {
      float n = noise.Next();
      // The second clack is the same decay shifted by 0.07 s, and it ends before the chirp's first
      // note at 0.12 s matters.
      return clack.Band(n, 2800, 3) * (Decay(s, 0.008f) + Decay(s - 0.07f, 0.008f)) * 2.5f;
    });
    // Both tracks are made 0.42 s long, so one index serves both. Change the two lengths together.
    for (size_t i = 0; i < t.size(); ++i) t[i] += 0.45f * chirp[i];
    return Finish("ammo", t, 0.8f);
  });
  m.push_back([] {  // A medal lands: two bell strikes a fifth apart.
    Osc a[4], b[4];
    return Finish("medal",
                  Render(0.9f,
                         [&](float t) {
                           // Each strike has its own oscillators because the first bell still
                           // rings under the second. The second gets t - 0.1f so that its attack
                           // and decays begin at its own start.
                           return Bell(a, Midi(88), t) +
                                  (t > 0.1f ? Bell(b, Midi(95), t - 0.1f) : 0.0f);
                         }),
                  0.8f);
  });
  m.push_back([] {  // Score count-up: a tiny wooden tick.
    Noise noise(83);
    Svf wood;
    Osc tone;
    return Finish("tick",
                  Render(0.05f,
                         [&](float t) {
                           return tone.Sine(2300) * Decay(t, 0.007f) +
                                  0.4f * wood.Band(noise.Next(), 4000, 2) * Decay(t, 0.004f);
                         }),
                  0.6f);
  });
  m.push_back([] {  // Extra ricochet reward: three rising pings and a sparkle.
    Track out(Samples(0.7f), 0.0f);
    const float starts[] = {0.0f, 0.08f, 0.16f};
    for (int k = 0; k < 3; ++k) {
      // Each ping starts four semitones above the last: 1500, about 1890 and about 2381 Hz.
      float from = 1500 * std::exp2(k * 4 / 12.0f);
      Track p = Ping(from, from * 1.5f, 0.45f, 0.004f, 89 + k);
      int offset = Samples(starts[k]);
      // The last ping ends at 0.16 + 0.45 = 0.61 s, inside the 0.7 s track; the bound matters if
      // starts or lengths grow.
      for (size_t i = 0; i < p.size() && offset + i < out.size(); ++i)
        out[offset + i] += p[i] * 0.7f;
    }
    Track sparkle =
        Melody({{0.24f, 96, 0.06f}, {0.3f, 100, 0.06f}, {0.36f, 103, 0.2f}}, 0.7f, 0.5f, 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] += 0.35f * sparkle[i];
    return Finish("extra_ricochet", out, 0.8f);
  });
  m.push_back([] {  // Menu press: a soft, short blip.
    Osc tone;
    return Finish("button",
                  Render(0.09f,
                         [&](float t) {
                           return tone.Sine(Glide(t, 950, 620, 0.02f)) * Attack(t, 0.002f) *
                                  Decay(t, 0.025f);
                         }),
                  0.6f);
  });
  m.push_back([] {
    // Three single notes climb, the third giving way at 0.39 s to three notes that start together
    // as the closing chord. They end at 1.29 s, before the track does.
    return Finish("win",
                  Melody({{0.0f, 72, 0.14f},
                          {0.13f, 76, 0.14f},
                          {0.26f, 79, 0.14f},
                          {0.39f, 84, 0.9f},
                          {0.39f, 76, 0.9f},
                          {0.39f, 79, 0.9f}},
                         1.45f, 0.5f, 3.5f),
                  0.8f);
  });
  m.push_back([] {
    // Four notes step down a semitone at a time, each starting as the one before it ends.
    return Finish("lose",
                  Melody({{0.0f, 67, 0.3f}, {0.3f, 66, 0.3f}, {0.6f, 65, 0.3f}, {0.9f, 64, 0.7f}},
                         1.65f, 0.35f, 2.0f),
                  0.8f);
  });
  return m;
}

// Runs the makers one after another, so the bank holds the clips in the order they were pushed.
SoundBank BuildGameSounds() {
  SoundBank clips;
  for (const auto& make : GameSoundMakers()) clips.push_back(make());
  return clips;
}

}  // namespace bs::art
