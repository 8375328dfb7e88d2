/*
 * Simulates short-lived particles in world space. Play restarts the emission clock and emits the
 * burst; OnAnimate then adds particles at the emission rate, ages and moves the live ones and
 * drops the expired. The random state is seeded at the first Play and runs on from there, so later
 * bursts differ from the first yet repeat from run to run.
 */
#include "platform/render/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"

namespace bs {

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

float ParticleEffect::NextRandom() {
  // xorshift32: cheap, and private to the effect so the game's own draws stay unchanged.
  uint32_t x = rng_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  rng_ = x;
  // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, still below
  // 1.
  return static_cast<float>(x >> 8) * (1.f / 16777216.f);
}

void ParticleEffect::Play() {
  if (!IsLive()) return;
  if (rng_ == 0) rng_ = static_cast<uint32_t>(seed) * 2654435761u ^ 0x9e3779b9u;
  // Xorshift maps zero to zero, so a zero state would make every draw 0.
  if (rng_ == 0) rng_ = 1;
  ++playCount_;
  emitting_ = true;
  emitTime_ = 0.f;
  emitCarry_ = 0.f;
  Emit(burstCount);
  if (!looping && duration <= 0.f) emitting_ = false;
}

void ParticleEffect::Stop() { emitting_ = false; }

void ParticleEffect::Clear() { particles_.clear(); }

void ParticleEffect::Emit(int n) {
  const Object& o = object();
  const Vec3 origin = o.Position();
  const Vec3 up = o.Up();
  const float baseDeg = Atan2(up.y, up.x) * kRad2Deg;
  // The cap counts live particles too: with 60 alive and a cap of 64, a burst of 12 adds only 4.
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    const float deg = baseDeg + (NextRandom() - 0.5f) * spread;
    const float s = speed * (1.f - speedVariation * NextRandom());
    const float rad = deg * kDeg2Rad;
    Particle p;
    p.position = origin;
    p.velocity = {Cos(rad) * s, Sin(rad) * s, 0.f};
    p.lifetime = lifetime > 0.f ? lifetime : 0.f;
    particles_.push_back(p);
  }
}

float ParticleEffect::SizeOf(const Particle& p) const {
  const float t = p.lifetime > 0.f ? std::min(p.age / p.lifetime, 1.f) : 1.f;
  return Lerp(sizeStart, sizeEnd, t);
}

Color ParticleEffect::ColorOf(const Particle& p) const {
  const float t = p.lifetime > 0.f ? std::min(p.age / p.lifetime, 1.f) : 1.f;
  return {Lerp(colorStart.r, colorEnd.r, t), Lerp(colorStart.g, colorEnd.g, t),
          Lerp(colorStart.b, colorEnd.b, t), Lerp(colorStart.a, colorEnd.a, t)};
}

void ParticleEffect::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
  emitting_ = false;
  particles_.clear();
}

void ParticleEffect::OnAnimate(float dt) {
  if (emitting_) {
    emitTime_ += dt;
    if (emissionRate > 0.f) {
      emitCarry_ += emissionRate * dt;
      // Whole particles are emitted and the fraction is carried over: at 2 per second and 0.25 s
      // frames, every second frame emits one.
      const int n = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(n);
      Emit(n);
    }
    if (!looping && emitTime_ >= duration) emitting_ = false;
  }
  if (particles_.empty()) return;
  // Clamped at zero so that a long frame stops a particle instead of reversing it: drag 3 over 0.5
  // s would give -0.5.
  const float keep = std::max(0.f, 1.f - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.position += p.velocity * dt;
    p.velocity = p.velocity * keep;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
}

}  // namespace bs
