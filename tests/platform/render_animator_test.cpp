/*
 * Plays animation controllers in a real World and checks states, sprites, curves, events and load
 * errors. Most tests parse a controller from inline JSON, store it in the world's assets under a
 * name, and bring an object whose Animator asks for that name. Time moves only when a test steps
 * frames, so a chosen frame length decides which event times a frame crosses. Events reach Gunman
 * on the animated object, and its record is what the tests count. The last tests check the loading
 * side: messages for faulty JSON, reading a folder, and validating events against an object's
 * components.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/render/animator.h"
#include "platform/render/register_render.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/json_text.h"
#include "platform/ui/image.h"
#include "platform/ui/register_ui.h"
#include "support/scratch.h"
#include "support/test_services.h"

namespace bs {
namespace {

using ::testing::HasSubstr;

// Stands in for an enemy: records when its animation calls it.
class Gunman : public Component {
 public:
  // World time of each shot, so that a test can check the spacing between shots as well as their
  // number.
  std::vector<float> shots;
  int deaths = 0;
  void Disparo() { shots.push_back(Now()); }
  void ContadorMuertes() { ++deaths; }
};

// Shooting loops every 0.5 s with a shot 0.1 s in; death counts once, 0.5 s in.
const char* kEnemy = R"({
  "parameters": {"walk": "bool", "shoot": "bool", "dead": "trigger"},
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "loop": true, "length": 1, "frames": [{"time": 0, "sprite": "enemy_walk1"}]},
    {"name": "Walk", "loop": true, "length": 0.4,
     "frames": [{"time": 0, "sprite": "enemy_walk1"}, {"time": 0.2, "sprite": "enemy_walk2"}]},
    {"name": "Shoot", "loop": true, "length": 0.5,
     "frames": [{"time": 0, "sprite": "enemy_shoot1"}, {"time": 0.1, "sprite": "enemy_shoot2"}],
     "events": [{"time": 0.1, "call": "Disparo"}]},
    {"name": "Dead", "length": 1,
     "frames": [{"time": 0, "sprite": "enemy_dead1"}, {"time": 0.3, "sprite": "enemy_dead3"}],
     "events": [{"time": 0.5, "call": "ContadorMuertes"}]}
  ],
  "transitions": [
    {"from": "any", "to": "Dead", "when": {"dead": true}},
    {"from": "Idle", "to": "Shoot", "when": {"shoot": true}},
    {"from": "Idle", "to": "Walk", "when": {"walk": true}},
    {"from": "Walk", "to": "Idle", "when": {"walk": false}},
    {"from": "Shoot", "to": "Idle", "when": {"shoot": false}}
  ]
})";

class AnimatorTest : public ::testing::Test {
 protected:
  // The operations must be registered before a controller is parsed: the parser looks up each
  // event's "call" in reg and refuses a name it does not find there.
  AnimatorTest() {
    RegisterRenderComponents(reg);
    RegisterUiComponents(reg);
    reg.Add<Gunman>("Gunman")
        .Op("Disparo", &Gunman::Disparo)
        .Op("ContadorMuertes", &Gunman::ContadorMuertes);
    world = std::make_unique<World>(reg, svc.Bundle());
  }

  // Stores the controller under the name that Animator::controller refers to. A failed ASSERT
  // returns only from this helper, so the calling test runs on without the controller, already
  // marked as failed.
  void AddController(const std::string& name, const std::string& text) {
    Json j;
    std::string err;
    ASSERT_TRUE(ParseJsonText(text, &j, &err)) << err;
    auto ac = std::make_shared<AnimatorController>();
    ASSERT_TRUE(ParseAnimatorController(j, name, name + ".json", reg, ac.get(), &err)) << err;
    world->assets().controllers[name] = ac;
  }

  // Points gunman at the newest object, whose counters start at zero. A test that calls this in a
  // loop therefore reads only the current round, even though the objects of earlier rounds are
  // still in the world.
  Animator* MakeAnimated(const std::string& controller) {
    Object* o = world->NewObject("Enemy");
    o->AddComponent<SpriteRenderer>();
    gunman = o->AddComponent<Gunman>();
    auto* a = o->AddComponent<Animator>();
    a->controller = controller;
    world->Bring(o);
    return a;
  }

  // Steps n frames of equal length; at the default 0.02 s, 50 frames make one second.
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) world->Frame(dt);
  }

  // The world is built from reg and svc, so it is declared after them: members are destroyed in
  // reverse order, and the world goes first.
  test::TestServices svc;
  Registry reg;
  std::unique_ptr<World> world;
  Gunman* gunman = nullptr;
};

// Follows one enemy from Idle through Shoot to Dead. The two seconds of shooting stop short of the
// fifth shot, due 2.1 s into the state.
TEST_F(AnimatorTest, ShootingLoopFiresAtASteadyRateUntilDeathTakesOverOnce) {
  AddController("enemy", kEnemy);
  Animator* anim = MakeAnimated("enemy");
  auto* spr = anim->object().GetComponent<SpriteRenderer>();
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");

  anim->SetBool("shoot", true);
  const float shootFrom = world->Now();
  Frames(100);  // two seconds of shooting: shots at 0.1, 0.6, 1.1, 1.6 s into the state
  EXPECT_EQ(anim->CurrentStateName(), "Shoot");
  ASSERT_EQ(gunman->shots.size(), 4u);
  // An event fires in the frame that crosses its time, so a shot may be up to one 0.02 s frame
  // off. The tolerance is that frame plus a little for rounding: the first shot may come 0.099 to
  // 0.141 s after the parameter was set.
  EXPECT_NEAR(gunman->shots[0] - shootFrom, 0.1f + 0.02f, 0.021f);
  for (size_t i = 1; i < gunman->shots.size(); ++i)
    EXPECT_NEAR(gunman->shots[i] - gunman->shots[i - 1], 0.5f, 0.021f) << i;

  // Killed while "shoot" is still true, in a frame that would cross the next shot: no
  // further shot, and the death counted exactly once.
  auto phase = [&] { return std::fmod(anim->StateTime(), 0.5f); };
  // Looks for a moment just before a shot, for at most 50 frames, which is two loops of the clip.
  // From a phase of 0.09 the next 0.02 s frame would end at 0.11 and cross the event at 0.1.
  for (int i = 0; i < 50 && !(phase() >= 0.09f && phase() < 0.1f); ++i) Frames(1);
  ASSERT_LT(phase(), 0.1f) << "the next frame would shoot";
  anim->SetTrigger("dead");
  // Counted before the next frame runs, so a shot fired in the very frame that changes to Dead
  // would show up as a difference.
  const size_t shotsAtDeath = gunman->shots.size();
  // Three seconds is three times the length of the Dead clip. A clip that looped, or a trigger
  // that stayed set and entered the state again through "any", would count more than one death.
  Frames(150);
  EXPECT_EQ(anim->CurrentStateName(), "Dead");
  EXPECT_EQ(gunman->shots.size(), shotsAtDeath);
  EXPECT_EQ(gunman->deaths, 1);
  EXPECT_EQ(spr->sprite, "enemy_dead3");
  EXPECT_FALSE(anim->GetBool("dead")) << "the trigger is used up by the transition";
}

// The events sit at the start, the middle and the end of a clip that does not loop, so both edges
// of the clip are covered as well as an ordinary crossing.
TEST_F(AnimatorTest, EventsFireOncePerCrossingWhateverTheFrameLength) {
  AddController("once", R"({"states": [{"name": "Pop", "length": 0.3, "events": [
      {"time": 0, "call": "ContadorMuertes"},
      {"time": 0.15, "call": "ContadorMuertes"},
      {"time": 0.3, "call": "ContadorMuertes"}]}]})");
  // The steps range from many frames per clip to one frame longer than the whole clip. At 0.15 s
  // the frames land on the event times themselves, where an event could be missed or fired twice.
  // Each round runs for about two seconds, far past the clip's 0.3 s.
  for (float dt : {0.01f, 0.05f, 0.15f, 0.25f, 1.f}) {
    SCOPED_TRACE(dt);
    MakeAnimated("once");
    Frames(static_cast<int>(2.f / dt), dt);
    EXPECT_EQ(gunman->deaths, 3);
  }
}

TEST_F(AnimatorTest, LoopingEventsCatchUpWithinALongFrame) {
  AddController("fast", R"({"states": [{"name": "Spin", "loop": true, "length": 0.1,
      "events": [{"time": 0.05, "call": "Disparo"}]}]})");
  MakeAnimated("fast");
  // The event is due at 0.05, 0.15, 0.25 and 0.35 s. This frame ends right on the third one, which
  // is left for the next frame; that frame in turn ends on the fourth, so the total is 3 and not
  // 4.
  world->Frame(0.25f);  // crosses 0.05 and 0.15 s
  EXPECT_EQ(gunman->shots.size(), 2u);
  world->Frame(0.1f);  // and 0.25 s
  EXPECT_EQ(gunman->shots.size(), 3u);
}

// An exit time is measured in clip lengths, not seconds: 1 on the 0.5 s Hit clip lets it leave at
// 0.5 s. Spent is reached without any parameter being set.
TEST_F(AnimatorTest, ExitTimeMovesOnAfterTheClip) {
  AddController("box", R"({
    "parameters": {"impacto": "trigger"},
    "states": [
      {"name": "Whole", "length": 1, "loop": true},
      {"name": "Hit", "length": 0.5,
       "frames": [{"time": 0, "sprite": "ammo_box_hit1"}, {"time": 0.25, "sprite": "ammo_box_hit2"}]},
      {"name": "Spent", "length": 1}
    ],
    "transitions": [
      {"from": "Whole", "to": "Hit", "when": {"impacto": true}},
      {"from": "Hit", "to": "Spent", "exitTime": 1}
    ]})");
  Animator* anim = MakeAnimated("box");
  Frames(5, 0.1f);
  anim->SetTrigger("impacto");
  // Hit has now run for 0.3 or 0.4 s, depending on whether the frame of the transition counts.
  // Either way it is past the second sprite at 0.25 s and short of the end at 0.5 s; two more
  // frames reach the end in both cases.
  Frames(4, 0.1f);
  EXPECT_EQ(anim->CurrentStateName(), "Hit");
  EXPECT_EQ(anim->object().GetComponent<SpriteRenderer>()->sprite, "ammo_box_hit2");
  Frames(2, 0.1f);
  EXPECT_EQ(anim->CurrentStateName(), "Spent");
}

// An event at the very end of a clip that an exit time leaves: the transition and the event
// window agree on when the clip is over, so the event fires once at any frame rate.
TEST_F(AnimatorTest, AnEventAtTheEndOfAClipFiresBeforeItsExitAtEveryFrameTime) {
  AddController("fade", R"({
    "states": [
      {"name": "Enter", "length": 0.5, "events": [{"time": 0.5, "call": "ContadorMuertes"}]},
      {"name": "Clear", "loop": true, "length": 1}
    ],
    "transitions": [{"from": "Enter", "to": "Clear", "exitTime": 1}]})");
  // Each step divides the 0.5 s clip into a whole number of frames, such as 15 at 1/30 s and 72 at
  // 1/144 s. The summed time then comes out at the clip's end give or take rounding, which is
  // where the event and the exit could disagree.
  for (float dt : {1.f / 30, 1.f / 50, 1.f / 60, 1.f / 144, 0.1f, 0.5f}) {
    SCOPED_TRACE(dt);
    Animator* anim = MakeAnimated("fade");
    Frames(static_cast<int>(1.f / dt), dt);
    EXPECT_EQ(anim->CurrentStateName(), "Clear");
    EXPECT_EQ(gunman->deaths, 1);
  }
}

// A curve without a "path" acts on the animator's own object, and one with a path acts on the
// child of that name. A single number for localScale stands for all three axes.
TEST_F(AnimatorTest, CurvesDriveScaleColourAndActiveOfChildren) {
  AddController("pop", R"({"states": [{"name": "Pop", "length": 0.4, "curves": [
      {"property": "localScale", "keys": [{"time": 0, "value": 1}, {"time": 0.2, "value": [1.5, 2, 1]},
                                          {"time": 0.4, "value": 1}]},
      {"property": "alpha", "path": "Glow", "keys": [{"time": 0, "value": 0}, {"time": 0.4, "value": 1}]},
      {"property": "active", "path": "Badge", "keys": [{"time": 0, "value": false}, {"time": 0.3, "value": true}]}
  ]}]})");
  Object* root = world->NewObject("Medal");
  auto* anim = root->AddComponent<Animator>();
  anim->controller = "pop";
  Object* glow = world->NewObject("Glow", root);
  auto* img = glow->AddComponent<Image>();
  Object* badge = world->NewObject("Badge", root);
  world->Bring(root);

  // At 0.1 s the scale is halfway to its key at 0.2 s: x is 1 + 0.5 * 0.5 = 1.25 and y is 1 + 0.5
  // * 1 = 1.5. Alpha is a quarter of the way to 0.4 s, hence 0.25. Active does not blend; it stays
  // false until the key at 0.3 s.
  Frames(1, 0.1f);
  EXPECT_FLOAT_EQ(root->localScale.x, 1.25f);
  EXPECT_FLOAT_EQ(root->localScale.y, 1.5f);
  EXPECT_FLOAT_EQ(root->localScale.z, 1.f);
  EXPECT_FLOAT_EQ(img->color.a, 0.25f);
  EXPECT_FALSE(badge->activeSelf());
  Frames(2, 0.1f);
  EXPECT_TRUE(badge->activeSelf());
  Frames(5, 0.1f);  // a clip that does not loop holds its last keys
  EXPECT_FLOAT_EQ(root->localScale.x, 1.f);
  EXPECT_FLOAT_EQ(img->color.a, 1.f);
}

TEST_F(AnimatorTest, UnknownTriggerChangesNothingAndMissingControllerIsLoggedOnce) {
  AddController("enemy", kEnemy);
  Animator* anim = MakeAnimated("enemy");
  anim->SetTrigger("salir");
  Frames(10);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");

  Animator* lost = MakeAnimated("nowhere");
  Frames(10);
  EXPECT_EQ(lost->CurrentStateName(), "");
  int errors = 0;
  // Adds one for each error line that names the missing controller. Ten frames ran without it, so
  // logging on every frame would give more than 1.
  for (const auto& l : svc.log.Lines())
    errors += l.level == LogLevel::Error && l.text.find("nowhere") != std::string::npos;
  EXPECT_EQ(errors, 1);
}

TEST_F(AnimatorTest, CopiesOfATemplateAnimateOnTheirOwn) {
  AddController("enemy", kEnemy);
  Object* t = world->NewTemplate("EnemyTemplate");
  t->AddComponent<SpriteRenderer>();
  t->AddComponent<Gunman>();
  t->AddComponent<Animator>()->controller = "enemy";
  Object* a = world->Spawn(t, {}, {});
  Frames(5);
  a->GetComponent<Animator>()->SetBool("shoot", true);
  Frames(5);
  // Spawned while the first copy is already shooting. It must start in Idle with its own
  // parameters, although both copies use the same controller.
  Object* b = world->Spawn(t, {}, {});
  Frames(1);
  EXPECT_EQ(a->GetComponent<Animator>()->CurrentStateName(), "Shoot");
  EXPECT_EQ(b->GetComponent<Animator>()->CurrentStateName(), "Idle");
}

// A handle found on one animator keeps setting that parameter there, also when it was made
// before the controller's own parameters joined; used on another animator (a copy) it looks
// again and sets that one's.
TEST_F(AnimatorTest, AHandleSetsTheNamedParameterOfTheAnimatorItIsUsedOn) {
  AddController("enemy", kEnemy);
  Object* t = world->NewTemplate("EnemyTemplate");
  t->AddComponent<SpriteRenderer>();
  t->AddComponent<Gunman>();
  t->AddComponent<Animator>()->controller = "enemy";
  Animator* a = world->Spawn(t, {}, {})->GetComponent<Animator>();
  Animator* b = world->Spawn(t, {}, {})->GetComponent<Animator>();
  AnimParamHandle shoot;
  a->SetBool(shoot, "shoot", true);  // before the controller is read
  b->SetBool("walk", false);         // b's parameters come in another order
  Frames(2);
  EXPECT_EQ(a->CurrentStateName(), "Shoot");
  EXPECT_EQ(b->CurrentStateName(), "Idle");
  // The handle was first used before the controller's parameters joined, so this second use checks
  // that it still finds "shoot" on the same animator.
  a->SetBool(shoot, "shoot", false);
  EXPECT_FALSE(a->GetBool("shoot"));
  b->SetBool(shoot, "shoot", true);
  Frames(2);
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  EXPECT_EQ(b->CurrentStateName(), "Shoot");
  // These two checks catch a handle that reaches the wrong target: either still the first
  // animator, or the parameter that holds the same place on the second one, where "walk" was set
  // first.
  EXPECT_FALSE(a->GetBool("shoot"));
  EXPECT_FALSE(b->GetBool("walk"));
}

// The error is a part of the expected message, not the whole of it, so a case can leave out the
// file name or the end of the text.
struct BadController {
  const char* json;
  const char* error;
};

TEST_F(AnimatorTest, LoadErrorsNameTheStateAndKey) {
  const BadController cases[] = {
      {R"({"states": []})", "\"states\" must be a non-empty array"},
      {R"({"states": [{"name": "Shoot", "events": [{"time": 0.1, "call": "Disparoo"}]}]})",
       "t.json, state \"Shoot\", events[0]: unknown operation \"Disparoo\""},
      {R"({"states": [{"name": "A", "length": 0.5, "events": [{"time": 0.6, "call": "Disparo"}]}]})",
       "state \"A\", events[0]: \"time\" 0.6 lies outside the clip"},
      {R"({"states": [{"name": "A", "lenght": 1}]})", "state \"A\": unknown key \"lenght\""},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "state \"A\": a second state"},
      {R"({"states": [{"name": "A", "curves": [{"property": "rotation", "keys": [{"time": 0, "value": 1}]}]}]})",
       "state \"A\", curves[0]: \"property\" must be one of"},
      {R"({"states": [{"name": "A", "curves": [{"property": "color", "keys": [{"time": 0, "value": [1, 1]}]}]}]})",
       "curves[0], keys[0]: \"value\" must be [r, g, b]"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
       "transitions[0]: \"to\": no state \"B\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "when": {"shot": true}}]})",
       "transitions[0]: \"when\": no parameter \"shot\""},
      {R"({"parameters": {"dead": "trigger"}, "states": [{"name": "A"}],
           "transitions": [{"from": "any", "to": "A", "when": {"dead": false}}]})",
       "trigger \"dead\" can only be true"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
       "needs a \"when\" condition or an \"exitTime\""},
      {R"({"states": [{"name": "A"}], "defaultState": "B"})", "\"defaultState\": no state \"B\""},
  };
  // The text must first parse as JSON, so that the refusal can only come from the controller's own
  // rules.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Json j;
    std::string err;
    ASSERT_TRUE(ParseJsonText(c.json, &j, &err)) << err;
    AnimatorController ac;
    EXPECT_FALSE(ParseAnimatorController(j, "t", "t.json", reg, &ac, &err));
    EXPECT_THAT(err, HasSubstr(c.error));
  }
}

TEST_F(AnimatorTest, LoadsAFolderAndAFaultyFileLoadsNothing) {
  namespace fs = std::filesystem;
  test::ScratchDir scratch("bankshot-anim");
  ASSERT_TRUE(scratch.ok());
  const fs::path dir = fs::path(scratch.path()) / "controllers";
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // folder is read. The controller takes its name from the file without its extension, and
  // notes.txt is passed over.
  std::ofstream(dir / "enemy.json") << kEnemy;
  std::ofstream(dir / "notes.txt") << "not a controller";
  std::string err;
  Assets assets;
  ASSERT_TRUE(LoadAnimatorControllers(dir.string(), reg, assets, &err)) << err;
  ASSERT_NE(assets.FindController("enemy"), nullptr);
  EXPECT_EQ(assets.controllers.size(), 1u);

  // The good enemy.json is still in the folder. The second Assets must stay empty all the same,
  // because one faulty file keeps the whole folder from loading.
  std::ofstream(dir / "broken.json") << R"({"states": [{"name": "X", "loop": 1}]})";
  Assets other;
  EXPECT_FALSE(LoadAnimatorControllers(dir.string(), reg, other, &err));
  EXPECT_THAT(err, HasSubstr("broken.json, state \"X\": \"loop\" must be true or false"));
  EXPECT_TRUE(other.controllers.empty());
  fs::remove_all(dir);

  EXPECT_FALSE(LoadAnimatorControllers(dir.string(), reg, other, &err));
  EXPECT_THAT(err, HasSubstr("no such folder"));
}

// Parsing only checks that an operation is registered somewhere; validation checks that the
// animated object has a component that answers it. The same controller therefore fails on a bare
// Crate and passes once a Gunman is added.
TEST_F(AnimatorTest, ValidationFindsEventsNoComponentAnswers) {
  AddController("enemy", kEnemy);
  Object* o = world->NewObject("Crate");
  o->AddComponent<Animator>()->controller = "enemy";
  world->Bring(o);
  std::string err;
  EXPECT_FALSE(ValidateAnimators(*world, &err));
  EXPECT_THAT(err, HasSubstr("object \"Crate\", Animator: event \"Disparo\""));
  o->AddComponent<Gunman>();
  EXPECT_TRUE(ValidateAnimators(*world, &err)) << err;
  o->GetComponent<Animator>()->controller = "missing";
  EXPECT_FALSE(ValidateAnimators(*o, &err));
  EXPECT_THAT(err, HasSubstr("no animation controller \"missing\""));
}

}  // namespace
}  // namespace bs
