#pragma once
// Input scripts of real presses, as a finger gives them: a down, then the up a tenth of a
// second later, in pixels of the scripts' 1920 x 1080 screen.
#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/host/headless_host.h"
#include "platform/input/scripted_pointer.h"
#include "platform/sdk/overlay.h"
#include "platform/ui/ui_layout.h"

namespace bs::test {

constexpr int kScriptW = 1920, kScriptH = 1080;
constexpr double kHold = 0.1;

// The middle of a UI object on the script's screen.
inline Vec2 ScreenCentre(World& w, const std::string& path) {
  Object* o = w.FindByPath(path);
  EXPECT_NE(o, nullptr) << path;
  return o ? ComputeScreenRect(*o, kScriptW, kScriptH).Center() : Vec2{-1.f, -1.f};
}
inline Vec2 ScreenCentre(const OverlayRect& r) {
  return {(r.x + r.w * 0.5f) * kScriptW, (r.y + r.h * 0.5f) * kScriptH};
}

// Pointer events and the Back key only: no clicks by path, no overlay actions.
class HeldScript {
 public:
  HeldScript& Down(double t, Vec2 screen) { return Add(t, "down", &screen); }
  HeldScript& Move(double t, Vec2 screen) { return Add(t, "move", &screen); }
  HeldScript& Up(double t) { return Add(t, "up", nullptr); }
  HeldScript& Press(double t, Vec2 screen, double hold = kHold) {
    return Down(t, screen).Up(t + hold);
  }
  // The player's Back key (Escape, the phone's back), as the window and the page deliver it.
  HeldScript& Back(double t) { return Add(t, "back", nullptr); }
  std::string Text() const { return "{\"events\": [" + body_ + "]}"; }
  std::vector<InputEvent> Events() const {
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_TRUE(ParseInputScript(Text(), "held script", &events, &error)) << error;
    return events;
  }

 private:
  HeldScript& Add(double t, const char* type, const Vec2* at) {
    std::ostringstream e;
    e.precision(10);
    e << (body_.empty() ? "" : ", ") << "{\"t\": " << t << ", \"type\": \"" << type << "\"";
    if (at) e << ", \"screen\": [" << at->x << ", " << at->y << "]";
    body_ += e.str() + "}";
    return *this;
  }
  std::string body_;
};

// Plays a script from the host's present time on (its times are from now).
class Player {
 public:
  explicit Player(HeadlessHost& host) : host_(&host) {}
  void Play(const HeldScript& script) {
    std::vector<InputEvent> events = script.Events();
    const double now = host_->InputTime();
    for (InputEvent& e : events) e.t += now;
    script_ = std::make_unique<ScriptedPointer>(std::move(events));
    host_->SetScript(script_.get());
  }
  // Game time, or as many frames while the level is paused and its clock stands still.
  void RunFor(double seconds) {
    const double end = host_->world().NowPrecise() + seconds - 1e-6;
    const double frames = seconds / host_->options().frameDt;
    for (int i = 0; i < frames && host_->world().NowPrecise() < end && !host_->QuitRequested();
         ++i)
      host_->RunFrame();
  }

 private:
  HeadlessHost* host_;
  std::unique_ptr<ScriptedPointer> script_;
};

}  // namespace bs::test
