/*
 * Turns presses and releases of the pointer into button clicks and slider drags, and hides them
 * from the game while a control owns them. Run handles one frame: it finds the pressed control,
 * moves dragged sliders, clears the pointer for later readers and then settles a release. Dragging
 * has to come before the clearing, because it reads the same flags.
 */
#include "platform/ui/ui_system.h"

#include <memory>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_layout.h"

namespace bs {

struct UiPointerAccess {
  static bool& Pressed(Button& b) { return b.pressed_; }
  static bool& Dragging(Slider& s) { return s.dragging_; }
};

namespace {

struct UiPointer {
  bool anyPressed = false;
  bool anyDragging = false;
  bool taken = false;  // the press began on a control: the world behind never sees it
};

// The control a pointer target belongs to: the nearest Button or Slider at or above it.
Component* ControlOf(Object* o) {
  // On one object a Button goes before a Slider. Controls that are not live are passed over and
  // the search goes on upwards.
  for (; o; o = o->parent()) {
    if (auto* b = o->GetComponent<Button>(); b && b->IsLive()) return b;
    if (auto* s = o->GetComponent<Slider>(); s && s->IsLive()) return s;
  }
  return nullptr;
}

void Drag(Slider& s, Vec2 at, int w, int h) {
  const Rect r = ComputeScreenRect(s.object(), w, h);
  // A pointer 50 pixels into a rectangle 200 wide gives 0.25. Without a width there is nothing to
  // divide by, and the value stays.
  if (r.w > 0.f) s.SetNormalizedValue((at.x - r.x) / r.w);
}

void Run(World& world, UiPointer& st) {
  const PointerState& p = world.pointer();
  const int w = p.screenWidth, h = p.screenHeight;
  if (p.pressedThisFrame) {
    Component* c = ControlOf(UiRaycast(world, p.screenPosition, w, h));
    st.taken = c != nullptr;
    if (auto* b = dynamic_cast<Button*>(c); b && b->interactable) {
      UiPointerAccess::Pressed(*b) = true;
      st.anyPressed = true;
    } else if (auto* s = dynamic_cast<Slider*>(c); s && s->interactable) {
      UiPointerAccess::Dragging(*s) = true;
      st.anyDragging = true;
    }
  }
  if (st.anyDragging && (p.held || p.pressedThisFrame || p.releasedThisFrame)) {
    for (Slider* s : world.FindAllOfType<Slider>())
      if (s->dragging() && s->IsLive() && s->interactable) Drag(*s, p.screenPosition, w, h);
  }
  // p and game refer to the same pointer state, so the release must be read before it is cleared
  // below.
  const bool released = p.releasedThisFrame;
  if (st.taken) {
    // Frame hooks come after the UI: they read a pointer that is not pressed at all.
    PointerState& game = world.pointer();
    game.held = game.pressedThisFrame = game.releasedThisFrame = false;
    if (released) st.taken = false;
  }
  if (!released) return;
  if (st.anyPressed) {
    // Found once, before a click can change the scene. Null or a slider matches no button, so
    // letting go elsewhere clicks nothing.
    Component* over = ControlOf(UiRaycast(world, p.screenPosition, w, h));
    for (Button* b : world.FindAllOfType<Button>()) {
      if (!b->pressed()) continue;
      UiPointerAccess::Pressed(*b) = false;
      if (b == over) b->Click();
    }
  }
  if (st.anyDragging)
    for (Slider* s : world.FindAllOfType<Slider>()) UiPointerAccess::Dragging(*s) = false;
  st.anyPressed = st.anyDragging = false;
}

}  // namespace

bool PointerOverControl(World& world) {
  const PointerState& p = world.pointer();
  return ControlOf(UiRaycast(world, p.screenPosition, p.screenWidth, p.screenHeight)) != nullptr;
}

void CancelUiPresses(World& world) {
  // The state's taken flag is untouched, so the rest of the press stays hidden from the game.
  // Slider drags go on.
  for (Button* b : world.FindAllOfType<Button>()) UiPointerAccess::Pressed(*b) = false;
}

void InstallUiSystem(World& world) {
  auto state = std::make_shared<UiPointer>();
  world.uiPointerSystem = [state](World& w) { Run(w, *state); };
}

}  // namespace bs
