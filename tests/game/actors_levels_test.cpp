// The enemy template and the walking, patrol and rotor levels, run from their content files.
#include <gtest/gtest.h>

#include <string>

#include "actors/enemy.h"
#include "actors/mover_player.h"
#include "actors/rotar_objecto.h"
#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/host/headless_host.h"
#include "platform/host/press_system.h"
#include "platform/physics/physics.h"
#include "platform/services/log.h"
#include "platform/ui/text.h"
#include "state/game_control.h"

namespace bs::test {
namespace {

// A headless game on the real content, with the actor levels in its scene list whether or
// not content/scenes.json lists them yet.
struct Game {
  HeadlessHost host;

  Game()
      : host(Options(), [](Registry& r) {
          RegisterPlatformComponents(r);
          RegisterGameComponents(r);
        }) {
    std::string err;
    if (!host.LoadContent(&err)) ADD_FAILURE() << err;
  }
  static HeadlessOptions Options() {
    HeadlessOptions o;
    o.contentDir = BANKSHOT_CONTENT_DIR;
    o.seed = 7;
    return o;
  }

  bool Load(const std::string& name, const std::string& file) {
    SceneList list = host.world().sceneList();
    if (!list.ByName(name)) list.entries.push_back({900 + int(list.entries.size()), name, file});
    host.world().SetSceneList(list);
    std::string err;
    const bool ok = host.LoadScene(name, &err);
    EXPECT_TRUE(ok) << err;
    return ok;
  }
  World& w() { return host.world(); }
  Object* At(const std::string& path) { return w().FindByPath(path); }
  GameControl* gCon() { return At("Main Camera")->GetComponent<GameControl>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) host.RunFrame();
  }
  void Pointer(bool held, bool pressed, bool released, Vec2 at) {
    PointerState& p = w().pointer();
    p.screenPosition = WorldToScreen(w(), at);
    p.held = held;
    p.pressedThisFrame = pressed;
    p.releasedThisFrame = released;
  }
  // Pressed over `at` for one frame, released the next.
  void Tap(Vec2 at) {
    Pointer(true, true, false, at);
    Frames(1);
    Pointer(false, false, true, at);
    Frames(1);
    Pointer(false, false, false, at);
  }
  int LogCount(const std::string& line) {
    int n = 0;
    for (const LogLine& l : host.log().Lines()) n += l.text == line;
    return n;
  }
};

// A frame level with one copy of the Enemy template placed in code, as a level will place it.
TEST(ActorLevelsTest, EnemyTemplateSeesShootsAndDiesWithTheRealContent) {
  Game g;
  const char* scene = R"({
    "frame": "frames/level.json",
    "templates": ["templates/enemy.json"],
    "overrides": {"Player": {"position": [-6, 0], "rotation": -90}},
    "objects": [{"name": "A", "position": [4, 0]}, {"name": "B", "position": [4, 0]}]
  })";
  std::string err;
  ASSERT_TRUE(LoadSceneText(g.w(), BANKSHOT_CONTENT_DIR, "enemy_template_test.json", scene, &err))
      << err;
  // Facing -x, toward the player.
  Object* copy = g.w().Spawn(g.w().FindTemplate("Enemy"), {4, 0, 0}, Quat::FromZ(90));
  auto* enemy = copy->GetComponent<Enemy>();
  enemy->puntoA = g.At("A");
  enemy->puntoB = g.At("B");
  EXPECT_EQ(enemy->puntoVision, copy->FindChild("Vision"));
  EXPECT_EQ(enemy->firePoint, copy->FindChild("FirePoint"));
  EXPECT_EQ(copy->tag, "Enemy");

  // The player aims at the enemy and holds: seen, and shot at after the reaction time.
  int frames = 0;
  for (; frames < 150 && g.w().FindAllWithTag("BalaEnemy").empty(); ++frames) {
    g.Pointer(true, frames == 0, false, {4, 0});
    g.Frames(1);
  }
  // 1 s of reaction, a frame for the animator, 0.3 s into the shooting loop.
  EXPECT_GE(frames, 65);
  EXPECT_LE(frames, 68);
  ASSERT_EQ(g.w().FindAllWithTag("BalaEnemy").size(), 1u);
  EXPECT_NE(g.w().FindAllWithTag("BalaEnemy")[0]->GetComponent<Rigidbody>(), nullptr);
  EXPECT_TRUE(copy->FindChild("Aspa")->activeSelf());

  // A player bullet through the enemy: dead, counted and scored half a second later.
  g.Pointer(false, false, false, {4, 0});
  Object* shot = g.w().Spawn(g.w().FindTemplate("BalaPlayer"), {2, 0, 0}, Quat::FromZ(-90));
  shot->GetComponent<Rigidbody>()->SetVelocity({20, 0});
  g.Frames(5);
  EXPECT_TRUE(enemy->dead);
  EXPECT_EQ(g.gCon()->muertesEnemigas, 0);
  g.Frames(30);
  EXPECT_TRUE(enemy->dead);
  EXPECT_FALSE(copy->FindChild("Aspa")->activeSelf());
  EXPECT_EQ(g.gCon()->muertesEnemigas, 1);
  EXPECT_EQ(g.gCon()->puntos, 50);
  bool labelled = false;
  for (Object* o : g.w().objects())
    if (o->name == "ScoreText(Clone)" && !o->destroyed())
      labelled = o->GetComponentInChildren<Text>()->text == "50";
  EXPECT_TRUE(labelled);
}

TEST(ActorLevelsTest, WalkLevelPressingAPadWalksThePathOnce) {
  Game g;
  ASSERT_TRUE(g.Load("TestWalk", "levels/test_walk.json"));
  Object* player = g.At("Player");
  auto* mover = player->GetComponent<MoverPlayer>();
  g.Frames(10);
  EXPECT_EQ(player->Position(), (Vec3{-7, -3.5f, 0}));

  g.Tap({-7.5f, 2.5f});  // Zona1
  EXPECT_TRUE(mover->walk);
  EXPECT_EQ(g.LogCount("pulsado zona 1"), 1);
  g.Frames(200);  // 6 + 5 units at 4 a second
  EXPECT_FALSE(mover->walk);
  EXPECT_EQ(player->Position(), (Vec3{-1, 1.5f, 0}));
  EXPECT_EQ(g.gCon()->disparos, 1);  // the press was also a shot

  // At C, aiming, he is in the sentry's sight; the pad around him does not hide him.
  auto* sentry = g.At("Sentry")->GetComponent<Enemy>();
  EXPECT_EQ(sentry->PendingCalls("Detectar"), 0);
  for (int i = 0; i < 5; ++i) {
    g.Pointer(true, i == 0, false, {6, 1.5f});
    g.Frames(1);
  }
  EXPECT_EQ(sentry->PendingCalls("Detectar"), 4);
  g.Pointer(false, false, true, {6, 1.5f});
  g.Frames(1);
  g.Pointer(false, false, false, {6, 1.5f});

  // A later press only ends the walk again where he stands.
  g.Tap({-7.5f, 2.5f});
  g.Frames(20);
  EXPECT_EQ(player->Position(), (Vec3{-1, 1.5f, 0}));
  EXPECT_EQ(g.LogCount("pulsado zona 1"), 2);
}

TEST(ActorLevelsTest, PatrolLevelEnemiesWalkToBAndTurnBack) {
  Game g;
  ASSERT_TRUE(g.Load("TestPatrol", "levels/test_patrol.json"));
  g.Frames(200);  // 4 s: 1 s waiting, then at most 9 units of walking
  int enemies = 0;
  for (Object* e : g.w().FindAllWithTag("Enemy")) {
    ++enemies;
    auto* enemy = e->GetComponent<Enemy>();
    EXPECT_FALSE(enemy->dead) << e->name;
    // Having reached B, each heads back toward A.
    EXPECT_EQ(enemy->type().FindField("target")->get(*enemy), Json(ObjectRefPath(enemy->puntoA)))
        << e->name;
  }
  EXPECT_EQ(enemies, 6);
  EXPECT_EQ(g.gCon()->muertesEnemigas, 0);
  EXPECT_TRUE(g.w().FindAllWithTag("BalaEnemy").empty());  // the player at rest is never seen
}

TEST(ActorLevelsTest, RotorTurnsClockwiseAndCutsTheSentrysSight) {
  Game g;
  ASSERT_TRUE(g.Load("TestRotor", "levels/test_rotor.json"));
  Object* rotor = g.At("Rotor");
  auto* sentry = g.At("Sentry")->GetComponent<Enemy>();

  // The player aims at the sentry from the start; the bar lies flat below the line of sight.
  for (int i = 1; i <= 60; ++i) {
    g.Pointer(true, i == 1, false, {8, -3});
    g.Frames(1);
    if (i == 10) {
      EXPECT_EQ(sentry->PendingCalls("Detectar"), 9) << "seen from the second step on";
      EXPECT_EQ(sentry->PendingCalls("FinDetectar"), 0);
    }
  }
  // By 1.2 s the bar (72 degrees round) has stood across the line for 0.8 s.
  EXPECT_GT(sentry->PendingCalls("FinDetectar"), 30);
  EXPECT_NEAR(rotor->Rotation().ZDegrees(), 360.f - 72.f, 0.01f);
  EXPECT_EQ(rotor->Position(), (Vec3{1, -2, 0}));

  // A bullet at the bar bounces off it.
  g.Pointer(false, false, false, {8, -3});
  const int bounces = g.gCon()->contadorRebotes;
  Object* shot = g.w().Spawn(g.w().FindTemplate("BalaPlayer"), {1, 2, 0}, Quat::FromZ(180));
  shot->GetComponent<Rigidbody>()->SetVelocity({0, -20});
  g.Frames(20);
  EXPECT_GT(g.gCon()->contadorRebotes, bounces);
}

}  // namespace
}  // namespace bs::test
