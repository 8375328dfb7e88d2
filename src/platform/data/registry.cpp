/*
 * Turns scene JSON into component field values, writes references back as paths, and looks up the
 * declared component types. A field's `set` goes to a codec, which assigns only after the whole
 * value has been read, so a rejected value leaves the field as it was. Reference codecs turn paths
 * into pointers through the callbacks of LoadContext, and ComponentRefJson writes such a path for
 * a dump. Errors travel as text in `e`, to which callers may add their own context.
 */
#include "platform/data/registry.h"

#include <cxxabi.h>

#include <cfloat>
#include <cstdlib>
#include <map>
#include <mutex>

namespace bs {

const FieldInfo* ComponentType::FindField(const std::string& n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

int ComponentType::FindOperation(const std::string& n) const {
  for (size_t i = 0; i < operations.size(); ++i)
    if (operations[i].name == n) return static_cast<int>(i);
  return -1;
}

int ComponentType::FindSequence(const std::string& n) const {
  for (size_t i = 0; i < sequences.size(); ++i)
    if (sequences[i].name == n) return static_cast<int>(i);
  return -1;
}

// Const because only the mutable cache changes. The count and base address saved here let
// RefFields notice growth or a moved vector; replacing an entry in place changes neither, which is
// why TypeBuilder::Replace resets the count. Vectors of plain values are listed too, since
// TypeBuilder::Field gives every vector field a remap.
void ComponentType::FindRefFields() const {
  refFields.clear();
  for (const auto& f : fields)
    if (f.remap) refFields.push_back(&f);
  refFieldsCount = fields.size();
  refFieldsBase = fields.data();
}

const ComponentType* Registry::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

Json Registry::Describe() const {
  Json types = Json::array();
  for (const auto& t : types_) {
    Json fields = Json::array();
    for (const auto& f : t->fields)
      fields.push_back({{"name", f.name}, {"type", f.typeName}, {"public", f.isPublic}});
    Json ops = Json::array();
    for (const auto& o : t->operations) ops.push_back(o.name);
    Json seqs = Json::array();
    for (const auto& s : t->sequences) seqs.push_back(s.name);
    types.push_back(
        {{"name", t->name}, {"fields", fields}, {"operations", ops}, {"sequences", seqs}});
  }
  return types;
}

// ---- References ----

std::string ObjectRefPath(const Object* o) { return o ? o->Path() : std::string(); }

// Null gives JSON null. The first component of its type gives the bare path and later ones a
// zero-based suffix: the third on "A/B" is "A/B#2".
Json ComponentRefJson(const Component* c) {
  if (!c) return nullptr;
  // Counted among components of its own type, which is what a reader of a dump sees.
  int index = 0;
  for (const auto& other : c->object().components()) {
    if (other.get() == c) break;
    if (&other->type() == &c->type()) ++index;
  }
  std::string path = c->object().Path();
  return index == 0 ? path : path + "#" + std::to_string(index);
}

namespace {

// Returns null with `e` set on failure. "@Ship/Gun/Tip" splits at the first slash into template
// "Ship" and part "Gun/Tip"; "@Ship" is the template itself.
Object* ResolveObjectPath(const std::string& path, const LoadContext& c, std::string& e) {
  if (path.empty()) return e = "empty object path", nullptr;
  if (path[0] == '@') {
    std::string rest = path.substr(1);
    size_t slash = rest.find('/');
    std::string name = rest.substr(0, slash);
    // Calling an empty std::function throws, so a context without this callback counts as not
    // finding the name.
    Object* t = c.findTemplate ? c.findTemplate(name) : nullptr;
    if (!t) return e = "no template \"" + name + "\"", nullptr;
    if (slash == std::string::npos) return t;
    Object* part = t->FindChild(rest.substr(slash + 1));
    if (!part)
      return e = "template \"" + name + "\" has no part \"" + rest.substr(slash + 1) + "\"",
             nullptr;
    return part;
  }
  Object* o = c.findObject ? c.findObject(path) : nullptr;
  if (!o) return e = "no object \"" + path + "\"", nullptr;
  return o;
}

bool ReadFloat(const Json& j, float& out, std::string& e) {
  if (!j.is_number()) return e = "expected a number", false;
  double d = j.get<double>();
  // Checked before the cast, because converting a double outside float's range is undefined; 1e39
  // is refused here.
  if (d > FLT_MAX || d < -FLT_MAX) return e = "number out of range", false;
  out = static_cast<float>(d);
  return true;
}

// Reads [a, b, ...] with between minCount and the size of `out` numbers; missing ones keep
// the defaults already in `out`.
bool ReadFloats(const Json& j, float* const* out, size_t maxCount, size_t minCount,
                const char* what, std::string& e) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
    return e = std::string("expected ") + what, false;
  // A failure part-way leaves the earlier numbers written through `out`, so callers pass pointers
  // into a local value.
  for (size_t i = 0; i < j.size(); ++i)
    if (!ReadFloat(j[i], *out[i], e)) return e = std::string("expected ") + what, false;
  return true;
}

}  // namespace

Component* ResolveComponentRef(const Json& j, const LoadContext& c, std::string& e,
                               const char* typeName,
                               const std::function<std::vector<Component*>(Object&)>& candidates) {
  // Null is returned both for a null reference and for a failure; only an empty `e` tells them
  // apart, so text left from an earlier call has to go first.
  e.clear();
  if (j.is_null()) return nullptr;
  if (!j.is_string()) return e = "expected an object path or null", nullptr;
  std::string path = j.get<std::string>();
  size_t index = 0;
  size_t hash = path.rfind('#');
  if (hash != std::string::npos) {
    std::string digits = path.substr(hash + 1);
    // At most six digits, so atoi stays within int. "Gun#2" becomes path "Gun" and index 2, the
    // third candidate; without a suffix the index is 0.
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return e = "bad component index in \"" + path + "\"", nullptr;
    index = static_cast<size_t>(std::atoi(digits.c_str()));
    path.resize(hash);
  }
  Object* o = ResolveObjectPath(path, c, e);
  if (!o) return nullptr;
  std::vector<Component*> found = candidates(*o);
  if (index >= found.size()) {
    e = "\"" + path + "\" has ";
    e += found.empty()
             ? std::string("no ") + typeName
             : std::to_string(found.size()) + " " + typeName + ", not " + std::to_string(index + 1);
    return nullptr;
  }
  return found[index];
}

const char* ComponentTypeNameOf(const std::type_info& t) {
  // Demangled once per type; class names are the registered names by house rule.
  // Hosts on several threads (the level tools) register their types at once: each thread
  // keeps the names it has asked for, so the shared table is locked once per type and thread.
  // The shared table never drops an entry, so the names it hands out stay valid.
  thread_local std::map<const std::type_info*, const char*> seen;
  if (auto hit = seen.find(&t); hit != seen.end()) return hit->second;
  static std::mutex mutex;
  static std::map<std::string, std::string> cache;
  std::lock_guard<std::mutex> lock(mutex);
  // The shared table is keyed by the name text, since one type can have several type_info objects
  // across shared libraries.
  auto it = cache.find(t.name());
  if (it != cache.end()) return seen[&t] = it->second.c_str();
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && d ? d : t.name();
  // The demangled buffer comes from malloc and has been copied by now; free accepts the null of a
  // failed demangle.
  std::free(d);
  size_t colon = name.rfind("::");
  if (colon != std::string::npos) name = name.substr(colon + 2);
  // Inserting into a std::map doesn't move its nodes, so the c_str() handed out earlier still
  // points at live text.
  return seen[&t] = cache.emplace(t.name(), name).first->second.c_str();
}

// ---- Codecs ----

bool FieldCodec<Vec2>::Set(Vec2& v, const Json& j, const LoadContext&, std::string& e) {
  Vec2 r = v;
  float* parts[] = {&r.x, &r.y};
  if (!ReadFloats(j, parts, 2, 2, "[x, y]", e)) return false;
  v = r;
  return true;
}

bool FieldCodec<Vec3>::Set(Vec3& v, const Json& j, const LoadContext&, std::string& e) {
  // With [x, y], z takes the value of a fresh Vec3, not the field's old one.
  Vec3 r{};
  float* parts[] = {&r.x, &r.y, &r.z};
  if (!ReadFloats(j, parts, 3, 2, "[x, y] or [x, y, z]", e)) return false;
  v = r;
  return true;
}

bool FieldCodec<Color>::Set(Color& v, const Json& j, const LoadContext&, std::string& e) {
  Color r{};
  float* parts[] = {&r.r, &r.g, &r.b, &r.a};
  if (!ReadFloats(j, parts, 4, 3, "[r, g, b] or [r, g, b, a]", e)) return false;
  v = r;
  return true;
}

bool FieldCodec<Quat>::Set(Quat& v, const Json& j, const LoadContext&, std::string& e) {
  float deg = 0.f;
  if (!ReadFloat(j, deg, e)) return e = "expected degrees about z", false;
  v = Quat::FromZ(deg);
  return true;
}

bool FieldCodec<Object*>::Set(Object*& v, const Json& j, const LoadContext& c, std::string& e) {
  if (j.is_null()) return v = nullptr, true;
  if (!j.is_string()) return e = "expected an object path or null", false;
  // JSON null was handled above, so a null here is a failure, with `e` already set.
  Object* o = ResolveObjectPath(j.get<std::string>(), c, e);
  if (!o) return false;
  v = o;
  return true;
}

bool FieldCodec<const AudioClip*>::Set(const AudioClip*& v, const Json& j, const LoadContext& c,
                                       std::string& e) {
  if (j.is_null()) return v = nullptr, true;
  if (!j.is_string()) return e = "expected a clip name or null", false;
  const std::string name = j.get<std::string>();
  const AudioClip* clip = c.findClip ? c.findClip(name) : nullptr;
  if (!clip) return e = "no clip \"" + name + "\"", false;
  // The field keeps the pointer itself, so the clip must outlive the field's use of it.
  v = clip;
  return true;
}

}  // namespace bs
