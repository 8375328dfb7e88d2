// Reading animation controllers from content files; the format is docs/animation-format.md.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/render/animator.h"
#include "platform/services/json_text.h"

namespace bs {

namespace {

using Json = nlohmann::json;

// Carries the place being read and the caller's error slot through the parsers, so a nested reader
// can report a fault without knowing the file. The error pointer is borrowed and may be null; a
// failure then still comes back as false, without a text.
struct Ctx {
  std::string where;  // file, then state, then key
  std::string* error;
  // Returns false so that a parser can report a fault and stop in one return statement.
  bool Fail(const std::string& what) const {
    if (error) *error = where + ": " + what;
    return false;
  }
  // Returns an extended copy and leaves this one as it was, so sibling entries start from the same
  // prefix. From hero.json, adding state "run" and then curves[0] makes a fault read: hero.json,
  // state "run", curves[0]: and the reason.
  Ctx In(const std::string& more) const { return {where + ", " + more, error}; }
};

// Refuses a misspelt key that would otherwise be ignored and leave its setting at the default.
// Callers check is_object first, because it.key() throws on an array's iterator.
bool OnlyKeys(const Json& j, std::initializer_list<const char*> keys, const Ctx& c) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
      return c.Fail("unknown key \"" + it.key() + "\"");
  }
  return true;
}

// Writes *out before the range check, so after a failure it may hold the bad value. The callers
// here pass the failure on and their half-filled objects are dropped.
bool ReadNumber(const Json& j, const char* key, float* out, const Ctx& c) {
  if (!j.is_number()) return c.Fail(std::string("\"") + key + "\" must be a number");
  *out = j.get<float>();
  // The JSON library holds fractions as doubles, so 1e39 is a valid number there but becomes
  // infinity as a float.
  if (!std::isfinite(*out)) return c.Fail(std::string("\"") + key + "\" is out of range");
  return true;
}

// Needs the clip's final length, so ParseClip must settle that before it reads frames, curves or
// events. Both ends count: with a length of 0.5, the times 0 and 0.5 pass and 0.6 fails.
bool ReadTime(const Json& obj, float length, float* out, const Ctx& c) {
  if (!obj.contains("time")) return c.Fail("missing \"time\"");
  if (!ReadNumber(obj["time"], "time", out, c)) return false;
  if (*out < 0.f || *out > length)
    return c.Fail("\"time\" " + obj["time"].dump() + " lies outside the clip (0 to " +
                  Json(length).dump() + ")");
  return true;
}

// Matches the exact spelling, case included, and leaves *p untouched for an unknown name. A new
// property needs a row here and its name in the error text in ParseClip.
bool ParseProperty(const std::string& s, AnimProperty* p) {
  static const std::pair<const char*, AnimProperty> names[] = {
      {"localPosition", AnimProperty::LocalPosition},
      {"localScale", AnimProperty::LocalScale},
      {"color", AnimProperty::Color},
      {"alpha", AnimProperty::Alpha},
      {"active", AnimProperty::Active},
      {"enabled", AnimProperty::Enabled}};
  for (const auto& [n, v] : names)
    if (s == n) return *p = v, true;
  return false;
}

// The accepted shape depends on the curve's property, so that must be parsed before the keys.
// One-component curves take a boolean or a number, localScale also takes a single number for its
// three axes, and the rest take arrays.
bool ReadKeyValue(const Json& v, const AnimCurve& curve, AnimKey* key, const Ctx& c) {
  const int n = curve.Components();
  if (n == 1) {
    // Booleans become 1 or 0, so on/off values share the float storage of the numeric ones. The
    // comma expression stores the value and then returns true.
    if (v.is_boolean()) return key->value[0] = v.get<bool>() ? 1.f : 0.f, true;
    return ReadNumber(v, "value", &key->value[0], c);
  }
  if (curve.property == AnimProperty::LocalScale && v.is_number()) {
    key->value[0] = key->value[1] = key->value[2] = v.get<float>();
    return true;
  }
  const bool colour = curve.property == AnimProperty::Color;
  if (!v.is_array() || !(v.size() == static_cast<size_t>(n) || (colour && v.size() == 3)))
    return c.Fail(colour ? "\"value\" must be [r, g, b] or [r, g, b, a]"
                         : "\"value\" must be [x, y, z]");
  // Set before the loop so that a fourth element can overwrite it: [1, 0, 0] ends as (1, 0, 0, 1),
  // while [1, 0, 0, 0.5] keeps its 0.5.
  key->value[3] = 1.f;
  for (size_t i = 0; i < v.size(); ++i)
    if (!ReadNumber(v[i], "value", &key->value[i], c)) return false;
  return true;
}

// Fills st in place and may leave it half filled on failure, when the caller drops it. Keys left
// out of the JSON keep the defaults of AnimState and AnimClip. Frames, curve keys and events may
// stand in any order in the file, since they are sorted by time here.
bool ParseClip(const Json& js, const Registry& registry, AnimState* st, const Ctx& c) {
  AnimClip& clip = st->clip;
  if (js.contains("length") && !ReadNumber(js["length"], "length", &clip.length, c)) return false;
  // Tested even when the key is absent, so the default has to pass as well.
  if (clip.length <= 0.f) return c.Fail("\"length\" must be above 0");
  if (js.contains("loop")) {
    if (!js["loop"].is_boolean()) return c.Fail("\"loop\" must be true or false");
    clip.loop = js["loop"].get<bool>();
  }
  if (js.contains("speed") && !ReadNumber(js["speed"], "speed", &st->speed, c)) return false;
  // Zero is accepted here, unlike for the length.
  if (st->speed < 0.f) return c.Fail("\"speed\" must not be negative");

  if (js.contains("frames")) {
    const Json& fr = js["frames"];
    if (!fr.is_array()) return c.Fail("\"frames\" must be an array");
    for (size_t i = 0; i < fr.size(); ++i) {
      Ctx ci = c.In("frames[" + std::to_string(i) + "]");
      if (!fr[i].is_object()) return ci.Fail("must be {\"time\", \"sprite\"}");
      if (!OnlyKeys(fr[i], {"time", "sprite"}, ci)) return false;
      AnimFrame f;
      if (!ReadTime(fr[i], clip.length, &f.time, ci)) return false;
      if (!fr[i].contains("sprite") || !fr[i]["sprite"].is_string())
        return ci.Fail("\"sprite\" must be a sprite name");
      f.sprite = fr[i]["sprite"].get<std::string>();
      clip.frames.push_back(f);
    }
    // Stable, so frames with equal times keep their file order: a at 0.2, b at 0 and c at 0.2 end
    // as b, a, c.
    std::stable_sort(clip.frames.begin(), clip.frames.end(),
                     [](const AnimFrame& a, const AnimFrame& b) { return a.time < b.time; });
  }

  if (js.contains("curves")) {
    const Json& cv = js["curves"];
    if (!cv.is_array()) return c.Fail("\"curves\" must be an array");
    for (size_t i = 0; i < cv.size(); ++i) {
      Ctx ci = c.In("curves[" + std::to_string(i) + "]");
      const Json& jc = cv[i];
      if (!jc.is_object()) return ci.Fail("must be {\"property\", \"keys\"}");
      if (!OnlyKeys(jc, {"property", "path", "keys"}, ci)) return false;
      AnimCurve curve;
      // The tests run left to right, so the string is fetched only once it is known to be one. On
      // another type get would throw, and nothing in this parser catches that.
      if (!jc.contains("property") || !jc["property"].is_string() ||
          !ParseProperty(jc["property"].get<std::string>(), &curve.property))
        return ci.Fail(
            "\"property\" must be one of localPosition, localScale, color, alpha, active, "
            "enabled");
      if (jc.contains("path")) {
        if (!jc["path"].is_string()) return ci.Fail("\"path\" must be a child path");
        curve.path = jc["path"].get<std::string>();
      }
      // A curve that reaches the clip therefore has at least one key.
      if (!jc.contains("keys") || !jc["keys"].is_array() || jc["keys"].empty())
        return ci.Fail("\"keys\" must be a non-empty array");
      const Json& keys = jc["keys"];
      for (size_t k = 0; k < keys.size(); ++k) {
        Ctx ck = ci.In("keys[" + std::to_string(k) + "]");
        if (!keys[k].is_object()) return ck.Fail("must be {\"time\", \"value\"}");
        if (!OnlyKeys(keys[k], {"time", "value"}, ck)) return false;
        AnimKey key;
        if (!ReadTime(keys[k], clip.length, &key.time, ck)) return false;
        if (!keys[k].contains("value")) return ck.Fail("missing \"value\"");
        if (!ReadKeyValue(keys[k]["value"], curve, &key, ck)) return false;
        curve.keys.push_back(key);
      }
      std::stable_sort(curve.keys.begin(), curve.keys.end(),
                       [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
      clip.curves.push_back(std::move(curve));
    }
  }

  if (js.contains("events")) {
    const Json& ev = js["events"];
    if (!ev.is_array()) return c.Fail("\"events\" must be an array");
    for (size_t i = 0; i < ev.size(); ++i) {
      Ctx ci = c.In("events[" + std::to_string(i) + "]");
      if (!ev[i].is_object()) return ci.Fail("must be {\"time\", \"call\"}");
      if (!OnlyKeys(ev[i], {"time", "call"}, ci)) return false;
      AnimEvent e;
      if (!ReadTime(ev[i], clip.length, &e.time, ci)) return false;
      if (!ev[i].contains("call") || !ev[i]["call"].is_string())
        return ci.Fail("\"call\" must be an operation name");
      e.operation = ev[i]["call"].get<std::string>();
      bool known = false;
      // Which object will play the clip is not known yet, so an operation passes if some
      // registered type has it. ValidateAnimators makes the stricter check against the components
      // of a real object.
      for (const auto& t : registry.types()) known = known || t->FindOperation(e.operation) >= 0;
      if (!known) return ci.Fail("unknown operation \"" + e.operation + "\"");
      clip.events.push_back(e);
    }
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  }
  return true;
}

// Turns state and parameter names into indexes into ac, so ac must already hold its states and
// parameters. Reordering those lists afterwards would make the stored indexes point at other
// entries.
bool ParseTransition(const Json& jt, const AnimatorController& ac, AnimTransition* t,
                     const Ctx& c) {
  if (!jt.is_object()) return c.Fail("must be {\"from\", \"to\", ...}");
  if (!OnlyKeys(jt, {"from", "to", "when", "exitTime", "canTransitionToSelf"}, c)) return false;
  if (!jt.contains("from") || !jt["from"].is_string())
    return c.Fail("\"from\" must be a state name or \"any\"");
  const std::string from = jt["from"].get<std::string>();
  // Compared before the state lookup, so as a source this word means the wildcard even if a state
  // bears the name.
  if (from == "any") {
    t->from = AnimTransition::kAnyState;
  } else if ((t->from = ac.FindState(from)) < 0) {
    return c.Fail("\"from\": no state \"" + from + "\"");
  }
  if (!jt.contains("to") || !jt["to"].is_string()) return c.Fail("\"to\" must be a state name");
  const std::string to = jt["to"].get<std::string>();
  // There is no wildcard on this side: "any" is looked up like an ordinary state name.
  if ((t->to = ac.FindState(to)) < 0) return c.Fail("\"to\": no state \"" + to + "\"");
  if (jt.contains("when")) {
    const Json& w = jt["when"];
    if (!w.is_object()) return c.Fail("\"when\" must map parameters to true or false");
    for (auto it = w.begin(); it != w.end(); ++it) {
      AnimCondition cond;
      cond.parameter = ac.FindParameter(it.key());
      if (cond.parameter < 0) return c.Fail("\"when\": no parameter \"" + it.key() + "\"");
      if (!it.value().is_boolean())
        return c.Fail("\"when\": \"" + it.key() + "\" must be true or false");
      const bool want = it.value().get<bool>();
      // A negative index has already returned above, so the cast keeps the value. For a bool
      // parameter, true gives IsTrue and false gives IsFalse.
      if (ac.parameters[static_cast<size_t>(cond.parameter)].kind == AnimParameter::Kind::Trigger) {
        // A trigger maps to a single condition kind here, so false is refused rather than silently
        // read as true.
        if (!want) return c.Fail("\"when\": trigger \"" + it.key() + "\" can only be true");
        cond.kind = AnimCondition::Kind::Trigger;
      } else {
        cond.kind = want ? AnimCondition::Kind::IsTrue : AnimCondition::Kind::IsFalse;
      }
      t->conditions.push_back(cond);
    }
  }
  if (jt.contains("exitTime")) {
    if (t->from == AnimTransition::kAnyState)
      return c.Fail("\"exitTime\" needs a source state, not \"any\"");
    if (!ReadNumber(jt["exitTime"], "exitTime", &t->exitTime, c)) return false;
    if (t->exitTime < 0.f) return c.Fail("\"exitTime\" must not be negative");
    // A separate flag is needed because 0 is a legal exitTime and so cannot stand for an absent
    // one.
    t->hasExitTime = true;
  }
  if (jt.contains("canTransitionToSelf")) {
    if (!jt["canTransitionToSelf"].is_boolean())
      return c.Fail("\"canTransitionToSelf\" must be true or false");
    t->canTransitionToSelf = jt["canTransitionToSelf"].get<bool>();
  }
  // Without either it would be taken every frame.
  if (t->conditions.empty() && !t->hasExitTime)
    return c.Fail("needs a \"when\" condition or an \"exitTime\"");
  return true;
}

}  // namespace

// Builds a local controller and moves it to *out at the end, so a failure leaves *out unchanged.
// The order of the sections matters: parameters and states must be read before defaultState and
// transitions, which look them up by name.
bool ParseAnimatorController(const Json& j, const std::string& name, const std::string& where,
                             const Registry& registry, AnimatorController* out,
                             std::string* error) {
  Ctx c{where, error};
  if (!j.is_object()) return c.Fail("a controller must be a JSON object");
  if (!OnlyKeys(j, {"parameters", "defaultState", "states", "transitions"}, c)) return false;
  AnimatorController ac;
  ac.name = name;

  if (j.contains("parameters")) {
    const Json& ps = j["parameters"];
    if (!ps.is_object()) return c.Fail("\"parameters\" must map names to \"bool\" or \"trigger\"");
    // The JSON library keeps object keys sorted, so parameter indexes follow the names and not the
    // file: "run" followed by "attack" gives attack index 0 and run index 1.
    for (auto it = ps.begin(); it != ps.end(); ++it) {
      AnimParameter p;
      p.name = it.key();
      const std::string kind = it.value().is_string() ? it.value().get<std::string>() : "";
      // A "bool" enters neither branch and leaves p.kind as constructed, so the default kind in
      // AnimParameter must stay the boolean one.
      if (kind == "trigger") {
        p.kind = AnimParameter::Kind::Trigger;
      } else if (kind != "bool") {
        return c.Fail("parameter \"" + p.name + "\" must be \"bool\" or \"trigger\"");
      }
      ac.parameters.push_back(p);
    }
  }

  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
    return c.Fail("\"states\" must be a non-empty array");
  const Json& states = j["states"];
  for (size_t i = 0; i < states.size(); ++i) {
    const Json& js = states[i];
    // Faults are placed by index until the state's name is known; from then on cs places them by
    // name.
    Ctx ci = c.In("states[" + std::to_string(i) + "]");
    if (!js.is_object()) return ci.Fail("must be an object with a \"name\"");
    if (!js.contains("name") || !js["name"].is_string() || js["name"].get<std::string>().empty())
      return ci.Fail("missing \"name\"");
    AnimState st;
    st.name = js["name"].get<std::string>();
    Ctx cs = c.In("state \"" + st.name + "\"");
    // Compares with the states read so far; st itself is added after it has parsed. Names must be
    // unique because transitions and defaultState find states by name.
    if (ac.FindState(st.name) >= 0) return cs.Fail("a second state of that name");
    if (!OnlyKeys(js, {"name", "length", "loop", "speed", "frames", "curves", "events"}, cs))
      return false;
    if (!ParseClip(js, registry, &st, cs)) return false;
    ac.states.push_back(std::move(st));
  }

  // Without this key, ac.defaultState keeps the value it was constructed with.
  if (j.contains("defaultState")) {
    if (!j["defaultState"].is_string()) return c.Fail("\"defaultState\" must be a state name");
    ac.defaultState = ac.FindState(j["defaultState"].get<std::string>());
    if (ac.defaultState < 0)
      return c.Fail("\"defaultState\": no state \"" + j["defaultState"].get<std::string>() + "\"");
  }

  if (j.contains("transitions")) {
    const Json& ts = j["transitions"];
    if (!ts.is_array()) return c.Fail("\"transitions\" must be an array");
    for (size_t i = 0; i < ts.size(); ++i) {
      AnimTransition t;
      if (!ParseTransition(ts[i], ac, &t, c.In("transitions[" + std::to_string(i) + "]")))
        return false;
      ac.transitions.push_back(std::move(t));
    }
  }
  *out = std::move(ac);
  return true;
}

// Reads the .json files directly inside dir, not those in subfolders, and files each under its
// stem, so player.json becomes the controller "player". A folder without such files succeeds and
// adds nothing.
bool LoadAnimatorControllers(const std::string& dir, const Registry& registry, Assets& assets,
                             std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error_code overloads report trouble through ec instead of throwing. A missing path and a
  // path to a plain file both end here.
  if (!fs::is_directory(dir, ec)) {
    if (error) *error = dir + ": no such folder of animation controllers";
    return false;
  }
  std::vector<fs::path> files;
  // A failing step sets ec and ends the loop, so the test after it tells a broken listing from a
  // finished one.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json") files.push_back(it->path());
  if (ec) {
    if (error) *error = dir + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified. Sorting makes the same file come up first on every run when
  // several are faulty.
  std::sort(files.begin(), files.end());
  // Parse everything first, so a faulty file leaves the loaded set untouched.
  std::vector<std::shared_ptr<AnimatorController>> loaded;
  for (const fs::path& p : files) {
    const std::string where = (fs::path(dir) / p.filename()).string();
    std::string text, err;
    bool missing = false;
    // Shared parses: the level tools load these files for every run.
    std::shared_ptr<const Json> j;
    // Parsing is tried only after a successful read, and both steps report their reason through
    // err.
    if (!ReadTextFile(p.string(), &text, &missing, &err, kMaxNamedFileBytes) ||
        !(j = ParseJsonTextShared(text, &err))) {
      if (error) *error = where + ": " + err;
      return false;
    }
    auto ac = std::make_shared<AnimatorController>();
    // The parser puts where in front of its own message, so error is passed straight on.
    if (!ParseAnimatorController(*j, p.stem().string(), where, registry, ac.get(), error))
      return false;
    loaded.push_back(std::move(ac));
  }
  // A controller already held under the same name is replaced; entries with other names stay, even
  // if their files are gone from the folder.
  for (auto& ac : loaded) assets.controllers[ac->name] = std::move(ac);
  return true;
}

namespace {

// Stops at the first fault. An Animator that names a controller needs that controller to be loaded
// and its events to be answered on this same object; one with an empty name is skipped.
bool ValidateOne(const Object& o, std::string* error) {
  for (const auto& comp : o.components()) {
    const auto* anim = dynamic_cast<const Animator*>(comp.get());
    if (!anim || anim->controller.empty()) continue;
    const AnimatorController* ac = o.world().assets().FindController(anim->controller);
    if (!ac) {
      if (error)
        *error = "object \"" + o.Path() + "\", Animator: no animation controller \"" +
                 anim->controller + "\"";
      return false;
    }
    // States are checked whether or not a transition leads to them, so a fault shows before play
    // reaches the state.
    for (const AnimState& st : ac->states)
      for (const AnimEvent& e : st.clip.events) {
        bool found = false;
        // Searches o's own components, the Animator among them, but not those of its children. An
        // operation found only on a child object therefore counts as missing.
        for (const auto& other : o.components())
          found = found || other->type().FindOperation(e.operation) >= 0;
        if (!found) {
          if (error)
            *error = "object \"" + o.Path() + "\", Animator: event \"" + e.operation +
                     "\" of controller \"" + ac->name + "\" (state \"" + st.name +
                     "\") has no component with that operation";
          return false;
        }
      }
  }
  return true;
}

// Goes depth first with a parent before its children, and the first fault in that order is the one
// reported.
bool ValidateTree(const Object& o, std::string* error) {
  if (!ValidateOne(o, error)) return false;
  for (const Object* c : o.children())
    if (!ValidateTree(*c, error)) return false;
  return true;
}

}  // namespace

bool ValidateAnimators(const Object& root, std::string* error) { return ValidateTree(root, error); }

bool ValidateAnimators(const World& world, std::string* error) {
  // Goes through the world's object list without descending into children, and passes over objects
  // marked destroyed.
  for (const Object* o : world.objects())
    if (!o->destroyed() && !ValidateOne(*o, error)) return false;
  return true;
}

}  // namespace bs
