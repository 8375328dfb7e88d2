/*
 * Feeds hand-made mouse events through the window's input path and checks what comes out of it,
 * then checks the play command's argument parsing. Button and move calls collect in a
 * WindowPointer until Poll turns them into one frame's PointerState. An InputRecorder observes
 * those states with their times and writes them to a file, which LoadInputScript reads back for a
 * ScriptedPointer to replay. The order within a frame matters: events first, then Poll, then
 * Observe on the polled state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/host/window/input_recorder.h"
#include "platform/host/window/play_options.h"
#include "platform/host/window/window_pointer.h"
#include "platform/input/scripted_pointer.h"
#include "support/scratch.h"

namespace bs {
namespace {

// The button flags of one poll, kept by value because the tests assign each new poll to the same
// PointerState.
struct Frame {
  bool held, pressed, released;
};

Frame Seen(const PointerState& s) { return {s.held, s.pressedThisFrame, s.releasedThisFrame}; }

TEST(WindowPointerTest, ClicksShorterThanAFrameStillPressAndRelease) {
  WindowPointer mouse;
  mouse.SetScreen(800, 600);
  PointerState s;
  mouse.OnButton(true, {10, 20});
  mouse.OnButton(false, {12, 22});
  // Press and release both came before this poll, so both edges show in one frame while held is
  // already false. The position is the later one, the release's.
  s = mouse.Poll(0.1);
  EXPECT_TRUE(s.pressedThisFrame && s.releasedThisFrame && !s.held);
  EXPECT_EQ(s.screenPosition, (Vec2{12, 22}));
  EXPECT_EQ(s.screenWidth, 800);

  // A held drag: pressed once, held while it lasts, released once.
  mouse.OnButton(true, {100, 100});
  s = mouse.Poll(0.2);
  const Frame down = Seen(s);
  mouse.OnMove({150, 120});
  mouse.OnMove({160, 130});
  // Two moves between polls give one state with the last position, and no second press edge.
  s = mouse.Poll(0.3);
  const Frame drag = Seen(s);
  EXPECT_EQ(s.screenPosition, (Vec2{160, 130}));
  mouse.OnButton(false, {170, 140});
  s = mouse.Poll(0.4);
  const Frame up = Seen(s);
  // With no event since the last poll, the release edge must be gone: an edge lasts one poll.
  s = mouse.Poll(0.5);
  const Frame idle = Seen(s);
  EXPECT_TRUE(down.held && down.pressed && !down.released);
  EXPECT_TRUE(drag.held && !drag.pressed && !drag.released);
  EXPECT_TRUE(!up.held && !up.pressed && up.released);
  EXPECT_TRUE(!idle.held && !idle.pressed && !idle.released);
}

// What a person did in a window comes back the same from the recording, with positions in
// the script's 1920 x 1080 screen whatever the window's shape.
TEST(InputRecorderTest, RecordingReplaysAsTheSamePointer) {
  const std::string path = test::Scratch() + "/bankshot-recording.json";
  InputRecorder rec(path, "test");
  WindowPointer mouse;
  mouse.SetScreen(1440, 1080);  // 4:3, so the view is 1440 x 810 from y = 135
  PointerState live;
  std::vector<PointerState> seen;
  // One frame as the recorder meets it; the same state is also kept in seen, to hold the replay
  // against later.
  auto frame = [&](double t) {
    live = mouse.Poll(t);
    rec.Observe(t, live);
    seen.push_back(live);
  };
  mouse.OnButton(true, {720, 540});  // the centre of the view
  frame(0.1);
  frame(0.2);                 // held, unmoved: nothing recorded
  mouse.OnMove({1440, 945});  // the view's top-right corner
  frame(0.3);
  mouse.OnButton(false, {0, 135});  // its bottom-left corner
  frame(0.4);
  mouse.OnButton(true, {720, 540});
  mouse.OnButton(false, {720, 540});
  frame(0.5);
  std::string error;
  ASSERT_TRUE(rec.Write(&error)) << error;

  std::vector<InputEvent> events;
  ASSERT_TRUE(LoadInputScript(path, &events, &error)) << error;
  // An event for the unmoved second frame would make this six. Stopping here on a wrong count also
  // keeps the indexing below in range.
  ASSERT_EQ(events.size(), 5u);
  // The 1440-wide view scales by 1920 / 1440 = 4/3 once its 135 offset is taken off: x is 720 *
  // 4/3 = 960, y is (540 - 135) * 4/3 = 540.
  EXPECT_EQ(events[0].position, (Vec2{960, 540}));
  EXPECT_EQ(events[1].position, (Vec2{1920, 1080}));
  EXPECT_EQ(events[2].position, (Vec2{0, 0}));
  ScriptedPointer replay(events);
  PointerState again;
  for (size_t i = 0; i < seen.size(); ++i) {
    // These are the times the live frames were observed at, 0.1 to 0.5. Only the flags are
    // compared, as live positions are in window pixels and replayed ones in script units.
    again = replay.Poll(0.1 * (i + 1));
    EXPECT_EQ(again.held, seen[i].held) << i;
    EXPECT_EQ(again.pressedThisFrame, seen[i].pressedThisFrame) << i;
    EXPECT_EQ(again.releasedThisFrame, seen[i].releasedThisFrame) << i;
  }
  std::remove(path.c_str());
}

TEST(InputRecorderTest, UnwritableFileIsAnErrorNamingIt) {
  InputRecorder rec("/nonexistent-folder/rec.json", "");
  std::string error;
  // The constructor returns nothing to check, so the bad path comes to light in Write's result and
  // message.
  EXPECT_FALSE(rec.Write(&error));
  EXPECT_NE(error.find("/nonexistent-folder/rec.json"), std::string::npos);
}

TEST(PlayOptionsTest, ArgumentsAndTheirErrors) {
  struct Case {
    // Options only, with no program name in front: the parser's first argument is already an
    // option.
    std::vector<const char*> args;
    std::string error;  // "" = accepted
  };
  const Case cases[] = {
      {{}, ""},
      {{"--scene", "MainMenu", "--seed", "7", "--data-dir", "/tmp/x", "--record", "r.json"}, ""},
      {{"--screenshot", "a.png", "--after", "2.5", "--input", "in.json", "--size", "640x360"}, ""},
      {{"--screenshot", "a.png"}, "--screenshot needs --after S"},
      {{"--after", "1"}, "--after goes with --screenshot FILE"},
      {{"--screenshot", "a.png", "--after", "-1"}, "--after needs seconds"},
      {{"--seed", "x"}, "--seed needs a whole number"},
      {{"--size", "10x10"}, "--size needs"},
      // Plain decimals only.
      {{"--screenshot", "a.png", "--after", " 2"}, "--after needs seconds"},
      {{"--screenshot", "a.png", "--after", "0x2"}, "--after needs seconds"},
      {{"--screenshot", "a.png", "--after", "1e1"}, "--after needs seconds"},
      {{"--size", "640x 360"}, "--size needs"},
      {{"--size", " 640x360"}, "--size needs"},
      {{"--network", "wifi"}, "--network needs"},
      {{"--input", "a.json", "--record", "b.json"}, "--record writes"},
      {{"--quit-after", "0", "--input", "in.json"}, ""},
      {{"--quit-after", "-1"}, "--quit-after needs seconds"},
      {{"--quit-after", "3601"}, "--quit-after needs seconds"},
      {{"--quit-after"}, "--quit-after needs seconds"},
      {{"--screenshot", "a.png", "--after", "1", "--quit-after", "1"}, "--quit-after cannot go"},
      {{"--scene"}, "--scene needs"},
      {{"--bogus"}, "unknown option \"--bogus\""},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so an option accepted in one case cannot satisfy or upset the next.
    PlayOptions o;
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    const std::string got = ParsePlayArgs(static_cast<int>(argv.size()), argv.data(), &o);
    // An accepted row needs its own check: each message begins with the empty string, so the
    // prefix test below would pass on any error.
    if (c.error.empty())
      EXPECT_EQ(got, "") << c.args.size();
    else
      EXPECT_EQ(got.rfind(c.error, 0), 0u) << got;
  }
  // The table looks at messages alone; this run checks that the parsed values arrive, with 640x360
  // split into width and height.
  PlayOptions o;
  const char* args[] = {"--screenshot", "a.png", "--after", "2.5", "--size", "640x360"};
  ASSERT_EQ(ParsePlayArgs(6, const_cast<char**>(args), &o), "");
  EXPECT_TRUE(o.FixedStep());
  EXPECT_EQ(o.after, 2.5);
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 360);
}

}  // namespace
}  // namespace bs
