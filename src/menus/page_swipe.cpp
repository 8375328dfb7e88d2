#include "menus/page_swipe.h"

#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"

namespace {

bool IsUnder(const bs::Object* o, const bs::Object& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

}  // namespace

void PageSwipe::OnFrame() {
  bs::World& w = world();
  // The UI's reading: a drag that starts on a tile is the tile's press to the world behind.
  const bs::PointerState& p = w.uiPointer();
  if (p.pressedThisFrame) {
    // Only a drag that starts on this screen, not on a page shown over it.
    tracking = IsUnder(bs::UiRaycast(w, p.screenPosition, p.screenWidth, p.screenHeight), object());
    turned = false;
    start = p.screenPosition;
  }
  if (tracking && !turned && (p.held || p.releasedThisFrame)) {
    const float unit = bs::UiPixelScale(object(), p.screenWidth, p.screenHeight);
    const float dx = (p.screenPosition.x - start.x) / unit;
    const float dy = (p.screenPosition.y - start.y) / unit;
    if (std::fabs(dx) >= distance && std::fabs(dx) > 2.f * std::fabs(dy)) {
      turned = true;
      bs::CancelUiPresses(w);  // the tile under the finger was not tapped
      // A finger moving left brings the next page in from the right.
      if (bs::Button* arrow = dx < 0.f ? nextButton : prevButton) arrow->Click();
    }
  }
  if (p.releasedThisFrame || !p.held) tracking = false;
}
