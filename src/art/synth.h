// Building blocks for the game's synthesized sound: oscillators, noise,
// envelopes and filters working on float samples at one fixed rate.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "art/sounds.h"

namespace bs::art::synth {

inline constexpr int kRate = 44100;
inline constexpr float kTwoPi = 6.28318531f;

inline float Midi(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }
inline int Samples(float seconds) { return static_cast<int>(seconds * kRate + 0.5f); }

// White noise in [-1, 1] from a fixed seed, so every build sounds the same.
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed ? seed : 1) {}
  float Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<int32_t>(s_) * (1.0f / 2147483648.0f);
  }

 private:
  uint32_t s_;
};

// Band-limited saw and pulse (polyBLEP): bright without the fizz of aliasing.
class Osc {
 public:
  explicit Osc(float phase = 0) : phase_(phase) {}
  float Sine(float hz) { return std::sin(kTwoPi * Step(hz)); }
  float Triangle(float hz) {
    float p = Step(hz);
    return 4.0f * std::fabs(p - 0.5f) - 1.0f;
  }
  float Saw(float hz) {
    float dt = hz / kRate, p = Step(hz);
    return 2.0f * p - 1.0f - Blep(p, dt);
  }
  float Pulse(float hz, float width = 0.5f) {
    float dt = hz / kRate, p = Step(hz);
    float v = p < width ? 1.0f : -1.0f;
    float q = p - width;
    if (q < 0) q += 1;
    // Centred, so narrow pulses carry no DC into the filters.
    return v + Blep(p, dt) - Blep(q, dt) - (2 * width - 1);
  }

 private:
  // Returns the phase before advancing it.
  float Step(float hz) {
    float p = phase_;
    phase_ += hz / kRate;
    if (phase_ >= 1.0f) phase_ -= 1.0f;  // pitches stay far below the sample rate
    return p;
  }
  static float Blep(float t, float dt) {
    if (t < dt) {
      t /= dt;
      return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
      t = (t - 1.0f) / dt;
      return t * t + t + t + 1.0f;
    }
    return 0.0f;
  }
  float phase_;
};

// State-variable filter (trapezoidal); cutoff may change every sample.
class Svf {
 public:
  struct Out {
    float low, band, high;
  };
  Out Run(float x, float hz, float q = 0.707f) {
    if (hz != hz_ || q != q_) {
      hz_ = hz;
      q_ = q;
      float f = hz < 10.0f ? 10.0f : (hz > kRate * 0.45f ? kRate * 0.45f : hz);
      float g = std::tan(3.14159265f * f / kRate);
      k_ = 1.0f / q;
      a1_ = 1.0f / (1.0f + g * (g + k_));
      a2_ = g * a1_;
      a3_ = g * a2_;
    }
    float v3 = x - ic2_, v1 = a1_ * ic1_ + a2_ * v3, v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1, x - k_ * v1 - v2};
  }
  float Low(float x, float hz, float q = 0.707f) { return Run(x, hz, q).low; }
  float Band(float x, float hz, float q = 0.707f) { return Run(x, hz, q).band; }
  float High(float x, float hz, float q = 0.707f) { return Run(x, hz, q).high; }

 private:
  float ic1_ = 0, ic2_ = 0;
  // tan() is dear and most voices hold a cutoff: coefficients are kept.
  float hz_ = -1, q_ = -1, k_ = 0, a1_ = 0, a2_ = 0, a3_ = 0;
};

// Envelope helpers over time t in seconds.
inline float Decay(float t, float seconds) { return t < 0 ? 0 : std::exp(-t / seconds); }
inline float Attack(float t, float seconds) {
  return t <= 0 ? 0 : (t >= seconds ? 1 : t / seconds);
}
// Ramps the last few milliseconds of a voice to silence so its end never clicks.
inline float Tail(float t, float length, float ramp = 0.008f) {
  float v = (length - t) / ramp;
  return v > 1 ? 1 : (v < 0 ? 0 : v);
}
// Exponential glide from a to b with the given time constant.
inline float Glide(float t, float a, float b, float seconds) {
  return b + (a - b) * std::exp(-t / seconds);
}

using Track = std::vector<float>;

// Scales to the given peak (a fraction of full scale), rounds the last few
// milliseconds down to silence, and converts to 16-bit samples.
PcmClip Finish(const std::string& name, Track mono, float peak);

}  // namespace bs::art::synth
