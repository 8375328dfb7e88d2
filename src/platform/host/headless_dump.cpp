/*
 * Builds the JSON picture of a headless run. DumpHost walks the world's objects, reads each
 * component through its type's field getters, then adds the clock, preferences, log, SDK and
 * saving state around them. Object numbers are tidied in one pass over the finished tree, while
 * the time and the preference floats are shortened one by one as they are added.
 */
#include "platform/host/headless_dump.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/host/headless_host.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/services/log.h"
#include "platform/storage/additions_store.h"
#include "platform/storage/pref_store.h"

namespace bs {
namespace {

// Tries 6 to 9 significant digits and stops at the first text that reads back as the same float.
// One third fails as 0.333333 and 0.3333333 and passes as 0.33333334. Nine digits are enough for
// every finite float, so the last text is right too.
double ShortestFloat(double d) {
  const float f = static_cast<float>(d);
  char buf[32];
  for (int precision = 6; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  return std::strtod(buf, nullptr);
}

Json Vec(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

Json DumpObject(const Object& o, const Registry& registry) {
  Json comps = Json::array();
  for (const auto& c : o.components()) {
    Json fields = Json::object();
    // A field without a getter is left out, not written as null.
    for (const FieldInfo& f : c->type().fields)
      if (f.get) fields[f.name] = f.get(*c);
    comps.push_back({{"type", c->type().name}, {"enabled", static_cast<bool>(c->enabled)}, {"fields", fields}});
  }
  return {{"path", o.Path()},
          {"name", o.name},
          {"tag", o.tag},
          {"layer", o.layer},
          {"active", o.activeSelf()},
          {"activeInHierarchy", o.activeInHierarchy()},
          {"position", Vec(o.Position())},
          {"rotation", o.Rotation().ZDegrees()},
          {"components", comps}};
}

Json DumpSaving(const HeadlessHost& host) {
  const SaveNotice& n = host.saveNotice();
  // Text() keeps the last words after a notice has gone, so Visible() decides between them and
  // null.
  return {{"problem", n.Problem().empty() ? Json(nullptr) : Json(n.Problem().detail)},
          {"notice", n.Visible() ? Json(n.Text()) : Json(nullptr)},
          {"noticesShown", n.Shown()}};
}

}  // namespace

void TidyFloats(Json& j) {
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // Doubles beyond the largest float have no defined conversion to float, so they stay as they
    // are; infinity and NaN fail this test too.
    if (std::abs(d) <= 3.4028234663852886e38) j = ShortestFloat(d);
  } else if (j.is_structured()) {
    for (auto& child : j) TidyFloats(child);
  }
}

Json DumpHost(HeadlessHost& host) {
  World& w = host.world();
  Json objects = Json::array();
  // Inactive objects are kept, with their flags telling so; destroyed ones still in the list are
  // skipped.
  for (const Object* o : w.objects())
    if (!o->destroyed()) objects.push_back(DumpObject(*o, host.registry()));
  TidyFloats(objects);

  Json ints = Json::object(), floats = Json::object();
  for (const auto& [key, v] : host.prefs().Entries()) {
    if (v.isFloat)
      floats[key] = ShortestFloat(v.f);
    else
      ints[key] = v.i;
  }
  Json log = Json::array();
  for (const LogLine& l : host.log().Lines())
    log.push_back({{"level", l.level == LogLevel::Error ? "error" : "info"}, {"text", l.text}});

  Json scene = {{"index", w.ActiveScene().buildIndex}, {"name", w.ActiveScene().name}};
  // The clock is a double, and narrowing it makes a reading of 0.30000000000000004 print as 0.3.
  Json dump = {{"scene", scene},
          {"time", ShortestFloat(w.NowPrecise())},
          {"frames", w.FrameCount()},
          {"steps", w.StepCount()},
          {"seed", host.options().seed},
          {"quitRequested", host.QuitRequested()},
          {"objects", objects},
          {"prefs", {{"ints", ints}, {"floats", floats}}},
          {"log", log},
          {"sdks", FindSdks(w) ? FindSdks(w)->Describe() : Json(nullptr)},
          {"saving", DumpSaving(host)},
          {"scriptProblems", host.scriptProblems()}};
  // Only when the additions hold something, so a game that never used them dumps as before.
  if (!host.additions().Entries().empty()) {
    Json ints = Json::object(), strings = Json::object();
    for (const auto& [key, v] : host.additions().Entries()) {
      if (v.isString)
        strings[key] = v.s;
      else
        ints[key] = v.i;
    }
    dump["additions"] = {{"ints", ints}, {"strings", strings}};
  }
  return dump;
}

}  // namespace bs
