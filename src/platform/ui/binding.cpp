/*
 * Carries out the calls that buttons and sliders make, from bindings that name an object, a
 * component and an operation as text. Reading one from JSON checks its shape and resolves a
 * template target; whether the names fit together is decided by Classify, which both CheckBinding
 * and InvokeBinding go through, so validation and the real call apply the same rules. Validation
 * stops at the first failure, while a running list logs a failure and goes on.
 */
#include "platform/ui/binding.h"

#include "platform/core/world.h"
#include "platform/services/json_text.h"
#include "platform/services/log.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"

namespace bs {

namespace {

constexpr const char* kGameObject = "GameObject";

// Whether a constant fits a field's declared type; richer types are checked when set.
bool ArgumentFits(const FieldInfo& f, const Json& arg) {
  // A float field takes both 3 and 3.5, while an int field refuses 3.5. A type not listed here
  // lets any non-null value through, so such a binding can pass CheckBinding and still be refused
  // by the field's setter when it runs.
  if (f.typeName == "bool") return arg.is_boolean();
  if (f.typeName == "int") return arg.is_number_integer();
  if (f.typeName == "float") return arg.is_number();
  if (f.typeName == "string") return arg.is_string();
  return !arg.is_null();
}

// What a binding's operation is on its type, once found.
enum class OpKind { Operation, SetEnabled, Field, SetActive };

// The outputs are filled step by step: target and comp may already be set when this returns false,
// and kind is written only just before success. Callers may use the three only after true. error
// may be null.
bool Classify(const Binding& b, const World& world, Object** target, Component** comp, OpKind* kind,
              std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  Object* o = ResolveBindingTarget(b, world);
  if (!o) return fail("no object \"" + b.target + "\"");
  *target = o;
  *comp = nullptr;
  // Tested before the registry lookup, so this name stands for the object itself even if a type
  // were registered under it. comp stays null on this path.
  if (b.component == kGameObject) {
    if (b.operation != "SetActive")
      return fail("GameObject has no operation \"" + b.operation + "\" (only SetActive)");
    if (!b.argument.is_boolean()) return fail("GameObject.SetActive needs true or false");
    *kind = OpKind::SetActive;
    return true;
  }
  const ComponentType* type = world.registry().Find(b.component);
  if (!type) return fail("unknown component type \"" + b.component + "\"");
  Component* c = o->GetComponentByTypeName(b.component);
  if (!c) return fail("\"" + o->Path() + "\" has no " + b.component);
  *comp = c;
  // Operations win over a field of the same name. A match that comes with an argument fails here
  // instead of going on to the field, so such a field cannot be set through a binding.
  if (type->FindOperation(b.operation) >= 0) {
    if (!b.argument.is_null()) return fail(b.component + "." + b.operation + " takes no argument");
    *kind = OpKind::Operation;
    return true;
  }
  if (b.operation == "SetEnabled") {
    if (!b.argument.is_boolean()) return fail(b.component + ".SetEnabled needs true or false");
    *kind = OpKind::SetEnabled;
    return true;
  }
  const FieldInfo* f = type->FindField(b.operation);
  // A field that is not public or has no setter falls through and is reported as if it did not
  // exist.
  if (f && f->isPublic && f->set) {
    if (b.argument.is_null())
      return fail("setting " + b.component + "." + b.operation + " needs an argument");
    if (!ArgumentFits(*f, b.argument))
      return fail(b.component + "." + b.operation + " is of type " + f->typeName + ", not " +
                  JsonExcerpt(b.argument));
    *kind = OpKind::Field;
    return true;
  }
  return fail(b.component + " has no operation or field \"" + b.operation + "\"");
}

// f returns false to stop the walk, and that false is passed on, so true means that no binding was
// turned down. Components other than buttons and sliders are passed over.
template <class F>
bool ForEachBinding(const Object& o, F&& f) {
  for (const auto& c : o.components()) {
    if (const auto* b = dynamic_cast<const Button*>(c.get())) {
      for (size_t i = 0; i < b->onClick.size(); ++i)
        if (!f(*c, "onClick", i, b->onClick[i])) return false;
    } else if (const auto* s = dynamic_cast<const Slider*>(c.get())) {
      for (size_t i = 0; i < s->onValueChanged.size(); ++i)
        if (!f(*c, "onValueChanged", i, s->onValueChanged[i])) return false;
    }
  }
  return true;
}

std::string OwnerName(const Component& owner, const char* list, size_t i) {
  return "object \"" + owner.object().Path() + "\", " + owner.type().name + "." + list + "[" +
         std::to_string(i) + "]";
}

bool ValidateObject(const Object& o, const World& world, std::string* error) {
  return ForEachBinding(o,
                        [&](const Component& owner, const char* list, size_t i, const Binding& b) {
                          // CheckBinding's text does not name the owner, so it is caught here
                          // first and then prefixed with the object, list and index.
                          std::string why;
                          if (CheckBinding(b, world, &why)) return true;
                          if (error)
                            *error = OwnerName(owner, list, i) + " " + b.Describe() + ": " + why;
                          return false;
                        });
}

bool ValidateTree(const Object& o, const World& world, std::string* error) {
  if (!ValidateObject(o, world, error)) return false;
  for (const Object* c : o.children())
    if (!ValidateTree(*c, world, error)) return false;
  return true;
}

}  // namespace

std::string Binding::Describe() const {
  std::string s = target + " " + component + "." + operation;
  if (!argument.is_null()) s += "(" + JsonExcerpt(argument) + ")";
  return s;
}

Object* ResolveBindingTarget(const Binding& b, const World& world) {
  // A copy whose part was destroyed has targetGone set and a null pointer, so it ends here with
  // null and never reaches the path, which would find the template's own part.
  if (b.templateTarget || b.targetGone) return b.templateTarget;
  if (b.target.empty()) return nullptr;
  // "@Enemy/Gun/Tip" splits at the first slash into the template Enemy and the child path Gun/Tip.
  // For "@Enemy" there is no slash, substr takes the whole name and the template itself is the
  // answer.
  if (b.target[0] == '@') {
    const std::string rest = b.target.substr(1);
    const size_t slash = rest.find('/');
    Object* t = world.FindTemplate(rest.substr(0, slash));
    if (!t || slash == std::string::npos) return t;
    return t->FindChild(rest.substr(slash + 1));
  }
  return world.FindByPath(b.target);
}

bool CheckBinding(const Binding& b, const World& world, std::string* error) {
  Object* o;
  Component* c;
  OpKind k;
  return Classify(b, world, &o, &c, &k, error);
}

bool InvokeBinding(const Binding& b, World& world, std::string* error) {
  Object* o;
  Component* c;
  OpKind k;
  // Looked up afresh at each call, since objects may have come or gone since validation. Success
  // also gives the cases below what they rely on: a boolean argument for SetActive and SetEnabled,
  // a non-null c for all but SetActive, and a field with a setter.
  if (!Classify(b, world, &o, &c, &k, error)) return false;
  switch (k) {
    case OpKind::SetActive:
      o->SetActive(b.argument.get<bool>());
      return true;
    case OpKind::Operation:
      c->CallOperation(b.operation);
      return true;
    case OpKind::SetEnabled:
      c->enabled = b.argument.get<bool>();
      return true;
    case OpKind::Field: {
      std::string e;
      if (c->type().FindField(b.operation)->set(*c, b.argument, LoadContext{}, e)) return true;
      if (error) *error = b.component + "." + b.operation + ": " + e;
      return false;
    }
  }
  return false;
}

void InvokeBindings(const std::vector<Binding>& list, World& world, const Component& owner,
                    const char* listName) {
  // A binding may change the list's owner; run the calls as they stood when used.
  const std::vector<Binding> calls = list;
  for (size_t i = 0; i < calls.size(); ++i) {
    std::string why;
    // Each binding is resolved at its turn, so it meets the world as the earlier ones left it. A
    // failure does not keep the rest from running.
    if (InvokeBinding(calls[i], world, &why)) continue;
    if (Log* log = world.services().log)
      log->Error(OwnerName(owner, listName, i) + " " + calls[i].Describe() + ": " + why);
  }
}

bool ValidateBindings(const Object& root, std::string* error) {
  return ValidateTree(root, root.world(), error);
}

bool ValidateBindings(const World& world, std::string* error) {
  // Checks each listed object on its own, without descending into its children.
  for (const Object* o : world.objects())
    if (!o->destroyed() && !ValidateObject(*o, world, error)) return false;
  return true;
}

Json FieldCodec<Binding>::Get(const Binding& v) {
  // templateTarget is not written: the "@" path in target is enough for Set to find the part
  // again.
  Json j = {{"target", v.target}, {"component", v.component}, {"operation", v.operation}};
  if (!v.argument.is_null()) j["argument"] = v.argument;
  return j;
}

bool FieldCodec<Binding>::Set(Binding& v, const Json& j, const LoadContext& c, std::string& e) {
  if (!j.is_object())
    return e = "a binding must be {\"target\", \"component\", \"operation\"}", false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k != "target" && k != "component" && k != "operation" && k != "argument")
      return e = "binding has an unknown key \"" + k + "\"", false;
  }
  // Built apart and moved into v only at the end, so a rejected binding leaves v as it was.
  Binding b;
  for (const char* key : {"target", "component", "operation"}) {
    // Refusing empty strings here is also what lets target[0] be read further down.
    if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
      return e = std::string("binding needs \"") + key + "\" as a non-empty string", false;
  }
  b.target = j["target"].get<std::string>();
  b.component = j["component"].get<std::string>();
  b.operation = j["operation"].get<std::string>();
  if (j.contains("argument")) {
    const Json& a = j["argument"];
    if (!a.is_null() && !a.is_boolean() && !a.is_number() && !a.is_string())
      return e = "binding argument must be true, false, a number or a string", false;
    b.argument = a;
  }
  // Template parts are held directly, so each copy of a template gets its own part.
  if (b.target[0] == '@' && !FieldCodec<Object*>::Set(b.templateTarget, Json(b.target), c, e))
    return e = "binding target: " + e, false;
  v = std::move(b);
  return true;
}

}  // namespace bs
