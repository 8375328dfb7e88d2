/*
 * Drives particle effects through world frames and checks their bursts, their end and their
 * repeatable flight. Make configures an effect before bringing its object into the world, so
 * playOnAwake is already set when the object appears.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/render/particle_effect.h"
#include "platform/render/register_render.h"
#include "platform/services/random.h"
#include "support/test_services.h"

namespace bs {
namespace {

class ParticleTest : public ::testing::Test {
 protected:
  ParticleTest() {
    RegisterRenderComponents(reg);
    world = std::make_unique<World>(reg, svc.Bundle());
  }
  ParticleEffect* Make(bool playOnAwake) {
    Object* o = world->NewObject("Fogonazo Particle System");
    o->SetLocalPosition({2, 1, 0});
    auto* p = o->AddComponent<ParticleEffect>();
    p->playOnAwake = playOnAwake;
    p->lifetime = 0.3f;
    p->burstCount = 8;
    world->Bring(o);
    return p;
  }
  test::TestServices svc;
  Registry reg;
  std::unique_ptr<World> world;
};

TEST_F(ParticleTest, EachPlayBurstsAndTheEffectEndsWithItsParticles) {
  ParticleEffect* p = Make(false);
  EXPECT_FALSE(p->isPlaying());
  p->Play();
  EXPECT_EQ(p->particles().size(), 8u);
  EXPECT_EQ(p->playCount(), 1);
  world->Frame(0.1f);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_NE(p->particles()[0].position, (Vec3{2, 1, 0})) << "particles fly out";
  p->Play();  // a second shot while the first flash lives
  // A second Play adds its 8 particles to the 8 still alive instead of restarting them.
  EXPECT_EQ(p->particles().size(), 16u);
  // Twenty frames of 0.05 s make 1 s, well past the 0.3 s lifetime of both bursts.
  for (int i = 0; i < 20; ++i) world->Frame(0.05f);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->playCount(), 2);
}

TEST_F(ParticleTest, SameSeedSameFlightAndTheGameRandomIsUntouched) {
  const int before = svc.random.Range(0, 1000000);
  // Puts the service back to a known seed after the draw above. The last check draws again, so it
  // would differ if the effects had used this generator; it relies on the service having started
  // from the same seed.
  svc.random = Random(1234);
  ParticleEffect* a = Make(true);  // plays as it appears
  ParticleEffect* b = Make(true);
  ASSERT_EQ(a->particles().size(), b->particles().size());
  world->Frame(0.1f);
  for (size_t i = 0; i < a->particles().size(); ++i)
    EXPECT_EQ(a->particles()[i].position, b->particles()[i].position) << i;
  EXPECT_EQ(svc.random.Range(0, 1000000), before);
}

}  // namespace
}  // namespace bs
