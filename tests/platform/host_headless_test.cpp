/*
 * Drives a HeadlessHost with scripted input and checks what the player's actions cause. Script
 * turns JSON into events, a ScriptedPointer replays them by time, and the host passes them to
 * colliders, widgets and services. Most effects are read from the count of a DataProbe, which a
 * press or a widget's binding raises. In the HostScene tests Start must come before host_ is used,
 * and SetScript before Run. The first tests poll the pointer without a host, or only parse
 * scripts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data_test_support.h"
#include "platform/data/content.h"
#include "platform/data/scene_loader.h"
#include "platform/host/headless_dump.h"
#include "platform/host/press_system.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/input/scripted_pointer.h"
#include "platform/services/random.h"
#include "platform/services/reachability.h"
#include "platform/storage/user_data_dir.h"
#include "platform/ui/slider.h"

namespace bs::datatest {
namespace {

// A script that does not parse fails the test but does not stop it; the events are returned as
// they are.
std::vector<InputEvent> Script(const std::string& text) {
  std::vector<InputEvent> events;
  std::string err;
  EXPECT_TRUE(ParseInputScript(text, "input.json", &events, &err)) << err;
  return events;
}

// The defaulted comparison lets whole vectors of frames be checked with one EXPECT_EQ.
struct Flags {
  bool held, pressed, released;
  bool operator==(const Flags&) const = default;
};

std::vector<Flags> Play(ScriptedPointer& p, int frames, float dt = 0.02f) {
  PointerState s;
  std::vector<Flags> out;
  double t = 0;
  for (int i = 0; i < frames; ++i) {
    // Time moves before the poll, so the first frame is at dt and not at 0. As a double, 0.02f is
    // slightly less than 0.02, and an event at 0.02 is still expected in that first frame.
    t += dt;
    s = p.Poll(t);
    out.push_back({s.held, s.pressedThisFrame, s.releasedThisFrame});
  }
  return out;
}

TEST(ScriptedPointer, SetsHeldPressedAndReleasedPerFrame) {
  ScriptedPointer p(Script(R"({"events": [
      {"t": 0.02, "type": "down", "screen": [10, 20]},
      {"t": 0.04, "type": "move", "screen": [30, 40]},
      {"t": 0.08, "type": "up"},
      {"t": 0.10, "type": "tap", "screen": [5, 5]},
      {"t": 0.12, "type": "up"}]})"));
  const std::vector<Flags> expected = {
      {true, true, false},    // 0.02 down
      {true, false, false},   // 0.04 move
      {true, false, false},   // 0.06
      {false, false, true},   // 0.08 up
      {false, true, true},    // 0.10 a tap: pressed and released in one frame
      {false, false, false},  // 0.12 an up with nothing held releases nothing
  };
  EXPECT_EQ(Play(p, 6), expected);
}

// The first frame, at 0.02, comes before the down at 0.021. Both events fall into the second
// frame, which reports pressed and released but not held, so a quick tap is not lost between two
// polls.
TEST(ScriptedPointer, DownAndUpBetweenFramesCountAsOneQuickTap) {
  ScriptedPointer p(Script(R"({"events": [{"t": 0.021, "type": "down", "screen": [1, 1]},
                                          {"t": 0.03, "type": "up"}]})"));
  EXPECT_EQ(Play(p, 2), (std::vector<Flags>{{false, false, false}, {false, true, true}}));
}

// A stored level solution is an input script with records of its own beside the events.
TEST(ScriptedPointer, PlaysTheEventsOfAFileWithOtherRecords) {
  // Unknown keys beside "events" are accepted, while an unknown key inside an event is an error,
  // as the "wrold" case below shows.
  std::vector<InputEvent> events;
  std::string err;
  ASSERT_TRUE(ParseInputScript(R"({"score": 150, "shots": [{"angle": 0}],
      "events": [{"t": 0.1, "type": "down", "world": [6, -3]}, {"t": 0.2, "type": "up"}]})",
                               "s.json", &events, &err))
      << err;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, InputEvent::Kind::Up);
}

TEST(ScriptedPointer, RejectsFaultyScripts) {
  // The second text is a fragment that must appear somewhere in the message. Where an event is at
  // fault, most fragments include its index, counted from zero.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"events": [{"t": 1, "type": "down"}]})", "event [0]: a down needs"},
      {R"({"events": [{"t": -1, "type": "up"}]})", "event [0]: \"t\""},
      {R"({"events": [{"t": 0, "type": "up"}, {"t": 1, "type": "drag"}]})",
       "event [1]: \"type\": unknown type \"drag\""},
      {R"({"events": [{"t": 1, "type": "click"}]})", "event [0]: \"path\""},
      {R"({"events": [{"t": 1, "type": "slider", "path": "S"}]})", "event [0]: \"value\""},
      {R"({"events": [{"t": 1, "type": "move", "world": [1, 2], "screen": [1, 2]}]})", "not both"},
      {R"({"events": [{"t": 1, "type": "move", "wrold": [1, 2]}]})", "unknown key \"wrold\""},
      {R"({"evnets": []})", "expected {\"events\": [...]}"},
      {"{\"events\": [", "broken JSON"},
  };
  for (const auto& [text, expected] : cases) {
    std::vector<InputEvent> events;
    std::string err;
    EXPECT_FALSE(ParseInputScript(text, "in.json", &events, &err)) << text;
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // message begins with the file name.
    EXPECT_EQ(err.rfind("in.json: ", 0), 0u) << err;
    EXPECT_NE(err.find(expected), std::string::npos) << err;
  }
}

// A small scene: camera off centre, a probe under a box, a button and a slider.
const char* kHostScene = R"({"objects": [
  {"name": "Cam", "tag": "MainCamera", "position": [2, 1, -10], "components": [{"type": "Camera"}]},
  {"name": "Low", "position": [4, 1], "components": [{"type": "BoxCollider", "size": [2, 2]},
     {"type": "SpriteRenderer", "sortingOrder": 0}, {"type": "DataProbe"}]},
  {"name": "High", "position": [4.5, 1], "components": [{"type": "BoxCollider", "size": [1, 1]},
     {"type": "SpriteRenderer", "sortingOrder": 5}, {"type": "DataProbe"}, {"type": "DataProbe", "enabled": false}]},
  {"name": "Under", "position": [4.5, 1], "components": [{"type": "BoxCollider", "size": [1, 1]},
     {"type": "SpriteRenderer", "sortingOrder": -1}, {"type": "DataProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
     {"name": "Go", "components": [{"type": "RectElement"}, {"type": "Button",
        "onClick": [{"target": "Low", "component": "DataProbe", "operation": "Bump"}]}]},
     {"name": "Off", "active": false, "components": [{"type": "RectElement"}, {"type": "Button"}]},
     {"name": "Quit", "components": [{"type": "RectElement"}, {"type": "Button",
        "onClick": [{"target": "Low", "component": "DataProbe", "operation": "Save"},
                    {"target": "Low", "component": "DataProbe", "operation": "QuitGame"}]}]},
     {"name": "Volume", "components": [{"type": "RectElement"}, {"type": "Slider",
        "onValueChanged": [{"target": "Low", "component": "DataProbe", "operation": "Bump"}]}]}
  ]}]})";

class HostScene : public ::testing::Test {
 protected:
  // Only writes the files. The host is made in Start, so a test can change the options first.
  void SetUp() override {
    dir_.Write("scenes.json", R"([{"index": 3, "name": "Host", "file": "host.json"}])");
    dir_.Write("host.json", kHostScene);
  }
  // A host that failed to load stops the test (ASSERT_NO_FATAL_FAILURE at the caller).
  void Start(HeadlessOptions o) {
    host_ = std::make_unique<HeadlessHost>(o, RegisterForTests);
    std::string err;
    // Content comes first, because the scene is asked for by the name "Host", which scenes.json
    // maps to host.json.
    ASSERT_TRUE(host_->LoadContent(&err)) << err;
    ASSERT_TRUE(host_->LoadScene("Host", &err)) << err;
  }
  void Start() { Start(OptionsFor(dir_)); }
  // The path must exist and n must be below the number of probes on the object, as neither is
  // checked. n counts from zero in component order: Probe("High", 1) is the disabled one.
  DataProbe* Probe(const std::string& path, int n = 0) {
    return host_->world().FindByPath(path)->GetComponents<DataProbe>()[n];
  }
  ContentDir dir_{"host"};
  // Declared after dir_, so it is destroyed first and the folder object outlives the host that
  // uses it.
  std::unique_ptr<HeadlessHost> host_;
};

TEST_F(HostScene, WorldPointsGoThroughTheMainCamera) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HeadlessHost& h = *host_;
  // 20 x 11.25 units on 1920 x 1080 pixels: 96 pixels a unit, the camera at the centre.
  EXPECT_EQ(WorldToScreen(h.world(), {3, 2}), Vec2(960 + 96, 540 + 96));
  // 192 pixels left of the centre are two units, and the camera stands at x 2, so the point is at
  // x 0. The height of the centre is the camera's own y of 1.
  const Vec2 back = ScreenToWorld(h.world(), {960 - 192, 540});
  EXPECT_NEAR(back.x, 0.f, 1e-5);
  EXPECT_NEAR(back.y, 1.f, 1e-5);
}

TEST_F(HostScene, PressGoesToTheLiveComponentsOfTheTopmostCollider) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HeadlessHost& h = *host_;
  // At x 4.5 three boxes overlap: Low covers 3 to 5, High and Under 4 to 5. At x 3.2 there is only
  // Low. The release at 4.5 is over High and must not count as a press, and the last tap hits
  // nothing.
  ScriptedPointer script(Script(R"({"events": [
      {"t": 0.1, "type": "tap", "world": [4.5, 1]},
      {"t": 0.2, "type": "down", "world": [3.2, 1]},
      {"t": 0.3, "type": "up", "world": [4.5, 1]},
      {"t": 0.4, "type": "tap", "world": [-5, -5]}]})"));
  h.SetScript(&script);
  h.Run(0.5);
  EXPECT_EQ(Probe("High")->count, 1);     // on top by sorting order
  EXPECT_EQ(Probe("Under")->count, 0);    // newer, but drawn below
  EXPECT_EQ(Probe("High", 1)->count, 0);  // switched off
  EXPECT_EQ(Probe("Low")->count, 1);      // only the press counts, not the release
}

TEST_F(HostScene, ScriptedClicksAndSlidersActThroughTheWidgets) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HeadlessHost& h = *host_;
  // Events with the same time are handled in the order they are listed, and both clicks at 0.1
  // count. The last three cannot be carried out; they are noted as problems and the run goes on.
  ScriptedPointer script(Script(R"({"events": [
      {"t": 0.1, "type": "click", "path": "Canvas/Go"},
      {"t": 0.1, "type": "click", "path": "Canvas/Go"},
      {"t": 0.2, "type": "slider", "path": "Canvas/Volume", "value": 0.25},
      {"t": 0.3, "type": "slider", "path": "Canvas/Volume", "value": 0.25},
      {"t": 0.3, "type": "click", "path": "Canvas/Off"},
      {"t": 0.3, "type": "click", "path": "Canvas/Nope"},
      {"t": 0.3, "type": "slider", "path": "Canvas/Go", "value": 1}]})"));
  h.SetScript(&script);
  h.Run(0.4);
  // Two clicks, and one change of the slider: the second move sets the same value.
  EXPECT_EQ(Probe("Low")->count, 3);
  EXPECT_FLOAT_EQ(h.world().FindByPath("Canvas/Volume")->GetComponent<Slider>()->value, 0.25f);
  ASSERT_EQ(h.scriptProblems().size(), 3u);
  EXPECT_EQ(h.scriptProblems()[0], "0.300 s: click \"Canvas/Off\": object is inactive");
  EXPECT_EQ(h.scriptProblems()[1], "0.300 s: click \"Canvas/Nope\": no such object");
  EXPECT_EQ(h.scriptProblems()[2], "0.300 s: slider \"Canvas/Go\": object has no Slider");
}

TEST_F(HostScene, QuitStopsTheRunAndWritesTheStore) {
  const std::string data = dir_.path() + "/data";
  HeadlessOptions o = OptionsFor(dir_);
  // The store has to be a real file here, since the test reads it back from the data folder.
  o.useFileStore = true;
  o.dataDir = data;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  HeadlessHost& h = *host_;
  ScriptedPointer script(Script(R"({"events": [{"t": 0.1, "type": "click", "path": "Canvas/Go"},
                                               {"t": 0.2, "type": "click", "path": "Canvas/Quit"}]})"));
  h.SetScript(&script);
  const int frames = h.Run(5);
  EXPECT_TRUE(h.QuitRequested());
  // The click on Quit at 0.2 s falls into frame 10 at 0.02 s a frame, and the run ends with that
  // frame instead of going on for 5 seconds. The button's bindings run Save before QuitGame.
  EXPECT_EQ(frames, 10);
  // On disk straight away, not only when the host goes.
  std::ifstream in(PrefsFilePath(data));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"probe\""), std::string::npos) << text;
}

TEST_F(HostScene, FixedFrameTimeSeededRandomAndForcedNetwork) {
  HeadlessOptions o = OptionsFor(dir_);
  o.frameDt = 0.05f;
  o.seed = 99;
  o.network = "none";
  ASSERT_NO_FATAL_FAILURE(Start(o));
  HeadlessHost& h = *host_;
  // One second in steps of 0.05 is 20 frames. 0.05f is not exact, so the clock is compared with a
  // tolerance below.
  EXPECT_EQ(h.Run(1.0), 20);
  EXPECT_NEAR(h.world().NowPrecise(), 1.0, 1e-5);
  // A second generator with the same seed must give the same first number. That also requires that
  // neither loading nor the 20 frames have drawn from the host's generator.
  Random same(99);
  EXPECT_EQ(h.world().services().random->Next(), same.Next());
  EXPECT_EQ(h.world().services().net->Check(), NetworkReachability::NotReachable);
}

}  // namespace
}  // namespace bs::datatest

namespace bs::datatest {
namespace {

TEST_F(HostScene, OverlayTapsGoToTheAdvertAndConsentServices) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HeadlessHost& h = *host_;
  // Without the services the taps would have no receiver, so the test stops here if they are
  // missing.
  ASSERT_NE(FindSdks(h.world()), nullptr) << "the host attaches both services";
  ScriptedPointer script(Script(R"({"events": [
      {"t": 0.02, "type": "advert", "action": "close"},
      {"t": 0.04, "type": "consent", "action": "consent"}]})"));
  h.SetScript(&script);
  h.Run(0.1);
  // Nothing is on screen, so neither tap lands; each says so instead of passing silently.
  ASSERT_EQ(h.scriptProblems().size(), 2u);
  EXPECT_NE(h.scriptProblems()[0].find("advert \"close\""), std::string::npos);
  EXPECT_NE(h.scriptProblems()[1].find("consent \"consent\""), std::string::npos);
  EXPECT_TRUE(DumpHost(h).contains("sdks"));

  std::vector<InputEvent> events;
  std::string err;
  // An advert event must say which action it means. The script after it shows the reverse: a
  // pointer event may not carry an action.
  EXPECT_FALSE(ParseInputScript(R"({"events": [{"t": 0, "type": "advert"}]})", "in.json",
                                &events, &err));
  EXPECT_NE(err.find("\"action\""), std::string::npos) << err;
  EXPECT_FALSE(ParseInputScript(R"({"events": [{"t": 0, "type": "down", "screen": [1, 1],
      "action": "close"}]})", "in.json", &events, &err));
}

}  // namespace
}  // namespace bs::datatest
