#pragma once
#include <string>
#include <vector>

#include "platform/data/registry.h"

namespace bs {

class Object;
class World;

// A call that a button or slider makes when used, set up in scene data:
//   {"target": "Canvas/Menu", "component": "GameObject", "operation": "SetActive",
//    "argument": false}
// `component` is a registered type name, found on the target object, or "GameObject" for
// the object's built-ins. `operation` is, in order of lookup:
//   - a registered operation of the type (no argument);
//   - "SetEnabled" with a bool: switches the component on or off;
//   - a public field of the type with an argument: sets the field to it;
//   - for "GameObject": "SetActive" with a bool.
struct Binding {
  std::string target;     // "A/B/C" from a scene root, or "@Template/Child"
  std::string component;  // type name or "GameObject"
  std::string operation;
  Json argument;  // null when there is none; bool, number or string
  // Set when the target lies in a template, so copies of the template point at their own
  // part. Scene targets are looked up by path at each call and can never dangle.
  Object* templateTarget = nullptr;
  // The copy's own target part was destroyed: the binding names nothing now, rather than
  // falling back on the template's part.
  bool targetGone = false;

  // "Menu/Button.GameObject.SetActive(false)": how errors name a binding.
  std::string Describe() const;
};

// The object a binding's path names, active or not; null when there is none.
Object* ResolveBindingTarget(const Binding& b, const World& world);
// Checks that the target exists and has the component and operation, with a fitting
// argument. On failure *error says what is wrong (without naming the binding's owner).
bool CheckBinding(const Binding& b, const World& world, std::string* error);
// Runs the binding; on failure logs nothing and returns false with *error set.
bool InvokeBinding(const Binding& b, World& world, std::string* error);
// Runs every binding in order; failures go to the developer log as errors naming
// `owner` and the list (e.g. "Canvas/Play Button Button.onClick[0]").
void InvokeBindings(const std::vector<Binding>& list, World& world, const Component& owner,
                    const char* listName);

// The check for a whole scene, for the scene loader to call once every object exists:
// every binding of every Button and Slider under `root` (or in the world, templates
// excluded) must pass CheckBinding. The first failure is reported naming the owner object,
// the list and the index.
bool ValidateBindings(const Object& root, std::string* error);
bool ValidateBindings(const World& world, std::string* error);

template <>
struct FieldCodec<Binding> {
  static const char* TypeName() { return "binding"; }
  static Json Get(const Binding& v);
  static bool Set(Binding& v, const Json& j, const LoadContext& c, std::string& e);
  static void Remap(Binding& v, const CloneMap& m) {
    Object* to = nullptr;
    if (!m.Find(v.templateTarget, &to)) return;
    // A template that goes with its scene leaves the name to be looked up again.
    if (!to && !v.templateTarget->isTemplate()) v.targetGone = true;
    v.templateTarget = to;
  }
};

}  // namespace bs
