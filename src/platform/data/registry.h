#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/math/quat.h"
#include "platform/math/vec.h"

namespace bs {

using Json = nlohmann::json;

// Resolves the names scene data uses: object paths, template names, clips.
struct LoadContext {
  // The path resolver and the clip codec test these before calling; one left empty makes its names
  // count as not found.
  std::function<Object*(const std::string& path)> findObject;
  std::function<Object*(const std::string& name)> findTemplate;
  std::function<const AudioClip*(const std::string& name)> findClip;
};

// Template part -> its copy, used to point a copy's references at its own parts; and freed
// part -> null, used to forget references to what a destroy frees.
class CloneMap {
 public:
  void Add(const Object* from, Object* to) { Map(objects_, from, to); }
  void Add(const Component* from, Component* to) { Map(components_, from, to); }
  // True, with *to set, when `from` is mapped.
  bool Find(const Object* from, Object** to) const { return Look(objects_, from, to); }
  bool Find(const Component* from, Component** to) const { return Look(components_, from, to); }
  const std::unordered_map<const Component*, Component*>& components() const {
    return components_;
  }
  bool empty() const { return objects_.empty() && components_.empty(); }
  void Clear() {
    objects_.clear();
    components_.clear();
    filter_ = 0;
  }

 private:
  // One bit per mapped address: a pass over every reference of a level asks about far more
  // parts than are mapped, and most questions end here.
  static uint64_t Bit(const void* p) {
    const auto a = reinterpret_cast<uintptr_t>(p);
    return uint64_t{1} << (((a >> 4) ^ (a >> 10)) & 63);
  }
  template <class K, class V>
  void Map(std::unordered_map<const K*, V*>& m, const K* from, V* to) {
    m[from] = to;
    filter_ |= Bit(from);
  }
  template <class K, class V>
  bool Look(const std::unordered_map<const K*, V*>& m, const K* from, V** to) const {
    if (!from || !(filter_ & Bit(from))) return false;
    auto it = m.find(from);
    if (it == m.end()) return false;
    *to = it->second;
    return true;
  }
  uint64_t filter_ = 0;
  std::unordered_map<const Object*, Object*> objects_;
  std::unordered_map<const Component*, Component*> components_;
};

// One field with its C++ type hidden behind functions. The component passed in must be of the
// class the field was declared for.
struct FieldInfo {
  std::string name;
  std::string typeName;
  bool isPublic = true;
  std::function<Json(const Component&)> get;
  // Empty for computed fields, so test it before calling. On failure it returns false and fills
  // error.
  std::function<bool(Component&, const Json&, const LoadContext&, std::string& error)> set;
  std::function<void(Component&, const CloneMap&)> remap;  // empty for plain values
};

struct OperationInfo {
  std::string name;
  std::function<void(Component&)> call;
};

// A sequence runs in pieces: each call of step does one piece and returns a Pause. What must last
// between calls belongs in the SequenceState, of which World keeps one per running sequence, or in
// the component.
struct SequenceInfo {
  std::string name;
  std::function<Pause(Component&, SequenceState&)> step;
};

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  // Empty when the class cannot be copied; the copy then has to start from create and take over
  // the field values.
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::vector<SequenceInfo> sequences;
  // Registry::Add narrows this to the hooks the class has; the default claims all of them, so no
  // hook is missed on a type filled in some other way.
  uint32_t hooks = kAllHooks;  // see HooksOf

  const FieldInfo* FindField(const std::string& n) const;
  int FindOperation(const std::string& n) const;  // -1 when unknown
  int FindSequence(const std::string& n) const;
  // The fields that hold references (those with a remap), so that a pass over every live
  // component skips the rest; worked out again whenever `fields` has grown or been replaced.
  const std::vector<const FieldInfo*>& RefFields() const {
    if (refFieldsCount != fields.size() || refFieldsBase != fields.data()) FindRefFields();
    return refFields;
  }
  void FindRefFields() const;

  mutable std::vector<const FieldInfo*> refFields;
  mutable const FieldInfo* refFieldsBase = nullptr;
  mutable size_t refFieldsCount = SIZE_MAX;  // SIZE_MAX: to be worked out
};

// ---- Field codecs: how each field type reads from and writes to scene data. ----

std::string ObjectRefPath(const Object* o);  // "" for none, "@Template/Child" for templates
Json ComponentRefJson(const Component* c);

// Left undefined on purpose of use: a field whose type has no codec fails to compile. Enable lets
// a specialisation apply to a whole family of types, as the one for component pointers does.
template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<int> {
  static const char* TypeName() { return "int"; }
  static Json Get(const int& v) { return v; }
  static bool Set(int& v, const Json& j, const LoadContext&, std::string& e) {
    // A number written as 1.0 is a floating-point value in JSON and is refused, even though it is
    // whole.
    if (!j.is_number_integer()) return e = "expected a whole number", false;
    // Wider values would wrap silently; unsigned ones past int64 would turn negative.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(INT32_MAX)
                               : j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX)
      return e = "whole number out of range", false;
    v = j.get<int>();
    return true;
  }
};
template <>
struct FieldCodec<float> {
  static const char* TypeName() { return "float"; }
  static Json Get(const float& v) { return v; }
  static bool Set(float& v, const Json& j, const LoadContext&, std::string& e) {
    if (!j.is_number()) return e = "expected a number", false;
    // Read as double so that a value such as 1e39 can still be compared with the largest finite
    // float and refused; the cast comes only after that.
    double d = j.get<double>();
    if (d > 3.4028234663852886e38 || d < -3.4028234663852886e38)
      return e = "number out of range", false;
    v = static_cast<float>(d);
    return true;
  }
};
template <>
struct FieldCodec<bool> {
  static const char* TypeName() { return "bool"; }
  static Json Get(const bool& v) { return v; }
  static bool Set(bool& v, const Json& j, const LoadContext&, std::string& e) {
    if (!j.is_boolean()) return e = "expected true or false", false;
    v = j.get<bool>();
    return true;
  }
};
template <>
struct FieldCodec<std::string> {
  static const char* TypeName() { return "string"; }
  static Json Get(const std::string& v) { return v; }
  static bool Set(std::string& v, const Json& j, const LoadContext&, std::string& e) {
    if (!j.is_string()) return e = "expected a string", false;
    v = j.get<std::string>();
    return true;
  }
};
template <>
struct FieldCodec<Vec2> {
  static const char* TypeName() { return "vec2"; }
  static Json Get(const Vec2& v) { return Json::array({v.x, v.y}); }
  static bool Set(Vec2& v, const Json& j, const LoadContext&, std::string& e);
};
template <>
struct FieldCodec<Vec3> {
  static const char* TypeName() { return "vec3"; }
  static Json Get(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
  static bool Set(Vec3& v, const Json& j, const LoadContext&, std::string& e);
};
template <>
struct FieldCodec<Color> {
  static const char* TypeName() { return "color"; }
  static Json Get(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
  static bool Set(Color& v, const Json& j, const LoadContext&, std::string& e);
};
template <>
struct FieldCodec<Quat> {  // scene data gives degrees about z; dumps give the same
  static const char* TypeName() { return "rotation"; }
  static Json Get(const Quat& v) { return v.ZDegrees(); }
  static bool Set(Quat& v, const Json& j, const LoadContext&, std::string& e);
};
template <>
struct FieldCodec<Object*> {  // "Path/To/Object", "@TemplateName" or null
  static const char* TypeName() { return "object"; }
  static Json Get(Object* const& v) { return v ? Json(ObjectRefPath(v)) : Json(nullptr); }
  static bool Set(Object*& v, const Json& j, const LoadContext& c, std::string& e);
  static void Remap(Object*& v, const CloneMap& m) { m.Find(v, &v); }
};
template <>
struct FieldCodec<const AudioClip*> {
  static const char* TypeName() { return "clip"; }
  static Json Get(const AudioClip* const& v) { return v ? Json(v->name) : Json(nullptr); }
  static bool Set(const AudioClip*& v, const Json& j, const LoadContext& c, std::string& e);
};

// Component references: "Path" takes the first component of the field's type on that
// object, "Path#N" the N-th; templates as "@Name" or "@Name/Child".
// `typeName` only words the error.
Component* ResolveComponentRef(const Json& j, const LoadContext& c, std::string& e,
                               const char* typeName,
                               const std::function<std::vector<Component*>(Object&)>& candidates);
const char* ComponentTypeNameOf(const std::type_info& t);

template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static std::string TypeName() {
    return std::string("component<") + ComponentTypeNameOf(typeid(T)) + ">";
  }
  static Json Get(T* const& v) { return ComponentRefJson(v); }
  static bool Set(T*& v, const Json& j, const LoadContext& c, std::string& e) {
    Component* r = ResolveComponentRef(j, c, e, ComponentTypeNameOf(typeid(T)), [](Object& o) {
      std::vector<Component*> out;
      for (T* t : o.GetComponents<T>()) out.push_back(t);
      return out;
    });
    if (!e.empty()) return false;
    v = static_cast<T*>(r);
    return true;
  }
  static void Remap(T*& v, const CloneMap& m) {
    Component* to = nullptr;
    if (m.Find(v, &to)) v = static_cast<T*>(to);
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string TypeName() { return std::string("array<") + FieldCodec<T>::TypeName() + ">"; }
  static Json Get(const std::vector<T>& v) {
    Json a = Json::array();
    for (const T& x : v) a.push_back(FieldCodec<T>::Get(x));
    return a;
  }
  static bool Set(std::vector<T>& v, const Json& j, const LoadContext& c, std::string& e) {
    if (!j.is_array()) return e = "expected an array", false;
    // Filled apart from the field, so one bad element leaves the old array whole. The new array
    // replaces the old one and is never appended to it.
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      if (!FieldCodec<T>::Set(out[i], j[i], c, e)) {
        // Nested arrays stack their prefixes: a bad first number in the third inner array reads
        // "[2]: [0]: expected a number".
        e = "[" + std::to_string(i) + "]: " + e;
        return false;
      }
    }
    v = std::move(out);
    return true;
  }
};

// True when a codec has a Remap function, which is how Field tells references from plain values at
// compile time.
template <class C, class = void>
struct HasRemap : std::false_type {};
template <class C>
struct HasRemap<C, std::void_t<decltype(&C::Remap)>> : std::true_type {};

// For elements without Remap the body compiles to nothing, so a vector of int gets a remap
// function that does no work.
template <class T>
void RemapVectorIfRefs(std::vector<T>& v, const CloneMap& m) {
  if constexpr (HasRemap<FieldCodec<T>>::value)
    for (T& x : v) FieldCodec<T>::Remap(x, m);
}

// ---- Declaring a component type. ----

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& t) : t_(t) {}

  // Public fields are settable from scene data; private ones are readable in dumps.
  template <class F, class Owner>
  TypeBuilder& Field(const std::string& name, F Owner::*member, bool isPublic = true) {
    // Owner is deduced apart from T because a pointer to an inherited member has the base class in
    // its type. The check makes sure that the casts to T below can reach the member.
    static_assert(std::is_base_of_v<Owner, T>);
    FieldInfo f;
    f.name = name;
    f.typeName = FieldCodec<F>::TypeName();
    f.isPublic = isPublic;
    f.get = [member](const Component& c) {
      return FieldCodec<F>::Get(static_cast<const T&>(c).*member);
    };
    f.set = [member](Component& c, const Json& j, const LoadContext& ctx, std::string& e) {
      return FieldCodec<F>::Set(static_cast<T&>(c).*member, j, ctx, e);
    };
    if constexpr (HasRemap<FieldCodec<F>>::value) {
      f.remap = [member](Component& c, const CloneMap& m) {
        FieldCodec<F>::Remap(static_cast<T&>(c).*member, m);
      };
    } else if constexpr (IsVector<F>::value) {
      f.remap = [member](Component& c, const CloneMap& m) {
        RemapVectorIfRefs(static_cast<T&>(c).*member, m);
      };
    }
    // Declaring a name again overwrites the earlier entry, which lets a derived type redefine a
    // field it took from its base.
    Replace(std::move(f));
    return *this;
  }
  // Only the flag differs: set is filled in here as well, so code that loads scene data has to
  // look at isPublic itself.
  template <class F, class Owner>
  TypeBuilder& Private(const std::string& name, F Owner::*member) {
    return Field(name, member, false);
  }
  // A read-only value computed for dumps (e.g. "playing" of an audio source).
  TypeBuilder& Computed(const std::string& name, const std::string& typeName,
                        std::function<Json(const T&)> get) {
    // set and remap stay empty, since there is no member to write to; calling an empty
    // std::function throws.
    FieldInfo f;
    f.name = name;
    f.typeName = typeName;
    f.isPublic = false;
    f.get = [get](const Component& c) { return get(static_cast<const T&>(c)); };
    Replace(std::move(f));
    return *this;
  }
  template <class Owner>
  TypeBuilder& Op(const std::string& name, void (Owner::*fn)()) {
    static_assert(std::is_base_of_v<Owner, T>);
    OperationInfo o{name, [fn](Component& c) { (static_cast<T&>(c).*fn)(); }};
    // A replaced operation keeps its position, so an index from FindOperation still leads to the
    // same name.
    for (auto& e : t_.operations)
      if (e.name == name) return e = std::move(o), *this;
    t_.operations.push_back(std::move(o));
    return *this;
  }
  // For lambdas and free functions that take the component. The callable is stored with the type,
  // so whatever it captures must live as long as the registry.
  TypeBuilder& Op(const std::string& name, std::function<void(T&)> fn) {
    t_.operations.push_back({name, [fn](Component& c) { fn(static_cast<T&>(c)); }});
    return *this;
  }
  template <class Owner>
  TypeBuilder& Sequence(const std::string& name, Pause (Owner::*fn)(SequenceState&)) {
    t_.sequences.push_back(
        {name, [fn](Component& c, SequenceState& s) { return (static_cast<T&>(c).*fn)(s); }});
    return *this;
  }
  ComponentType& type() { return t_; }

 private:
  template <class X>
  struct IsVector : std::false_type {};
  template <class X>
  struct IsVector<std::vector<X>> : std::true_type {};
  void Replace(FieldInfo f) {
    t_.refFieldsCount = SIZE_MAX;
    for (auto& e : t_.fields)
      if (e.name == f.name) return void(e = std::move(f));
    t_.fields.push_back(std::move(f));
  }
  ComponentType& t_;
};

// Owns the types and finds them by name or by C++ class. Both maps point at the objects held in
// types_, so an entry must not be removed from there alone.
class Registry {
 public:
  // Declares T under `name`. T must be default-constructible; it is copied for spawns unless
  // it is not copyable, in which case copies start from defaults plus copied field values.
  template <class T>
  TypeBuilder<T> Add(const std::string& name) {
    auto t = std::make_unique<ComponentType>();
    t->name = name;
    t->create = [] { return std::unique_ptr<Component>(new T()); };
    t->hooks = HooksOf<T>();
    if constexpr (std::is_copy_constructible_v<T>) {
      t->clone = [](const Component& c) {
        return std::unique_ptr<Component>(new T(static_cast<const T&>(c)));
      };
    }
    // Taken before the move below empties t. The object itself does not move when types_ grows, so
    // the maps and the builder can keep the plain pointer.
    ComponentType* raw = t.get();
    byName_[name] = raw;
    byType_[std::type_index(typeid(T))] = raw;
    types_.push_back(std::move(t));
    return TypeBuilder<T>(*raw);
  }
  // Starts a derived type's declaration from its base's fields and operations.
  template <class T, class Base>
  TypeBuilder<T> AddDerived(const std::string& name) {
    // Base has to be declared before T; if it is not found, T starts with no inherited entries.
    const ComponentType* base = Find<Base>();
    TypeBuilder<T> b = Add<T>(name);
    if (base) {
      // These are copies made now: fields added to the base later do not reach T. The hooks are
      // not copied, as Add has already worked them out for T itself.
      for (const auto& f : base->fields) b.type().fields.push_back(f);
      for (const auto& o : base->operations) b.type().operations.push_back(o);
      for (const auto& s : base->sequences) b.type().sequences.push_back(s);
    }
    return b;
  }

  const ComponentType* Find(const std::string& name) const;
  template <class T>
  const ComponentType* Find() const {
    auto it = byType_.find(std::type_index(typeid(T)));
    return it == byType_.end() ? nullptr : it->second;
  }
  // typeid on the reference gives the object's actual class, and the match is exact: an undeclared
  // subclass gives null, not the type of its base.
  const ComponentType* FindFor(const Component& c) const {
    auto it = byType_.find(std::type_index(typeid(c)));
    return it == byType_.end() ? nullptr : it->second;
  }
  const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }
  // Every type with its fields (name, type, public) and operations, for `sim --list-components`.
  Json Describe() const;

 private:
  // Kept in order of declaration, which is also the order of Describe.
  std::vector<std::unique_ptr<ComponentType>> types_;
  std::map<std::string, ComponentType*> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

// Needs the registry, so it lives here rather than in object.h.
template <class T>
T* Object::AddComponent() {
  // Null when T was never declared; nothing is added to the object in that case.
  const ComponentType* t = world().registry().template Find<T>();
  return t ? static_cast<T*>(AddComponent(*t)) : nullptr;
}

}  // namespace bs
