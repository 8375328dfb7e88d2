#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {

struct Particle {
  Vec3 position;  // world space
  Vec3 velocity;  // world units per second
  float age = 0.f;
  float lifetime = 1.f;
};

// A burst of sprites flying out from the object along its up axis. The simulation is cheap
// and seeded per effect, so it never touches the game's random numbers and runs the same
// way every time; the headless host simply keeps it for dumps.
class ParticleEffect : public Component {
 public:
  // Settings (scene data).
  int burstCount = 12;          // particles emitted by each Play
  float emissionRate = 0.f;     // further particles per second while emitting
  float duration = 0.2f;        // seconds of emission after Play
  bool looping = false;         // emit until Stop
  float lifetime = 0.4f;        // seconds each particle lives
  float speed = 3.f;            // world units per second at birth
  float speedVariation = 0.5f;  // fraction of speed taken off at random
  float spread = 360.f;         // degrees around the up axis; 360 = all round
  float sizeStart = 0.3f;       // world size at birth
  float sizeEnd = 0.f;          // and at death
  Color colorStart;
  Color colorEnd{1.f, 1.f, 1.f, 0.f};
  float drag = 0.f;  // velocity lost per second, as a fraction
  std::string sprite = "particle_dot";
  int sortingOrder = 5;
  int maxParticles = 64;
  bool playOnAwake = true;
  int seed = 1;

  void Play();   // restarts emission with a fresh burst; live particles carry on
  void Stop();   // stops emitting; live particles finish their lives
  void Clear();  // removes every live particle
  // Emitting, or particles still alive.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  int playCount() const { return playCount_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // Size and colour of a particle at its age, for drawing.
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnAnimate(float dt) override;

 private:
  void Emit(int n);
  float NextRandom();  // [0, 1)

  std::vector<Particle> particles_;
  bool emitting_ = false;
  int playCount_ = 0;
  float emitTime_ = 0.f;
  float emitCarry_ = 0.f;
  uint32_t rng_ = 0;
};

}  // namespace bs
