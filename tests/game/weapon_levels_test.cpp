// The weapon on the real level frame and the test levels (build indices 90-94): through the
// `bankshot sim` binary and its dumps, as a level designer would check a level, and in
// process on the headless host where a check needs to watch single steps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/register_game.h"
#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/data/registry.h"
#include "platform/host/headless_host.h"
#include "platform/input/scripted_pointer.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/image.h"
#include "state/game_control.h"
#include "weapon/apuntar.h"
#include "weapon/proyectil.h"
#include "support/game_host.h"
#include "support/scratch.h"

namespace bs::test {
namespace {

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, which Sim
// then turns into a null dump.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names are fixed, so a second Sim overwrites the files of the first. Sim returns its dump by
// value, which is why a test can still compare two runs.
std::string TempPath(const std::string& suffix) {
  return bs::test::Scratch() + "/weapon-levels" + suffix;
}

// One aimed shot: press over `aim` at 0.1 s, release at 0.4 s, and optionally press again.
std::string ShotScript(Vec2 aim, bool pressAgain = false) {
  Json events = Json::array();
  events.push_back({{"t", 0.1}, {"type", "down"}, {"world", {aim.x, aim.y}}});
  events.push_back({{"t", 0.4}, {"type", "up"}});
  // This comes 0.06 s after the release and has no release of its own, so the player keeps aiming
  // until the run ends.
  if (pressAgain) events.push_back({{"t", 0.46}, {"type", "down"}, {"world", {aim.x, aim.y}}});
  return Json{{"events", events}}.dump();
}

// Runs `bankshot sim` on a scene and returns its dump (null when it failed).
Json Sim(const std::string& scene, double seconds, const std::string& script = "",
         const std::string& extra = "") {
  // The fixed seed keeps random choices the same from run to run.
  std::string args = "sim " + scene + " --seed 7 --seconds " + std::to_string(seconds) +
                     " --content " + BANKSHOT_CONTENT_DIR + " " + extra;
  if (!script.empty()) {
    const std::string in = TempPath(".input.json");
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the command starts.
    std::ofstream(in) << script;
    args += " --input " + in;
  }
  const std::string out = TempPath(".dump.json"), err = TempPath(".err");
  // The dump arrives on standard output and messages go to a separate file, so they cannot spoil
  // the JSON and can be shown when the run fails.
  const std::string cmd = std::string(BANKSHOT_BINARY) + " " + args + " >" + out + " 2>" + err;
  const int status = std::system(cmd.c_str());
  // The exit code has a meaning only if the process ended normally, so that is tested first. A
  // failure is recorded, but the function still goes on to parse.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << Slurp(err);
  // Passing false turns parse exceptions off: bad or empty text yields a discarded value, which
  // becomes null below.
  Json d = Json::parse(Slurp(out), nullptr, false);
  return d.is_discarded() ? Json() : d;
}

// Returns a reference into the dump, so the dump must outlive it. A missing path records a test
// failure and gives a static null, since a reference has to point at something.
const Json& Object_(const Json& dump, const std::string& path) {
  for (const Json& o : dump["objects"])
    if (o["path"] == path) return o;
  static const Json none;
  ADD_FAILURE() << "no object " << path;
  return none;
}

// Looks at the first component of the given type only; a second one of the same type on the object
// would not be seen.
const Json& Fields(const Json& object, const std::string& type) {
  for (const Json& c : object["components"])
    if (c["type"] == type) return c["fields"];
  static const Json none;
  ADD_FAILURE() << "no " << type << " on " << object.value("path", "?");
  return none;
}

// The enabled flag sits beside the component's fields in the dump, not among them, so Fields
// cannot reach it.
bool Enabled(const Json& object, const std::string& type) {
  for (const Json& c : object["components"])
    if (c["type"] == type) return c["enabled"] == true;
  ADD_FAILURE() << "no " << type << " on " << object.value("path", "?");
  return false;
}

const Json& Counters(const Json& dump) {
  return Fields(Object_(dump, "Main Camera"), "GameControl");
}

std::vector<std::string> CloneNames(const Json& dump) {
  std::vector<std::string> out;
  for (const Json& o : dump["objects"]) {
    const std::string n = o["name"];
    // Seven is the length of "(Clone)"; a name needs at least one character before it to count.
    // The dump's order is kept, and the bank shot test relies on that.
    if (n.size() > 7 && n.compare(n.size() - 7, 7, "(Clone)") == 0) out.push_back(n);
  }
  return out;
}

TEST(TestLevels, EachLoadsAndRunsWithoutAnError) {
  for (const char* scene : {"TestDirect", "TestBank", "TestMulti", "TestAmmo", "TestPatrol"}) {
    Json d = Sim(scene, 1.0);
    ASSERT_TRUE(d.is_object()) << scene;
    EXPECT_EQ(d["log"], Json::array()) << scene;
    // TestAmmo begins with 3, below the cap; in the other levels the count stands at the cap of 6.
    EXPECT_EQ(Counters(d)["ammo"], std::string(scene) == "TestAmmo" ? 3 : 6) << scene;
    EXPECT_EQ(Object_(d, "NoInternet")["active"], false) << scene;
  }
}

TEST(TestLevels, DirectShotKills) {
  Json d = Sim("TestDirect", 2.0, ShotScript({6.f, -3.f}));
  const Json& c = Counters(d);
  EXPECT_EQ(c["disparos"], 1);
  EXPECT_EQ(c["ammo"], 5);
  EXPECT_EQ(c["muertesEnemigas"], 1);
  EXPECT_EQ(c["puntos"], 50);
  EXPECT_EQ(Fields(Object_(d, "Enemy1"), "Enemy")["dead"], true);
}

TEST(TestLevels, BankShotKillsAfterOneBounceOffTheCeiling) {
  // Straight at the enemy: the cover wall takes the shot.
  Json blocked = Sim("TestBank", 2.0, ShotScript({6.f, -3.f}));
  // This guards the second half of the test: if the direct shot also killed, the bank shot would
  // prove nothing.
  EXPECT_EQ(Fields(Object_(blocked, "Enemy1"), "Enemy")["dead"], false);

  // Stopped before the first ricochet effect has removed itself.
  Json d = Sim("TestBank", 1.6, ShotScript({-0.6f, 4.2225f}));
  EXPECT_EQ(Fields(Object_(d, "Enemy1"), "Enemy")["dead"], true);
  // Spawns are listed in order: exactly one ricochet, at the ceiling, before the blood.
  std::vector<std::string> clones = CloneNames(d);
  auto blood = std::find(clones.begin(), clones.end(), "Blood(Clone)");
  // Fatal on purpose: without blood in the list, the count below would run to the end and mean
  // something else.
  ASSERT_NE(blood, clones.end());
  // Counts only up to the blood, so bounces the bullet makes after the kill do not matter.
  EXPECT_EQ(std::count(clones.begin(), blood, "RicochetEffect(Clone)"), 1);
  for (const Json& o : d["objects"])
    if (o["name"] == "RicochetEffect(Clone)") {
      EXPECT_GT(o["position"][1].get<float>(), 4.5f);  // the first one: the ceiling
      break;
    }
}

TEST(TestLevels, OneShotThroughThreeEnemies) {
  Json d = Sim("TestMulti", 2.0, ShotScript({4.f, -3.f}));
  const Json& c = Counters(d);
  EXPECT_EQ(c["maximosRebotes"], 7);
  EXPECT_EQ(c["muertesEnemigas"], 3);
  // Each further enemy hit by the same bullet is worth 50 more than the one before, 300 in total.
  EXPECT_EQ(c["puntos"], 50 + 100 + 150);
  const int points[] = {50, 100, 150};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Fields(Object_(d, "Enemy" + std::to_string(i + 1)), "Enemy")["puntos"], points[i]);
  EXPECT_EQ(Fields(Object_(d, "Canvas/HUD/RebotesMax"), "Text")["text"], "7");
  for (const Json& o : d["objects"])
    if (o["tag"] == "BalaPlayer") {
      // The bullet must carry the level's limit of 7, not the default of 5. If it has already been
      // removed, the loop checks nothing.
      EXPECT_EQ(Fields(o, "Proyectil")["maximosRebotes"], 7);
    }
}

TEST(TestLevels, AmmunitionBoxPaysFiveAndTheClampKeepsSix) {
  Json d = Sim("TestAmmo", 1.2, ShotScript({2.f, -3.f}));
  const Json& c = Counters(d);
  EXPECT_EQ(c["disparos"], 1);
  EXPECT_EQ(c["ammo"], 6);  // 3 - 1 + 5, clamped
  const Json& box = Object_(d, "AmmoBox");
  // Having left the state "Whole" is enough; which later state the animation has reached depends
  // on the moment the run stops.
  EXPECT_NE(Fields(box, "Animator")["currentState"], "Whole");
  EXPECT_FALSE(Enabled(box, "BoxCollider"));
  EXPECT_EQ(Fields(Object_(d, "AmmoNotice(Clone)/Label"), "Text")["text"], "+ 5 ammo");
  for (const Json& o : d["objects"])
    if (o["tag"] == "BalaPlayer") {
      EXPECT_EQ(Fields(o, "Proyectil")["contadorRebotes"], 1);
    }
}

// The second press keeps the player's hit area on. At rest it is switched off, 0.2 s after a
// release, and a returning bullet could then not hit him.
TEST(TestLevels, OwnBulletKillsTheAimingPlayer) {
  // Straight down at the floor, pressing again at once: the bullet comes back into him.
  Json d = Sim("TestDirect", 1.5, ShotScript({-6.f, -5.f}, true));
  const Json& c = Counters(d);
  EXPECT_EQ(c["muertePlayer"], true);
  // Deaths by the player's own bullet and by an enemy's are counted apart, so both counters are
  // checked.
  EXPECT_EQ(c["playerMuertePlayer"], 1);
  EXPECT_EQ(c["enemyMuertePlayer"], 0);
  // Death switches off aiming, hit area and laser, although the pointer is still held down.
  EXPECT_FALSE(Enabled(Object_(d, "Player"), "Apuntar"));
  EXPECT_FALSE(Enabled(Object_(d, "Player"), "BoxCollider"));
  EXPECT_FALSE(Enabled(Object_(d, "Player/Laser"), "LineRenderer"));
}

TEST(TestLevels, NoNetworkShowsTheNoticeAndQuitsAfterFiveSeconds) {
  Json before = Sim("TestDirect", 4.9, "", "--network none");
  EXPECT_EQ(before["quitRequested"], false);
  EXPECT_EQ(Object_(before, "NoInternet")["active"], true);
  // A fresh process from time zero, not a continuation of the run above.
  Json after = Sim("TestDirect", 6.0, "", "--network none");
  EXPECT_EQ(after["quitRequested"], true);
  // Six seconds were asked for, so a time below 5.1 shows that the simulation ends with the quit
  // request.
  EXPECT_LT(after["time"].get<double>(), 5.1);
}

// ---- In process, on the headless host, for checks at single steps. ----

class LevelHost : public ::testing::Test {
 protected:
  std::unique_ptr<HeadlessHost> host;
  // The host receives only a raw pointer to the script, so the fixture keeps it alive while frames
  // run.
  std::unique_ptr<ScriptedPointer> script;
  GameControl* gCon = nullptr;

  // Returns void because the ASSERT macros need it. Call it first in a test: world() and gCon are
  // usable only afterwards.
  void Load(const std::string& scene, const std::string& input = "") {
    host = MakeGameHost(7);
    std::string error;
    ASSERT_TRUE(host->LoadContent(&error)) << error;
    ASSERT_TRUE(host->LoadScene(scene, &error)) << error;
    if (!input.empty()) {
      std::vector<InputEvent> events;
      ASSERT_TRUE(ParseInputScript(input, "script", &events, &error)) << error;
      script = std::make_unique<ScriptedPointer>(std::move(events));
      host->SetScript(script.get());
    }
    gCon = world().FindWithTag("MainCamera")->GetComponent<GameControl>();
  }
  World& world() { return host->world(); }
  // Gives the first player bullet or null when there is none, which lets a test wait for the shot
  // and later see the bullet removed.
  Object* Bullet() {
    auto all = world().FindAllWithTag("BalaPlayer");
    return all.empty() ? nullptr : all[0];
  }
  // Skips objects that are marked destroyed but still listed in the world.
  int Count(const std::string& name) {
    int n = 0;
    for (Object* o : world().objects())
      if (o->name == name && !o->destroyed()) ++n;
    return n;
  }
};

TEST_F(LevelHost, LimitFiveBulletStopsTheStepAfterItsFifthBounce) {
  // The cover wall and the left wall bounce a straight shot back and forth.
  Load("TestBank", ShotScript({6.f, -3.f}));
  Object* b = nullptr;
  // Runs frames until the scripted release has produced a bullet. The bound of 40 ends the wait if
  // no shot comes, and the check after it then fails.
  for (int i = 0; i < 40 && !b; ++i) {
    host->RunFrame();
    b = Bullet();
  }
  ASSERT_NE(b, nullptr);
  auto* p = b->GetComponent<Proyectil>();
  // Bounds the wait for the fifth bounce in the same way, so a bullet that stops bouncing early
  // fails the test instead of hanging it.
  int frames = 0;
  while (p->contadorRebotes < 5 && frames++ < 500) host->RunFrame();
  ASSERT_EQ(p->contadorRebotes, 5);
  EXPECT_EQ(gCon->contadorRebotes, 5);
  // The fifth bounce alone does not stop the bullet; the limit takes effect one step later, so no
  // hit effect exists yet.
  EXPECT_EQ(Count("HitEffect(Clone)"), 0);
  host->RunFrame();  // one frame is one step here
  EXPECT_EQ(Count("HitEffect(Clone)"), 1);
  // The stopped bullet stays in the world for a while, motionless, invisible and unable to hit
  // anything.
  EXPECT_EQ(b->GetComponent<Rigidbody>()->Velocity(), (Vec2{0.f, 0.f}));
  EXPECT_FALSE(b->GetComponent<SpriteRenderer>()->enabled);
  EXPECT_FALSE(b->GetComponent<BoxCollider>()->enabled);
  // The two loops bracket its removal one second after the stop: still there at 0.96 s, gone by
  // 1.04 s.
  const double stoppedAt = world().NowPrecise();
  while (world().NowPrecise() < stoppedAt + 0.96) host->RunFrame();
  EXPECT_NE(Bullet(), nullptr);
  while (world().NowPrecise() < stoppedAt + 1.04) host->RunFrame();
  EXPECT_EQ(Bullet(), nullptr);
  EXPECT_EQ(gCon->contadorRebotes, 5);
}

TEST_F(LevelHost, BulletIconsShowTheShotsLeft) {
  Load("TestDirect");
  host->RunFrame();
  std::vector<Image*> icons;
  for (int i = 1; i <= 6; ++i)
    icons.push_back(
        world().FindByPath("Canvas/HUD/Bullets/Bullet" + std::to_string(i))->GetComponent<Image>());
  const Color lit{1.f, 0.92156863f, 0.015686275f, 1.f}, dark{0.f, 0.f, 0.f, 1.f};
  // 8 is clamped by the controller, which comes before the HUD in the frame.
  for (int shots : {0, 3, 6, 8}) {
    // The icons light from the left: 3 lights the first three, and 8 lights six because the clamp
    // has already run when the HUD reads the count.
    gCon->ammo = shots;
    host->RunFrame();
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(icons[i]->color, i < std::min(shots, 6) ? lit : dark) << shots << " icon " << i;
  }
}

TEST_F(LevelHost, AmmoBoxTemplateWorksWhereverItIsSpawned) {
  Load("TestAmmo");
  host->RunFrame();
  // Spawned after the level has started, away from the box the scene places itself, so the
  // template must work without help from the scene.
  Object* box = world().Spawn(world().FindTemplate("AmmoBox"), {-2.f, 2.f, 0.f}, Quat{});
  ASSERT_NE(box, nullptr);
  // One plus the box's 5 is exactly 6, so the result does not depend on the clamp.
  gCon->ammo = 1;
  // Turned by -90 degrees, the bullet's up points along +x, its direction of travel. It starts 3
  // units from the box, which takes at most 0.15 s at speed 20.
  Object* b =
      world().Spawn(world().FindTemplate("BalaPlayer"), {-5.f, 2.f, 0.f}, Quat::FromZ(-90.f));
  b->GetComponent<Rigidbody>()->SetVelocity({20.f, 0.f});
  for (int i = 0; i < 15; ++i) host->RunFrame();
  EXPECT_EQ(gCon->ammo, 6);
  EXPECT_FALSE(box->GetComponent<BoxCollider>()->enabled);
  EXPECT_EQ(Count("AmmoNotice(Clone)"), 1);
  EXPECT_EQ(b->GetComponent<Proyectil>()->contadorRebotes, 1);
}

}  // namespace
}  // namespace bs::test
