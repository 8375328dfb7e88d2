#include "leveltools/solution.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace lt {

double Round(double v, double step) {
  // Dividing by a whole number keeps 4.8332 from printing as 4.833200000000001.
  const double per = std::round(1.0 / step);
  return std::round(v * per) / per;
}

double AngleOf(bs::Vec2 from, bs::Vec2 to) {
  return std::atan2(static_cast<double>(to.y) - from.y, static_cast<double>(to.x) - from.x) *
         180.0 / M_PI;
}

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

std::vector<bs::InputEvent> TurnShot(const std::vector<bs::InputEvent>& events, size_t shot,
                                     bs::Vec2 c, double degrees) {
  std::vector<bs::InputEvent> out = events;
  const auto spans = ShotSpans(events);
  if (shot >= spans.size()) return out;
  const double r = degrees * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
  for (size_t i = spans[shot].first; i <= spans[shot].second; ++i) {
    bs::InputEvent& e = out[i];
    if (!e.hasPosition || !e.worldPosition) continue;
    const double dx = e.position.x - c.x, dy = e.position.y - c.y;
    e.position = {static_cast<float>(c.x + dx * cs - dy * sn),
                  static_cast<float>(c.y + dx * sn + dy * cs)};
  }
  return out;
}

std::vector<bs::InputEvent> ShiftEvents(const std::vector<bs::InputEvent>& events, double s) {
  std::vector<bs::InputEvent> out = events;
  for (bs::InputEvent& e : out) e.t = std::max(0.0, e.t + s);
  return out;
}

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

Json Point(bs::Vec2 p) { return {Round(p.x, 1e-4), Round(p.y, 1e-4)}; }

}  // namespace

bool LoadSolution(const std::string& path, Solution* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot read the solution";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  Solution s;
  if (!bs::ParseInputScript(ss.str(), path, &s.events, error)) return false;
  for (const bs::InputEvent& e : s.events)
    if (e.kind != bs::InputEvent::Kind::Down && e.kind != bs::InputEvent::Kind::Move &&
        e.kind != bs::InputEvent::Kind::Up) {
      if (error) *error = path + ": a solution holds only down, move, up and tap events";
      return false;
    }
  const Json doc = Json::parse(ss.str(), nullptr, false);
  for (const auto& [first, last] : ShotSpans(s.events)) {
    Shot shot;
    shot.down = s.events[first].t;
    shot.up = s.events[last].t;
    shot.aim = s.events[first].position;
    s.shots.push_back(shot);
  }
  if (doc.is_object()) {
    s.score = doc.value("score", 0);
    s.hasScore = doc.contains("score");
    s.medals = doc.value("medals", 0);
    if (doc.contains("thresholds") && doc["thresholds"].is_array())
      for (const Json& t : doc["thresholds"])
        if (t.is_number_integer()) s.thresholds.push_back(t.get<int>());
    if (doc.contains("search") && doc["search"].is_object()) s.search = doc["search"];
    if (doc.contains("level") && doc["level"].is_string()) s.level = doc["level"];
    // The recorded windows, so a check can tell a stale record.
    if (doc.contains("shots") && doc["shots"].is_array() && doc["shots"].size() == s.shots.size())
      for (size_t i = 0; i < s.shots.size(); ++i) {
        const Json& w = doc["shots"][i].is_object() ? doc["shots"][i].value("window", Json()) : Json();
        if (w.is_array() && w.size() == 2 && w[0].is_number() && w[1].is_number()) {
          s.shots[i].windowLo = w[0].get<double>();
          s.shots[i].windowHi = w[1].get<double>();
          s.shots[i].hasWindow = true;
        }
      }
  }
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
  o << "  \"score\": " << s.score << ",\n";
  o << "  \"medals\": " << s.medals << ",\n";
  o << "  \"thresholds\": " << Json(s.thresholds).dump() << ",\n";
  o << "  \"shots\": [\n";
  for (size_t i = 0; i < s.shots.size(); ++i) {
    const Shot& sh = s.shots[i];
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
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << SolutionText(s);
  out.close();
  if (!out) {
    if (error) *error = path + ": cannot write the solution";
    return false;
  }
  return true;
}

}  // namespace lt
