#include "platform/host/window/input_recorder.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/render/viewport.h"
#include "platform/storage/file_write.h"

namespace bs {

namespace {

constexpr float kScriptW = 1920.f, kScriptH = 1080.f;

Vec2 ToScript(Vec2 p, int w, int h) {
  const Rect vp = LetterboxViewport(w, h);
  if (vp.w <= 0.f || vp.h <= 0.f) return p;
  return {(p.x - vp.x) / vp.w * kScriptW, (p.y - vp.y) / vp.h * kScriptH};
}

double Round(double v, double step) { return std::round(v / step) * step; }

}  // namespace

void InputRecorder::Observe(double time, const PointerState& p) {
  const Vec2 pos = ToScript(p.screenPosition, p.screenWidth, p.screenHeight);
  auto add = [&](InputEvent::Kind kind) {
    InputEvent e;
    e.t = time;
    e.kind = kind;
    e.hasPosition = true;
    e.position = pos;
    events_.push_back(e);
    last_ = pos;
  };
  if (p.pressedThisFrame) add(InputEvent::Kind::Down);
  // Drags are what aim; a hovering mouse changes nothing in the game.
  if (p.held && !p.pressedThisFrame && (pos - last_).SqrLength() > 0.25f)
    add(InputEvent::Kind::Move);
  if (p.releasedThisFrame) add(InputEvent::Kind::Up);
  // A press and release inside one frame with a second press after it (held again).
  if (p.pressedThisFrame && p.releasedThisFrame && p.held) add(InputEvent::Kind::Down);
}

std::string InputRecorder::ScriptText() const {
  nlohmann::json events = nlohmann::json::array();
  for (const InputEvent& e : events_) {
    const char* type = e.kind == InputEvent::Kind::Down ? "down"
                       : e.kind == InputEvent::Kind::Up ? "up"
                                                        : "move";
    events.push_back({{"t", Round(e.t, 1e-4)},
                      {"type", type},
                      {"screen", {Round(e.position.x, 0.01), Round(e.position.y, 0.01)}}});
  }
  // The comment names the file, whose path may hold any bytes; the script must stay JSON.
  const auto replace = nlohmann::json::error_handler_t::replace;
  // One event a line keeps long recordings readable and diffable.
  std::string out =
      "{\"comment\": " + nlohmann::json(comment_).dump(-1, ' ', false, replace) + ",\n \"events\": [";
  for (size_t i = 0; i < events.size(); ++i)
    out += std::string(i ? ",\n  " : "\n  ") + events[i].dump();
  out += "\n]}\n";
  return out;
}

bool InputRecorder::Write(std::string* error) const {
  std::string why;
  if (ReplaceFileAtomically(path_, ScriptText(), 0644, &why, nullptr, false)) return true;
  if (error) *error = "cannot write the recording: " + why;
  return false;
}

}  // namespace bs
