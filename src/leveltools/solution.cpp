/*
 * Turns a solution file into input events, shots and recorded results, and back into text.
 * LoadSolution reads the same text twice: first as an input script for the events, then as plain
 * JSON for the record around them. ShotSpans pairs presses with releases in between, because the
 * recorded windows can only be matched to shots that already exist. The remaining helpers return
 * changed copies of an event list and leave the one given to them alone.
 */
#include "leveltools/solution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "leveltools/level_info.h"
#include "platform/services/json_text.h"
#include "platform/storage/file_write.h"

namespace lt {

// The inverse of `step` must be a whole number of 1 or more: 0.02 gives 50, so 0.13 becomes 6.5,
// rounds to 7 and returns 0.14. A step above 2 would make `per` 0 and the result not a number.
double Round(double v, double step) {
  // Dividing by a whole number keeps 4.8332 from printing as 4.833200000000001.
  const double per = std::round(1.0 / step);
  return std::round(v * per) / per;
}

// Degrees from -180 to 180, with 0 along +x: from (0, 0) to (1, 1) is 45. Two equal points give 0.
double AngleOf(bs::Vec2 from, bs::Vec2 to) {
  return std::atan2(static_cast<double>(to.y) - from.y, static_cast<double>(to.x) - from.x) *
         180.0 / M_PI;
}

// A second down while one is held does not start a new shot, an up with nothing held is skipped,
// and a last down without an up gives no span. Down, move, up, down yields just {0, 2}.
std::vector<std::pair<size_t, size_t>> ShotSpans(const std::vector<bs::InputEvent>& events) {
  std::vector<std::pair<size_t, size_t>> spans;
  bool held = false;
  size_t first = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const bs::InputEvent& e = events[i];
    if (e.kind == bs::InputEvent::Kind::Down && !held) {
      held = true;
      first = i;
      // A tap is a down and an up at one time: the parser gives both.
    } else if (e.kind == bs::InputEvent::Kind::Up && held) {
      held = false;
      spans.push_back({first, i});
    }
  }
  return spans;
}

// A `shot` past the last span returns the events unchanged.
std::vector<bs::InputEvent> TurnShot(const std::vector<bs::InputEvent>& events, size_t shot,
                                     bs::Vec2 c, double degrees) {
  std::vector<bs::InputEvent> out = events;
  const auto spans = ShotSpans(events);
  if (shot >= spans.size()) return out;
  const double r = degrees * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
  for (size_t i = spans[shot].first; i <= spans[shot].second; ++i) {
    bs::InputEvent& e = out[i];
    // Screen positions are not in the same space as `c`, and an up from EventsForShots has no
    // position at all.
    if (!e.hasPosition || !e.worldPosition) continue;
    const double dx = e.position.x - c.x, dy = e.position.y - c.y;
    // A positive turn is counter-clockwise: (1, 0) turned by 90 becomes (0, 1).
    const double tx = dx * cs - dy * sn, ty = dx * sn + dy * cs;
    e.position = {static_cast<float>(c.x + tx), static_cast<float>(c.y + ty)};
    // A turn that lands on the HUD panel is pressed nearer along the same line.
    const double len = std::hypot(tx, ty);
    // Each step comes 0.25 nearer to `c`, so a point 5 away is tried at 5, 4.75, 4.5 and so on,
    // with its angle kept. The loop gives up at a distance of 1, even if the point is still on the
    // panel.
    for (double k = 1; InHudBay(e.position) && k * len > 1.0; k -= 0.25 / std::max(len, 1.0))
      e.position = {static_cast<float>(c.x + tx * k), static_cast<float>(c.y + ty * k)};
  }
  return out;
}

std::vector<bs::InputEvent> ShiftEvents(const std::vector<bs::InputEvent>& events, double s) {
  std::vector<bs::InputEvent> out = events;
  // Clamping can bring events together: shifted by -0.3, a press at 0.1 and its release at 0.2
  // both land on 0, still in list order.
  for (bs::InputEvent& e : out) e.t = std::max(0.0, e.t + s);
  return out;
}

// Nothing is sorted here, so the shots must come in time order.
std::vector<bs::InputEvent> EventsForShots(const std::vector<Shot>& shots) {
  std::vector<bs::InputEvent> out;
  for (const Shot& s : shots) {
    bs::InputEvent d;
    d.t = s.down;
    d.kind = bs::InputEvent::Kind::Down;
    d.hasPosition = d.worldPosition = true;
    d.position = s.aim;
    bs::InputEvent u;
    u.t = s.up;
    u.kind = bs::InputEvent::Kind::Up;
    out.push_back(d);
    out.push_back(u);
  }
  return out;
}

namespace {

Json EventJson(const bs::InputEvent& e) {
  Json j = {{"t", Round(e.t, 1e-4)}};
  switch (e.kind) {
    case bs::InputEvent::Kind::Down: j["type"] = "down"; break;
    case bs::InputEvent::Kind::Move: j["type"] = "move"; break;
    case bs::InputEvent::Kind::Up: j["type"] = "up"; break;
    default: break;
  }
  if (e.hasPosition)
    j[e.worldPosition ? "world" : "screen"] = {Round(e.position.x, 1e-4),
                                               Round(e.position.y, 1e-4)};
  return j;
}

// Two bare numbers in braces make a JSON array, [x, y].
Json Point(bs::Vec2 p) { return {Round(p.x, 1e-4), Round(p.y, 1e-4)}; }

}  // namespace

namespace {

// A record key of the wrong type is that file's fault, never the tool's: the reading throws
// nothing, and the message names the key.
bool WholeNumber(const Json& j, int lo, int hi, int* out) {
  if (!j.is_number_integer()) return false;
  // Unsigned values are compared as unsigned, so a huge one cannot wrap to a negative and pass.
  // They are not compared with `lo`, which must therefore be 0 or less.
  if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(hi)
                             : j.get<int64_t>() < lo || j.get<int64_t>() > hi)
    return false;
  *out = j.get<int>();
  return true;
}

// Every key is optional, but one that is present must have the right type, except in `shots`.
// `s->shots` must already be filled from the events. A failure can leave `s` half filled.
bool ReadRecord(const Json& doc, const std::string& path, Solution* s, std::string* error) {
  auto fail = [&](const char* key, const std::string& what) {
    if (error) *error = path + ": \"" + key + "\": " + what;
    return false;
  };
  if (auto j = doc.find("score"); j != doc.end() && !WholeNumber(*j, 0, INT32_MAX, &s->score))
    return fail("score", "expected a whole number of points, from 0");
  // Tells a recorded score of 0 from no score at all.
  s->hasScore = doc.contains("score");
  if (auto j = doc.find("medals"); j != doc.end() && !WholeNumber(*j, 0, 3, &s->medals))
    return fail("medals", "expected 0, 1, 2 or 3");
  if (auto j = doc.find("thresholds"); j != doc.end()) {
    if (!j->is_array()) return fail("thresholds", "expected an array of whole numbers");
    for (const Json& t : *j) {
      int v = 0;
      if (!WholeNumber(t, INT32_MIN, INT32_MAX, &v))
        return fail("thresholds", "expected an array of whole numbers");
      s->thresholds.push_back(v);
    }
  }
  if (auto j = doc.find("search"); j != doc.end()) {
    if (!j->is_object()) return fail("search", "expected an object");
    s->search = *j;
  }
  if (auto j = doc.find("level"); j != doc.end()) {
    if (!j->is_string()) return fail("level", "expected a scene file name");
    s->level = j->get<std::string>();
  }
  // The recorded windows, so a check can tell a stale record; a record of other shots is
  // stale as a whole, not an error.
  if (auto j = doc.find("shots"); j != doc.end() && j->is_array() && j->size() == s->shots.size())
    for (size_t i = 0; i < s->shots.size(); ++i) {
      const Json& shot = (*j)[i];
      // value() throws on anything but an object, hence the test first. A missing window becomes
      // null and leaves hasWindow false for that shot alone.
      const Json w = shot.is_object() ? shot.value("window", Json()) : Json();
      if (w.is_array() && w.size() == 2 && w[0].is_number() && w[1].is_number()) {
        s->shots[i].windowLo = w[0].get<double>();
        s->shots[i].windowHi = w[1].get<double>();
        s->shots[i].hasWindow = true;
      }
    }
  return true;
}

}  // namespace

// `*out` is written only on success, so a failed load leaves the caller's solution as it was.
bool LoadSolution(const std::string& path, Solution* out, std::string* error) {
  std::string text;
  if (!bs::ReadNamedFile(path, &text, error)) return false;
  Solution s;
  if (!bs::ParseInputScript(text, path, &s.events, error)) return false;
  for (const bs::InputEvent& e : s.events)
    if (e.kind != bs::InputEvent::Kind::Down && e.kind != bs::InputEvent::Kind::Move &&
        e.kind != bs::InputEvent::Kind::Up) {
      if (error) *error = path + ": a solution holds only down, move, up and tap events";
      return false;
    }
  // The aim is where the press began; later moves do not change it. The fields `from`, `angle`,
  // `banks`, `kills` and `zone` keep their defaults, as the record is not read for them.
  for (const auto& [first, last] : ShotSpans(s.events)) {
    Shot shot;
    shot.down = s.events[first].t;
    shot.up = s.events[last].t;
    shot.aim = s.events[first].position;
    s.shots.push_back(shot);
  }
  // The script parsed, so the text is a JSON object.
  Json doc;
  std::string why;
  if (!bs::ParseJsonText(text, &doc, &why) || !ReadRecord(doc, path, &s, error)) return false;
  *out = std::move(s);
  return true;
}

std::string SolutionText(const Solution& s) {
  // Written by hand so every event stays on one line: a diff shows which shot changed.
  std::ostringstream o;
  o << "{\n";
  if (!s.level.empty()) o << "  \"level\": " << Json(s.level).dump() << ",\n";
  o << "  \"events\": [\n";
  for (size_t i = 0; i < s.events.size(); ++i)
    o << "    " << EventJson(s.events[i]).dump() << (i + 1 < s.events.size() ? ",\n" : "\n");
  o << "  ],\n";
  // Written whatever hasScore says, so a saved file loads with hasScore true.
  o << "  \"score\": " << s.score << ",\n";
  o << "  \"medals\": " << s.medals << ",\n";
  o << "  \"thresholds\": " << Json(s.thresholds).dump() << ",\n";
  o << "  \"shots\": [\n";
  for (size_t i = 0; i < s.shots.size(); ++i) {
    const Shot& sh = s.shots[i];
    // The window holds angles, not offsets from `angle`: Solve stores 45 with offsets -1 and 2 as
    // 44 to 47. They are not wrapped, so a window near 180 may run past it.
    Json j = {{"down", Round(sh.down, 1e-4)},
              {"up", Round(sh.up, 1e-4)},
              {"from", Point(sh.from)},
              {"aim", Point(sh.aim)},
              {"angle", Round(sh.angle, 1e-3)},
              {"window", {Round(sh.windowLo, 1e-3), Round(sh.windowHi, 1e-3)}},
              {"banks", sh.banks},
              {"kills", sh.kills},
              {"zone", sh.zone.empty() ? Json(nullptr) : Json(sh.zone)}};
    o << "    " << j.dump() << (i + 1 < s.shots.size() ? ",\n" : "\n");
  }
  o << "  ],\n";
  o << "  \"search\": " << s.search.dump() << "\n";
  o << "}\n";
  return o.str();
}

bool SaveSolution(const std::string& path, const Solution& s, std::string* error) {
  return bs::WriteOutputFile(path, SolutionText(s), error);
}

}  // namespace lt
