/*
 * Turns scene JSON into objects in a World, holding them back until the file has been checked.
 * LoadSceneFile reads the text, LoadSceneText parses it, and a SceneBuilder made for that one load
 * does the rest. The builder creates objects and components while it reads, but queues component
 * fields in pending_ and sets them in a second pass, when references can be resolved. Placements
 * and animators are checked next; then the settings are applied, the roots are handed to the world
 * and bindings are checked. The first fault ends the load, with its place and reason in one error
 * string.
 */
#include "platform/data/scene_loader.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <set>

#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/services/json_text.h"
#include "platform/ui/binding.h"

namespace bs {
namespace {

// Where a fault is, worded the same way for every kind of fault.
struct Where {
  // Not explicit, and with every part but the file optional, so that Fail can be called with a
  // braced list such as {shown} or {shown, "@" + name}.
  Where(std::string f, std::string o = {}, std::string c = {}, std::string fld = {})
      : file(std::move(f)), object(std::move(o)), component(std::move(c)), field(std::move(fld)) {}
  std::string file;
  std::string object;     // path of the object, "@Template/..." for template parts
  std::string component;  // type name
  std::string field;      // a component field, or an object key when there is no component

  // Joins the parts that are set with commas. File "a.json", object "Hud/Score", component Label
  // and field "text" give: a.json: object "Hud/Score", component Label, field "text": followed by
  // the reason. Without a component the key stands alone in quotes, without the word field.
  std::string Text(const std::string& what) const {
    std::string at;
    auto add = [&](const std::string& part) { at += (at.empty() ? "" : ", ") + part; };
    if (!object.empty()) add("object \"" + object + "\"");
    if (!component.empty()) add("component " + component);
    if (!field.empty()) add((component.empty() ? "\"" : "field \"") + field + "\"");
    return file + ": " + (at.empty() ? "" : at + ": ") + what;
  }
  // Replaces the field rather than adding to it, so one Where can serve as the base for each key
  // of an object.
  Where With(const std::string& f) const {
    Where w = *this;
    w.field = f;
    return w;
  }
};

// These characters have meaning in paths: '/' separates parents from children, '#' splits an
// override key from its component type, and a leading '@' marks a template's path.
bool ValidName(const std::string& n) {
  return !n.empty() && n.find('/') == std::string::npos && n.find('#') == std::string::npos &&
         n[0] != '@';
}

std::string NumberText(double d) {
  char text[32];
  // Seven significant digits print the limit 1e6 as 1000000; the default six of %g would give
  // 1e+06.
  std::snprintf(text, sizeof text, "%.7g", d);
  return text;
}

// Every number of a value (a number, or arrays of them) within kMaxSceneNumber.
bool Bounded(const Json& j, std::string& e) {
  if (j.is_number()) {
    const double d = j.get<double>();
    if (std::abs(d) <= kMaxSceneNumber) return true;
    e = NumberText(d) + " is out of range: a scene's numbers lie within -" +
        NumberText(kMaxSceneNumber) + " to " + NumberText(kMaxSceneNumber);
    return false;
  }
  if (j.is_array())
    for (const Json& x : j)
      if (!Bounded(x, e)) return false;
  // Strings, booleans and objects pass here. Telling whether the value has the right type is left
  // to the setter that runs after this check.
  return true;
}

// Fields that hold placements, sizes, speeds and times, whose numbers are bounded.
bool IsBoundedType(const std::string& typeName) {
  // SetFields matches these against FieldInfo::typeName. A field whose type name is not listed is
  // set without the range check, so a new type that holds placements has to be added here.
  static const std::set<std::string> kinds = {"float",       "vec2",           "vec3",
                                              "rotation",    "array<float>",   "array<vec2>",
                                              "array<vec3>", "array<rotation>"};
  return kinds.count(typeName) != 0;
}

bool FarOut(Vec3 v) {
  // Written as a negated "all within" so that NaN, which fails every comparison, counts as far
  // out.
  return !(std::abs(v.x) <= kMaxSceneNumber && std::abs(v.y) <= kMaxSceneNumber &&
           std::abs(v.z) <= kMaxSceneNumber);
}

std::string PointText(Vec3 v) {
  return "[" + NumberText(v.x) + ", " + NumberText(v.y) + ", " + NumberText(v.z) + "]";
}

// Holds the state of one load. Counters, queued fields and file sets are not reset, so each load
// needs a new builder.
class SceneBuilder {
 public:
  SceneBuilder(World& w, std::string dir) : world_(w), dir_(std::move(dir)) {
    // The lambdas capture this, so a builder must not be copied or moved. FindObject searches
    // roots_ as it stands at the time of the call.
    ctx_.findObject = [this](const std::string& p) { return FindObject(p); };
    ctx_.findTemplate = [this](const std::string& n) { return world_.FindTemplate(n); };
    ctx_.findClip = [this](const std::string& n) { return world_.assets().FindClip(n); };
  }

  bool Build(const std::string& file, const Json& doc) {
    if (!ReadDocument(file, doc, false)) return Abandon();
    if (!SetFields()) return Abandon();
    // Comes after SetFields because a box's size and offset are component fields and have their
    // final values only then.
    if (!CheckPlacements()) return Abandon();
    if (!CheckAnimators(file)) return Abandon();
    // The settings read so far sit in settings_; the world receives them only once the checks
    // above have passed.
    world_.ApplySettings(settings_);
    world_.Bring(roots_);
    // Bindings name their targets by path among live objects, so they are checked now.
    return CheckBindings(file) || Abandon();
  }

  // Filled when a load fails. LoadSceneText copies it out to its caller.
  std::string error;

 private:
  // Returns false so that bool readers can return the call itself; readers that return a pointer
  // call it and then return nullptr.
  bool Fail(const Where& w, const std::string& what) {
    error = w.Text(what);
    return false;
  }

  // Nothing built by a failed load may go live; the world removes it at the frame's end.
  bool Abandon() {
    for (Object* o : roots_) world_.Destroy(o);
    roots_.clear();
    rootFiles_.clear();
    return false;
  }

  // Each number may be in range and a parent's scale still carry its children out: where
  // every object and box would sit once live is what Box2D gets.
  bool CheckPlacements() {
    // Templates are looked up again by name, as templateOrigin_ keeps just the name and the
    // defining file. Only templates this load defined are in it.
    for (const auto& [name, origin] : templateOrigin_)
      if (const Object* t = world_.FindTemplate(name); t && !CheckPlaced(origin, *t)) return false;
    // roots_ and rootFiles_ run in step, so index i gives a root and the file to blame for it.
    for (size_t i = 0; i < roots_.size(); ++i)
      if (!CheckPlaced(rootFiles_[i], *roots_[i])) return false;
    return true;
  }

  // Checks an object in world terms, then its children. A child at x 5000 under a parent scaled by
  // 1000 lands at 5000000 and is refused, though both numbers are within the limit on their own.
  bool CheckPlaced(const std::string& file, const Object& o) {
    const Where w{file, o.Path()};
    const Vec3 scale = o.LossyScale();
    if (FarOut(o.Position()))
      return Fail(w.With("position"), "placed at " + PointText(o.Position()) +
                                          " in the world, beyond " + NumberText(kMaxSceneNumber));
    if (FarOut(scale))
      return Fail(w.With("scale"), "scaled " + PointText(scale) + " in the world, beyond " +
                                       NumberText(kMaxSceneNumber));
    for (const auto& c : o.components()) {
      // Only box colliders have their dimensions checked here; the cast gives null for other
      // components and they are skipped.
      const auto* box = dynamic_cast<const BoxCollider*>(c.get());
      if (!box) continue;
      const Where bw{file, o.Path(), c->type().name};
      // The limit applies to the size after scaling: a width of 2000 under a world scale of 1000
      // becomes 2000000 and fails. The z of 0 keeps the z scale out of it.
      const Vec3 size = Scale(Vec3{box->size.x, box->size.y, 0.f}, scale);
      const Vec3 offset = Scale(Vec3{box->offset.x, box->offset.y, 0.f}, scale);
      if (FarOut(size))
        return Fail(bw.With("size"),
                    PointText(size) + " in the world, beyond " + NumberText(kMaxSceneNumber));
      if (FarOut(offset))
        return Fail(bw.With("offset"),
                    PointText(offset) + " in the world, beyond " + NumberText(kMaxSceneNumber));
    }
    for (const Object* child : o.children())
      if (!CheckPlaced(file, *child)) return false;
    return true;
  }

  // Objects and colliders are counted as they are made, so a scene far past a limit is not
  // built whole. A template's colliders join the world only in its copies.
  bool Count(const Where& w, size_t objects, size_t colliders) {
    // Adds first and compares after, so the limit itself is allowed: 300 colliders pass and the
    // 301st fails. The totals run over the whole load, frame and included parts too.
    objectCount_ += objects;
    colliderCount_ += colliders;
    if (objectCount_ > static_cast<size_t>(kMaxSceneObjects))
      return Fail(w, "more than " + std::to_string(kMaxSceneObjects) +
                         " objects in one scene (frame, templates and placed copies included)");
    if (colliderCount_ > static_cast<size_t>(kMaxSceneColliders))
      return Fail(w, "more than " + std::to_string(kMaxSceneColliders) +
                         " colliders in one scene (frame and placed copies included)");
    return true;
  }

  // Climbs to the topmost parent and asks it, so the answer also holds for parts deep inside a
  // template.
  static bool InTemplate(const Object& o) {
    const Object* root = &o;
    while (root->parent()) root = root->parent();
    return root->isTemplate();
  }

  static size_t CollidersIn(const Object& o) {
    size_t n = 0;
    // The comparison adds 1 for each component that derives from Collider, whatever its shape.
    for (const auto& c : o.components()) n += dynamic_cast<const Collider*>(c.get()) != nullptr;
    for (const Object* child : o.children()) n += CollidersIn(*child);
    return n;
  }

  // With dir_ "content", "ui/menu.json" becomes "content/ui/menu.json". A path starting with '/'
  // is used as it is.
  std::string FullPath(const std::string& file) const {
    return dir_.empty() || file.empty() || file[0] == '/' ? file : dir_ + "/" + file;
  }

  // Returns null with error already set. The document belongs to docs_, so the pointer stays good
  // as long as the builder does.
  const Json* ReadFile(const std::string& file, const std::string& shownAs) {
    std::string text, why;
    bool missing = false;
    if (!ReadTextFile(FullPath(file), &text, &missing, &why, kMaxNamedFileBytes)) {
      Fail({shownAs}, missing ? "file not found" : why);
      return nullptr;
    }
    std::shared_ptr<const Json> doc = ParseJsonTextShared(text, &why);
    if (!doc) {
      Fail({shownAs}, "broken JSON: " + why);
      return nullptr;
    }
    // pending_ keeps pointers to nodes inside the document until SetFields has run, so it must not
    // be released after reading.
    docs_.push_back(std::move(doc));
    return docs_.back().get();
  }

  std::string Shown(const std::string& file) const { return FullPath(file); }

  // A scene or a frame: settings, templates, objects, and for scenes a frame and overrides.
  bool ReadDocument(const std::string& shown, const Json& doc, bool isFrame) {
    Where w{shown};
    if (!doc.is_object()) return Fail(w, "expected a JSON object with \"objects\"");
    static const std::set<std::string> sceneKeys = {"comment",   "settings", "frame",
                                                    "templates", "objects",  "overrides"};
    static const std::set<std::string> frameKeys = {"comment", "settings", "templates", "objects",
                                                    "include"};
    // Keys are checked before anything is built from this document, so a misspelt key is reported
    // instead of ignored.
    for (auto& [key, value] : doc.items())
      if (!(isFrame ? frameKeys : sceneKeys).count(key))
        return Fail(w.With(key), isFrame && sceneKeys.count(key)
                                     ? "a frame cannot have this; only scenes can"
                                     : "unknown key");
    // The frame is read first, so its templates are there for the scene to copy, its roots come
    // first in roots_, and settings the scene repeats replace the frame's. A frame may not have
    // this key, which keeps the recursion to one level.
    if (auto f = doc.find("frame"); f != doc.end()) {
      if (!f->is_string()) return Fail(w.With("frame"), "expected a file name");
      const std::string frameFile = f->get<std::string>();
      const Json* frame = ReadFile(frameFile, Shown(frameFile));
      if (!frame || !ReadDocument(Shown(frameFile), *frame, true)) return false;
    }
    if (auto s = doc.find("settings"); s != doc.end())
      if (!ReadSettings(w, *s)) return false;
    // Templates come before objects because placing a copy looks its template up at once.
    if (auto t = doc.find("templates"); t != doc.end())
      if (!ReadTemplates(shown, *t)) return false;
    if (auto o = doc.find("objects"); o != doc.end()) {
      if (!o->is_array()) return Fail(w.With("objects"), "expected an array of objects");
      for (const Json& node : *o) {
        Object* root = ReadObject(shown, node, nullptr, false);
        if (!root) return false;
        // A root is added only after its whole tree has been read, so FindObject cannot find
        // anything in a tree still being read.
        roots_.push_back(root);
        rootFiles_.push_back(shown);
      }
    }
    if (auto inc = doc.find("include"); inc != doc.end())
      if (!ReadIncludes(w.With("include"), *inc)) return false;
    // Overrides come last because they look up objects by path, among them those the frame and its
    // parts have added to roots_.
    if (auto ov = doc.find("overrides"); ov != doc.end())
      if (!ReadOverrides(shown, *ov)) return false;
    return true;
  }

  // Parts of a frame kept in files of their own (the level menus, say): each is read as a
  // frame, after the including frame's objects. Parts do not include further parts.
  bool ReadIncludes(const Where& w, const Json& list) {
    if (!list.is_array()) return Fail(w, "expected an array of file names");
    if (inPart_) return Fail(w, "an included part cannot include others");
    for (const Json& entry : list) {
      if (!entry.is_string()) return Fail(w, "expected a file name");
      const std::string file = entry.get<std::string>();
      // A repeated template file is skipped quietly, but a repeated part is an error, as reading
      // it again would build its objects a second time.
      if (!includedParts_.insert(file).second) return Fail(w, "\"" + file + "\" included twice");
      const Json* part = ReadFile(file, Shown(file));
      // Set only while the part is being read and cleared before the result is tested, so the next
      // entry in the list is not taken for a nested include.
      inPart_ = true;
      const bool ok = part && ReadDocument(Shown(file), *part, true);
      inPart_ = false;
      if (!ok) return false;
    }
    return true;
  }

  // Writes just the settings that are present. Called for the frame and then for the scene, it
  // lets the scene change one value and keep the frame's others.
  bool ReadSettings(const Where& file, const Json& s) {
    Where w = file.With("settings");
    if (!s.is_object()) return Fail(w, "expected an object");
    std::string e;
    // An empty context is enough, since these settings are plain numbers that refer to no object.
    LoadContext none;
    for (auto& [key, value] : s.items()) {
      Where kw{file.file, "", "", "settings." + key};
      if (key == "fixedDeltaTime") {
        float dt = 0;
        if (!FieldCodec<float>::Set(dt, value, none, e)) return Fail(kw, e);
        // Each frame runs every step now due: a tiny step would stall the game.
        if (!(dt >= 0.001f && dt <= 1.f)) return Fail(kw, "expected seconds in [0.001, 1]");
        settings_.fixedDeltaTime = dt;
      } else if (key == "gravity") {
        if (!Bounded(value, e) || !FieldCodec<Vec2>::Set(settings_.gravity, value, none, e))
          return Fail(kw, e);
      } else if (key == "layers") {
        if (!ReadLayers(kw, value)) return false;
      } else if (key != "comment") {
        return Fail(kw, "unknown setting");
      }
    }
    return true;
  }

  // {"ignore": [[a, b], ...]}: pairs of layers that never collide; every other pair does.
  bool ReadLayers(const Where& w, const Json& j) {
    if (!j.is_object()) return Fail(w, "expected {\"ignore\": [[a, b], ...]}");
    // Starts again from "everything collides", so a scene's "layers" replaces the pairs its frame
    // ignored instead of adding to them.
    for (auto& m : settings_.collisionMatrix) m = 0xffffffffu;
    for (auto& [key, value] : j.items()) {
      if (key != "ignore") return Fail(w, "unknown key \"" + key + "\"; expected \"ignore\"");
      if (!value.is_array()) return Fail(w, "\"ignore\": expected an array of [a, b] pairs");
      for (const Json& pair : value) {
        bool ok = pair.is_array() && pair.size() == 2 && pair[0].is_number_integer() &&
                  pair[1].is_number_integer();
        // A malformed pair becomes -1, so its entries are never read as numbers. The range test
        // runs on 64-bit values, before they are used as an index and a shift count.
        int64_t a = ok ? pair[0].get<int64_t>() : -1, b = ok ? pair[1].get<int64_t>() : -1;
        if (!ok || a < 0 || a > 31 || b < 0 || b > 31)
          return Fail(w, "\"ignore\": expected pairs of layers 0..31 like [8, 9]");
        // The matrix is kept symmetric: [8, 9] clears bit 9 in row 8 and bit 8 in row 9. A pair
        // like [8, 8] stops a layer colliding with itself.
        settings_.collisionMatrix[a] &= ~(1u << b);
        settings_.collisionMatrix[b] &= ~(1u << a);
      }
    }
    return true;
  }

  // Entries are template file names or inline template trees.
  bool ReadTemplates(const std::string& shown, const Json& list) {
    Where w{shown, "", "", "templates"};
    if (!list.is_array()) return Fail(w, "expected an array of file names and objects");
    for (const Json& entry : list) {
      if (entry.is_string()) {
        if (!ReadTemplateFile(entry.get<std::string>())) return false;
      } else if (!ReadObject(shown, entry, nullptr, true)) {
        return false;
      }
    }
    return true;
  }

  // A template file may list further template files through ReadTemplates. Its name is recorded
  // before it is read, so two files that name each other end here instead of recursing without
  // end.
  bool ReadTemplateFile(const std::string& file) {
    if (!templateFiles_.insert(file).second) return true;  // shared by frame and scene
    const std::string shown = Shown(file);
    const Json* doc = ReadFile(file, shown);
    if (!doc) return false;
    if (!doc->is_object()) return Fail({shown}, "expected {\"templates\": [...]}");
    for (auto& [key, value] : doc->items())
      if (key != "templates" && key != "comment") return Fail({shown, "", "", key}, "unknown key");
    auto t = doc->find("templates");
    if (t == doc->end()) return Fail({shown}, "expected {\"templates\": [...]}");
    return ReadTemplates(shown, *t);
  }

  // One object and its subtree; a template root when asked.
  Object* ReadObject(const std::string& shown, const Json& node, Object* parent, bool asTemplate) {
    Where w{shown, parent ? parent->Path() : ""};
    // Trees this deep are never scenes, and would only exhaust the stack.
    if (parent && ++depth_ > kMaxDepth) {
      Fail(w.With("children"), "objects nested more than " + std::to_string(kMaxDepth) + " deep");
      return nullptr;
    }
    // Takes one level off again on whichever return ends the function, so siblings do not add up
    // as depth.
    struct Leave {
      int* d;
      bool on;
      ~Leave() {
        if (on) --*d;
      }
    } leave{&depth_, parent != nullptr};
    if (!node.is_object()) {
      Fail(w.With(parent       ? "children"
                  : asTemplate ? "templates"
                               : "objects"),
           "expected an object like {\"name\": \"...\"}");
      return nullptr;
    }
    auto n = node.find("name");
    if (n == node.end() || !n->is_string() || !ValidName(n->get<std::string>())) {
      Fail(w.With(parent       ? "children"
                  : asTemplate ? "templates"
                               : "objects"),
           n == node.end()
               ? "an object has no \"name\""
               : "\"name\" must be a non-empty string without '/', '#' or a leading '@'");
      return nullptr;
    }
    const std::string name = n->get<std::string>();
    Object* o = nullptr;
    if (asTemplate) {
      if (world_.FindTemplate(name)) {
        // The world may already hold a template of this name from before this load; only one
        // defined in this load has a file to point to.
        auto first = templateOrigin_.find(name);
        Fail({shown, "@" + name}, first == templateOrigin_.end()
                                      ? "a template of this name already exists"
                                      : "template defined twice (first in " + first->second + ")");
        return nullptr;
      }
      if (!Count(w, 1, 0)) return nullptr;
      o = world_.NewTemplate(name);
      templateOrigin_[name] = shown;
    } else if (auto t = node.find("template"); t != node.end()) {
      // A copy of a template placed as a scene object: its values as the template holds them
      // now, its references to its own parts pointing at the copy's.
      if (!t->is_string()) {
        Fail(w.With("template"), "expected a template name");
        return nullptr;
      }
      Object* templ = world_.FindTemplate(t->get<std::string>());
      if (!templ) {
        Fail(w.With("template"), "no template \"" + t->get<std::string>() + "\"");
        return nullptr;
      }
      // A template's fields may still be waiting in pending_, and copying it now would miss them,
      // so they are set first. The count comes before the copy, so nothing is instantiated past
      // the limit. A template with 3 colliders fits 100 times into 300; the next copy is refused.
      // Copies placed inside another template add no colliders until that template is itself
      // copied.
      if (!SetFields(true) ||
          !Count(w, TreeSize(*templ), parent && InTemplate(*parent) ? 0 : CollidersIn(*templ)))
        return nullptr;
      o = world_.Instantiate(templ, parent);
      // The copy takes the name given in the scene. The other keys of the node are then applied
      // over the template's values by ReadObjectKeys.
      o->name = name;
    } else {
      if (!Count(w, 1, 0)) return nullptr;
      o = world_.NewObject(name, parent);
    }
    if (!ReadObjectKeys(shown, node, *o, true)) return nullptr;
    return o;
  }

  // Counts the object itself too, so a template root with four parts adds 5 for each copy.
  static size_t TreeSize(const Object& o) {
    size_t n = 1;
    for (const Object* c : o.children()) n += TreeSize(*c);
    return n;
  }

  // Placement and flags, then components and children. Overrides use the same keys.
  bool ReadObjectKeys(const std::string& shown, const Json& node, Object& o, bool isNew) {
    Where w{shown, o.Path()};
    std::string e;
    LoadContext none;
    for (auto& [key, value] : node.items()) {
      Where kw = w.With(key);
      if (key == "name") {
        if (!isNew) return Fail(kw, "an override cannot rename an object");
      } else if (key == "tag") {
        if (!value.is_string()) return Fail(kw, "expected a string");
        o.tag = value.get<std::string>();
      } else if (key == "layer") {
        // The type is tested before the value is read, and the range on 64 bits before the value
        // is narrowed to int.
        if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 31)
          return Fail(kw, "expected a layer number 0..31");
        o.layer = value.get<int>();
      } else if (key == "active") {
        if (!value.is_boolean()) return Fail(kw, "expected true or false");
        o.SetActive(value.get<bool>());
      } else if (key == "position") {
        // Decoding starts from the current position, so a coordinate the codec leaves unwritten
        // keeps its value.
        Vec3 p = o.localPosition;
        if (!Bounded(value, e) || !FieldCodec<Vec3>::Set(p, value, none, e)) return Fail(kw, e);
        o.SetLocalPosition(p);
      } else if (key == "rotation") {
        Quat q = o.localRotation;
        if (!Bounded(value, e) || !FieldCodec<Quat>::Set(q, value, none, e)) return Fail(kw, e);
        o.SetLocalRotation(q);
      } else if (key == "scale") {
        // A scale of two numbers leaves z at 1: [2, 3] gives 2, 3, 1. Reading straight into an
        // empty vector would flatten the object with a z of 0.
        Vec3 s{1.f, 1.f, 1.f};
        Vec3 read{};
        if (!Bounded(value, e) || !FieldCodec<Vec3>::Set(read, value, none, e)) return Fail(kw, e);
        s.x = read.x, s.y = read.y;
        if (value.size() == 3) s.z = read.z;
        o.SetLocalScale(s);
      } else if (key == "template") {
        // ReadObject has already made the copy by now; this branch only refuses the key where it
        // is not allowed.
        if (!isNew) return Fail(kw, "an override cannot replace an object by a template");
        if (o.isTemplate()) return Fail(kw, "a template cannot be made from another");
      } else if (key != "components" && key != "children" && key != "comment") {
        return Fail(kw, "unknown key");
      }
    }
    // Components and children wait for the end of the loop, so the object's own values are set
    // first whatever the order of keys in the file.
    if (auto c = node.find("components"); c != node.end())
      if (!ReadComponents(w, *c, o)) return false;
    if (auto ch = node.find("children"); ch != node.end()) {
      if (!ch->is_array()) return Fail(w.With("children"), "expected an array of objects");
      for (const Json& child : *ch)
        if (!ReadObject(shown, child, &o, false)) return false;
    }
    return true;
  }

  bool ReadComponents(const Where& w, const Json& list, Object& o) {
    if (!list.is_array()) return Fail(w.With("components"), "expected an array");
    for (const Json& node : list) {
      auto t = node.is_object() ? node.find("type") : node.end();
      if (!node.is_object() || t == node.end() || !t->is_string())
        return Fail(w.With("components"), "expected {\"type\": \"...\", fields...}");
      const std::string typeName = t->get<std::string>();
      const ComponentType* type = world_.registry().Find(typeName);
      if (!type) return Fail(w, "unknown component type \"" + typeName + "\"");
      Component* c = o.AddComponent(*type);
      // The component exists from here on but keeps its initial values until SetFields reaches
      // this entry. Entries stay in reading order, which lets later ones win.
      pending_.push_back({c, &node, {w.file, o.Path(), typeName}});
      if (dynamic_cast<const Collider*>(c) && !InTemplate(o) && !Count(w, 0, 1)) return false;
    }
    return true;
  }

  // "Path": object keys; "Path#Type" or "Path#Type#N": fields of the N-th such component.
  bool ReadOverrides(const std::string& shown, const Json& overrides) {
    if (!overrides.is_object())
      return Fail({shown, "", "", "overrides"}, "expected an object of \"Path\": {...}");
    for (auto& [key, value] : overrides.items()) {
      Where w{shown, "", "", "overrides"};
      // "Hud/Score#Label#1" splits into path "Hud/Score", type "Label" and index 1. Without a '#'
      // the whole key is the path.
      const size_t hash = key.find('#');
      const std::string path = key.substr(0, hash);
      std::string e;
      Object* o = nullptr;
      // Uses the codec that object reference fields use, with the same context, so override paths
      // and references follow the same rules.
      if (!FieldCodec<Object*>::Set(o, Json(path), ctx_, e) || !o)
        return Fail(w, "\"" + key + "\": " + (e.empty() ? "no object" : e));
      if (!value.is_object()) return Fail(w, "\"" + key + "\": expected an object");
      if (hash == std::string::npos) {
        if (!ReadObjectKeys(shown, value, *o, false)) return false;
        continue;
      }
      std::string typeName = key.substr(hash + 1);
      size_t index = 0;
      if (size_t h2 = typeName.find('#'); h2 != std::string::npos) {
        const std::string digits = typeName.substr(h2 + 1);
        // At most six digits, so the conversion below cannot overflow.
        if (digits.empty() || digits.size() > 6 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
          return Fail(w, "\"" + key + "\": expected Path#Type or Path#Type#N");
        index = std::stoul(digits);
        typeName.resize(h2);
      }
      Component* target = nullptr;
      size_t seen = 0;
      for (const auto& c : o->components())
        if (c->type().name == typeName && seen++ == index) {
          target = c.get();
          break;
        }
      if (!target)
        return Fail({shown, o->Path()}, "no component " + typeName +
                                            (index ? " number " + std::to_string(index) : "") +
                                            " to override");
      // Queued behind the values the component got from its own node, so the override is applied
      // later and replaces them field by field.
      pending_.push_back({target, &value, {shown, o->Path(), typeName}});
    }
    return true;
  }

  // Runs once every object exists, so references may point forwards in the file.
  bool SetFields(bool templatesOnly = false) {
    for (Pending& p : pending_) {
      // With templatesOnly this runs in the middle of reading, just before a copy is made, and
      // takes only components whose object reports isTemplate(). Their references then resolve
      // against what has been read so far. The done flag keeps the final pass from setting them
      // again.
      if (p.done || (templatesOnly && !p.c->object().isTemplate())) continue;
      p.done = true;
      const ComponentType& type = p.c->type();
      for (auto& [key, value] : p.node->items()) {
        // "type" normally just names the component. If the component has a field called that, the
        // value goes on to the field as well.
        if (key == "type" && !type.FindField(key)) continue;
        Where w = p.where.With(key);
        const FieldInfo* f = type.FindField(key);
        if (!f) {
          // The enabled flag is part of every component and not of its field table, so it is
          // handled only when no declared field has that name.
          if (key == "enabled") {
            if (!value.is_boolean()) return Fail(w, "expected true or false");
            p.c->enabled = value.get<bool>();
            continue;
          }
          if (key == "comment") continue;
          return Fail(w, "unknown field");
        }
        if (!f->isPublic) return Fail(w, "private field; scene data cannot set it");
        if (!f->set) return Fail(w, "read-only field");
        std::string e;
        if (IsBoundedType(f->typeName) && !Bounded(value, e)) return Fail(w, e);
        bool ok = false;
        // A setter that throws is turned into an ordinary load error, which keeps the object,
        // component and field in the message.
        try {
          ok = f->set(*p.c, value, ctx_, e);
        } catch (const std::exception& ex) {
          e = ex.what();
        }
        if (!ok) return Fail(w, e.empty() ? "bad value" : e);
      }
    }
    return true;
  }

  // Animators name controllers and event operations: both must exist before the scene runs.
  bool CheckAnimators(const std::string& file) {
    std::string e;
    for (const auto& [name, origin] : templateOrigin_)
      if (const Object* t = world_.FindTemplate(name); t && !ValidateAnimators(*t, &e))
        return error = origin + ": " + e, false;
    for (const Object* r : roots_)
      if (!ValidateAnimators(*r, &e)) return error = file + ": " + e, false;
    return true;
  }

  // Build answers a false from here with Abandon, which destroys roots that Bring has already
  // taken.
  bool CheckBindings(const std::string& file) {
    std::string e;
    for (const auto& [name, origin] : templateOrigin_)
      if (const Object* t = world_.FindTemplate(name); t && !ValidateBindings(*t, &e))
        return error = origin + ": " + e, false;
    for (const Object* r : roots_)
      if (!ValidateBindings(*r, &e)) return error = file + ": " + e, false;
    return true;
  }

  // Among this scene's own objects only: what survives from earlier scenes may not be there.
  Object* FindObject(const std::string& path) const {
    // "Hud/Score" is looked up as root "Hud" and then child "Score" beneath it.
    const size_t slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    // Roots may share a name. A bare name gives the first in file order; a longer path moves on to
    // the next root of that name when the first has no such child.
    for (Object* r : roots_) {
      if (r->name != rootName) continue;
      if (slash == std::string::npos) return r;
      if (Object* found = r->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
  }

  // A component and the JSON object whose keys are to be set on it. Neither is owned: the node
  // lives in docs_ or in the document passed to Build.
  struct Pending {
    Component* c;
    const Json* node;
    Where where;
    bool done = false;
  };

  static constexpr int kMaxDepth = 100;
  World& world_;
  std::string dir_;
  int depth_ = 0;
  LoadContext ctx_;
  WorldSettings settings_;
  std::deque<std::shared_ptr<const Json>> docs_;  // the nodes pending_ points into
  std::vector<Object*> roots_;  // in file order, the frame's first
  std::vector<std::string> rootFiles_;  // the file each root came from
  size_t objectCount_ = 0, colliderCount_ = 0;
  std::vector<Pending> pending_;
  std::set<std::string> templateFiles_;
  std::set<std::string> includedParts_;
  bool inPart_ = false;
  // Template name to the file that defined it, for this load's templates only. The checks walk
  // this map to find them and to name the right file.
  std::map<std::string, std::string> templateOrigin_;
};

}  // namespace

// error may be null, in which case only the result is reported.
bool LoadSceneText(World& world, const std::string& contentDir, const std::string& file,
                   const std::string& text, std::string* error) {
  SceneBuilder b(world, contentDir);
  std::string why;
  // The builder does not keep this document in docs_, yet pending_ points into it, so it has to
  // live until Build returns.
  const std::shared_ptr<const Json> doc = ParseJsonTextShared(text, &why);
  if (!doc) {
    if (error) *error = file + ": broken JSON: " + why;
    return false;
  }
  if (b.Build(file, *doc)) return true;
  if (error) *error = b.error;
  return false;
}

bool LoadSceneFile(World& world, const std::string& contentDir, const std::string& file,
                   std::string* error) {
  const std::string shown =
      contentDir.empty() || (!file.empty() && file[0] == '/') ? file : contentDir + "/" + file;
  std::string text, why;
  bool missing = false;
  if (!ReadTextFile(shown, &text, &missing, &why, kMaxNamedFileBytes)) {
    if (error) *error = shown + ": " + (missing ? "file not found" : why);
    return false;
  }
  // Passes the resolved path, so errors name the file that was opened. Files the scene refers to
  // are still found from contentDir, not from the scene's own folder.
  return LoadSceneText(world, contentDir, shown, text, error);
}

void InstallSceneLoader(World& world, const std::string& contentDir) {
  // contentDir is captured by value because the world keeps the loader after this call has
  // returned. The world comes in as an argument, so the lambda holds no reference to it.
  world.SetSceneLoader([contentDir](World& w, const SceneEntry& entry, std::string* error) {
    return LoadSceneFile(w, contentDir, entry.file, error);
  });
}

}  // namespace bs
