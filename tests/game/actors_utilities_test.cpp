/*
 * Runs four small components in an ActorsWorld: removal after a delay or by a named call, removal
 * on entering a trigger, steady turning, and hiding. Objects are set up, whole frames are stepped,
 * and the scene is then searched by name. Exists tells removed objects from hidden ones, since it
 * ignores whether an object is active.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "actors/desactivar_game_object.h"
#include "actors/destructores_fuera_de_pantalla.h"
#include "actors/destruir_objeto.h"
#include "actors/rotar_objecto.h"
#include "actors_fixture.h"

namespace bs::test {
namespace {

TEST(DestruirObjetoTest, ZeroTiempoNeverRemovesButDestruirStillDoes) {
  ActorsWorld aw;
  Object* o = aw.Make("Label", {}, [](Object& o) { o.AddComponent<DestruirObjeto>(); });
  aw.Frames(500);  // 10 s
  ASSERT_TRUE(aw.Exists("Label"));
  // Nothing is queued at all, so the object is not merely waiting for a later time.
  EXPECT_EQ(o->GetComponent<DestruirObjeto>()->PendingCalls("Destruir"), 0);

  // Scene data (a binding or an animation event) reaches it by name.
  ASSERT_TRUE(o->GetComponent<DestruirObjeto>()->CallOperation("Destruir"));
  aw.Frames(1);
  EXPECT_FALSE(aw.Exists("Label"));
}

TEST(DestruirObjetoTest, PositiveTiempoRemovesObjectAndChildrenOnTime) {
  ActorsWorld aw;
  Object* blood = aw.w().NewObject("Blood");
  blood->AddComponent<DestruirObjeto>()->tiempo = 0.5f;
  aw.w().NewObject("Drop", blood);
  // Bringing the parent is enough for its child; tiempo is set beforehand so that it is in place
  // when the component starts.
  aw.w().Bring(blood);

  // 0.5 s is 25 frames; checking after 24 and 26 leaves room for rounding in the summed time.
  aw.Frames(24);  // 0.48 s
  EXPECT_TRUE(aw.Exists("Blood"));
  aw.Frames(2);  // 0.52 s
  EXPECT_FALSE(aw.Exists("Blood"));
  EXPECT_FALSE(aw.Exists("Drop"));
}

TEST(DestructoresFueraDePantallaTest, RemovesWhateverEntersWhateverItsTag) {
  ActorsWorld aw;
  aw.Make("Destroyer", {0, 0, 0}, [](Object& o) {
    AddBox(o, {2, 2}, true);
    o.AddComponent<DestructoresFueraDePantalla>();
  });
  const char* tags[] = {"BalaPlayer", "BalaEnemy", "Untagged", "Enemy"};
  float y = -3.f;
  for (const char* tag : tags) {
    Object* b = aw.Make(std::string("Shot ") + tag, {-3.f, y, 0}, [&](Object& o) {
      o.tag = tag;
      AddBody(o, BodyType::Dynamic)->SetVelocity({0, 0});
      AddBox(o, {0.2f, 0.2f}, false);
    });
    // All four children share this name, so the check for "Trail" below passes only when every one
    // has gone with its shot.
    aw.w().NewObject("Trail", b);
    // Aims at the origin: from (-3, -3) the velocity is (10, 10), from (-3, 1.5) it is (10, -5),
    // and either way the centre is 0.3 s off, well within the 25 frames run.
    b->GetComponent<Rigidbody>()->SetVelocity({10.f, -y * 10.f / 3.f});
    y += 1.5f;
  }
  // A bystander that never reaches the catcher stays.
  aw.Make("Bystander", {-6, 4, 0}, [](Object& o) {
    AddBody(o, BodyType::Dynamic);
    AddBox(o, {0.2f, 0.2f}, false);
  });

  aw.Frames(25);
  for (const char* tag : tags) EXPECT_FALSE(aw.Exists(std::string("Shot ") + tag)) << tag;
  EXPECT_FALSE(aw.Exists("Trail"));
  EXPECT_TRUE(aw.Exists("Bystander"));
}

TEST(RotarObjectoTest, TurnsAtSpeedInPlaceAtAnyFrameRate) {
  struct Case {
    int speed;
    float dt;
    int frames;
    float expectZ;  // as a scene editor shows it, [0, 360)
  };
  const Case cases[] = {
      {90, 0.02f, 50, 270.f},                           // clockwise: -90 about z
      {90, 0.05f, 20, 270.f},                           // same second at another frame rate
      {-90, 0.02f, 50, 90.f},                           // negative turns counter-clockwise
      {0, 0.02f, 50, 0.f},    {10, 0.02f, 100, 340.f},  // the default speed, two seconds
  };
  for (const Case& c : cases) {
    ActorsWorld aw;
    Object* o = aw.Make("Rotor", {3, 4, 0},
                        [&](Object& o) { o.AddComponent<RotarObjecto>()->speed = c.speed; });
    aw.Frames(c.frames, c.dt);
    // The check wraps the difference into -180 to 180, so 359.99 against an expected 0 gives -0.01
    // and not 359.99.
    const float z = o->Rotation().ZDegrees();
    // 360 and 0 are the same heading.
    EXPECT_NEAR(std::fmod(z + 360.f - c.expectZ + 180.f, 360.f) - 180.f, 0.f, 0.05f)
        << "speed " << c.speed << " dt " << c.dt << ": " << z;
    // Away from the origin, a turn about the world's centre would show: 90 degrees clockwise would
    // carry (3, 4) to (4, -3).
    EXPECT_NEAR(o->Position().x, 3.f, 1e-5f);
    EXPECT_NEAR(o->Position().y, 4.f, 1e-5f);
  }
}

TEST(DesactivarGameObjectTest, DisableGameObjectHidesItsObjectAndChildren) {
  ActorsWorld aw;
  Object* o = aw.w().NewObject("Notice");
  o->AddComponent<DesactivarGameObject>();
  aw.w().NewObject("Text", o);
  aw.w().Bring(o);
  aw.Frames(1);

  ASSERT_TRUE(o->GetComponent<DesactivarGameObject>()->CallOperation("DisableGameObject"));
  EXPECT_FALSE(o->activeSelf());
  // FindByName passes over an inactive object, and over a child whose parent is inactive.
  EXPECT_EQ(aw.w().FindByName("Notice"), nullptr);
  EXPECT_EQ(aw.w().FindByName("Text"), nullptr);
  EXPECT_TRUE(aw.Exists("Notice"));  // hidden, not removed
}

}  // namespace
}  // namespace bs::test
