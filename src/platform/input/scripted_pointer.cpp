/*
 * Turns a JSON input script into a list of events in time order and replays it as a pointer.
 * Parsing checks the whole script before it hands anything out, so a caller gets either every
 * event or one error naming the entry at fault. ScriptedPointer then splits the list into pointer
 * events and other actions, each queue with its own index that only moves forward. Poll folds the
 * due pointer events into the shared PointerRecord, and TakeDueActions returns the rest. Both stop
 * at the first event not yet due, so they need a sorted list and times that do not go backwards.
 */
#include "platform/input/scripted_pointer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/services/json_text.h"

namespace bs {
namespace {

using Json = nlohmann::json;

// Frame times are sums of float steps; an event at 0.5 s belongs to the frame that ends
// "at" 0.5 s even when the sum lands a hair below it.
constexpr double kTimeSlack = 1e-6;

// Returns false so that a failed check can set the message and leave in one statement; a null
// error is allowed.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool ReadPoint(const Json& j, Vec2* out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  double x = j[0].get<double>(), y = j[1].get<double>();
  // Checked as doubles, before the narrowing to float, so a huge number never reaches the casts.
  if (std::abs(x) > 1e9 || std::abs(y) > 1e9) return false;
  *out = {static_cast<float>(x), static_cast<float>(y)};
  return true;
}

// Decides both which keys the parser accepts for an event and which queue the constructor puts it
// in.
bool IsPointer(InputEvent::Kind k) {
  return k == InputEvent::Kind::Down || k == InputEvent::Kind::Move || k == InputEvent::Kind::Up;
}

}  // namespace

// *out is replaced only on success; after a failure it still holds what the caller had.
bool ParseInputScript(const std::string& text, const std::string& shownAs,
                      std::vector<InputEvent>* out, std::string* error) {
  Json doc;
  std::string why;
  if (!ParseJsonText(text, &doc, &why)) return Fail(error, shownAs + ": broken JSON: " + why);
  auto list = doc.is_object() ? doc.find("events") : doc.end();
  if (!doc.is_object() || list == doc.end() || !list->is_array())
    return Fail(error, shownAs + ": expected {\"events\": [...]}");
  // Other top-level keys are records for people and tools (a stored solution's score and
  // aim windows, say): the sim plays only the events.
  std::vector<InputEvent> events;
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& e = (*list)[i];
    const std::string at = shownAs + ": event [" + std::to_string(i) + "]: ";
    if (!e.is_object()) return Fail(error, at + "expected {\"t\": seconds, \"type\": ...}");
    auto t = e.find("t"), type = e.find("type");
    // The type test comes before get, which throws on a value that is not a number.
    if (t == e.end() || !t->is_number() || t->get<double>() < 0 || t->get<double>() > 1e7)
      return Fail(error, at + "\"t\": expected a time in seconds, from 0");
    if (type == e.end() || !type->is_string())
      return Fail(error,
                  at + "\"type\": expected down, move, up, tap, click, slider, advert, consent or back");
    const std::string kind = type->get<std::string>();
    InputEvent ev;
    ev.t = t->get<double>();
    using K = InputEvent::Kind;
    static const std::pair<const char*, K> kKinds[] = {{"down", K::Down},   {"move", K::Move},
                                                       {"up", K::Up},       {"tap", K::Down},
                                                       {"click", K::Click}, {"slider", K::Slider},
                                                       {"advert", K::Advert},
                                                       {"consent", K::Consent},
                                                       {"back", K::Back}};
    const auto* found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                     [&](const auto& k) { return kind == k.first; });
    if (found == std::end(kKinds))
      return Fail(error, at + "\"type\": unknown type \"" + kind + "\"");
    ev.kind = found->second;
    // The table has already made a tap a Down, so the word is remembered here for adding the Up
    // later.
    const bool tap = kind == "tap";

    auto world = e.find("world"), screen = e.find("screen"), path = e.find("path"),
         value = e.find("value"), action = e.find("action");
    // An unknown key is an error, so a misspelt one cannot be silently ignored.
    for (auto& [key, v] : e.items())
      if (key != "t" && key != "type" && key != "world" && key != "screen" && key != "path" &&
          key != "value" && key != "action" && key != "comment")
        return Fail(error, at + "unknown key \"" + key + "\"");
    const bool overlay = ev.kind == InputEvent::Kind::Advert || ev.kind == InputEvent::Kind::Consent;
    if (ev.kind == InputEvent::Kind::Back) {
      // "t" and "type" are known to be present by now, so a size above 2, or 3 with a comment,
      // means an extra key.
      if (e.size() > 2 + (e.contains("comment") ? 1 : 0))
        return Fail(error, at + "a back event takes only \"t\"");
    } else if (overlay) {
      if (action == e.end() || !action->is_string() || action->get<std::string>().empty())
        return Fail(error, at + "\"action\": expected what to tap on the " + kind);
      if (world != e.end() || screen != e.end() || path != e.end() || value != e.end())
        return Fail(error, at + "a " + kind + " event takes only \"action\"");
      ev.action = action->get<std::string>();
    } else if (action != e.end()) {
      return Fail(error, at + "\"action\" belongs to advert and consent");
    } else if (IsPointer(ev.kind)) {
      if (world != e.end() && screen != e.end())
        return Fail(error, at + "give \"world\" or \"screen\", not both");
      // Move and up may leave the point out, and the pointer then stays where it was; down and tap
      // must give one.
      if (world != e.end() || screen != e.end()) {
        if (!ReadPoint(world != e.end() ? *world : *screen, &ev.position))
          return Fail(error, at + "expected a point [x, y]");
        ev.hasPosition = true;
        // The point is stored unconverted, since worldToScreen is applied only when Poll reaches
        // the event.
        ev.worldPosition = world != e.end();
      } else if (ev.kind == InputEvent::Kind::Down) {
        return Fail(error, at + "a " + kind + " needs \"world\" or \"screen\"");
      }
      if (path != e.end() || value != e.end())
        return Fail(error, at + "\"path\" and \"value\" belong to click and slider");
    } else {
      if (path == e.end() || !path->is_string() || path->get<std::string>().empty())
        return Fail(error, at + "\"path\": expected the object path of the widget");
      ev.path = path->get<std::string>();
      if (ev.kind == InputEvent::Kind::Slider) {
        if (value == e.end() || !value->is_number() || std::abs(value->get<double>()) > FLT_MAX)
          return Fail(error, at + "\"value\": expected a number");
        ev.value = value->get<float>();
      } else if (value != e.end()) {
        return Fail(error, at + "\"value\" belongs to slider");
      }
      if (world != e.end() || screen != e.end())
        return Fail(error, at + "a " + kind + " names its widget by \"path\", not a point");
    }
    events.push_back(ev);
    // A tap at 0.5 s becomes a Down and an Up, both at 0.5 with the same point. One Poll takes
    // both, so that frame reads pressed and released but not held.
    if (tap) {
      ev.kind = InputEvent::Kind::Up;
      events.push_back(ev);
    }
  }
  // Entries may be written in any order. The sort must be stable: if a tap's Up came before its
  // Down, the Up would do nothing and the pointer would stay held.
  std::stable_sort(events.begin(), events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
  *out = std::move(events);
  return true;
}

bool LoadInputScript(const std::string& path, std::vector<InputEvent>* out, std::string* error) {
  std::string text;
  if (!ReadNamedFile(path, &text, error)) return false;
  return ParseInputScript(text, path, out, error);
}

ScriptedPointer::ScriptedPointer(std::vector<InputEvent> events) {
  // Each queue keeps the list's order, so both are sorted if the input was; nothing is sorted
  // here.
  for (auto& e : events) (IsPointer(e.kind) ? events_ : actions_).push_back(std::move(e));
}

PointerState ScriptedPointer::Poll(double time) {
  record_.BeginFrame();
  // A long frame takes every event it covers: with a Down at 0.1 and an Up at 0.2, Poll(0.25)
  // reports both edges and ends not held.
  for (; next_ < events_.size() && events_[next_].t <= time + kTimeSlack; ++next_) {
    const InputEvent& e = events_[next_];
    // The move comes first because the Down below presses at the record's current position.
    if (e.hasPosition)
      record_.Move(e.worldPosition && worldToScreen ? worldToScreen(e.position) : e.position);
    if (e.kind == InputEvent::Kind::Down) record_.Down(record_.state().screenPosition);
    if (e.kind == InputEvent::Kind::Up) record_.Up();
  }
  return record_.state();
}

// Hands out each action once, by an index separate from Poll's, so neither call uses up the
// other's events.
std::vector<InputEvent> ScriptedPointer::TakeDueActions(double time) {
  std::vector<InputEvent> due;
  for (; nextAction_ < actions_.size() && actions_[nextAction_].t <= time + kTimeSlack;
       ++nextAction_)
    due.push_back(actions_[nextAction_]);
  return due;
}

}  // namespace bs
