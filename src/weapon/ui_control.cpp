/*
 * Writes the level number once, then copies the bounce limit and ammunition from the GameControl
 * on the MainCamera object each frame. Without that controller, only the level number is set.
 */
#include "weapon/ui_control.h"

#include <string>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/game_control.h"

namespace {
constexpr bs::Color kLit{1.f, 0.92156863f, 0.015686275f, 1.f};
constexpr bs::Color kDark{0.f, 0.f, 0.f, 1.f};
}  // namespace

void UIControl::OnFirstFrame() {
  if (bs::Object* mainCamera = FindWithTag("MainCamera"))
    gCon = mainCamera->GetComponent<GameControl>();
  if (levelNumber) levelNumber->text = std::to_string(world().ActiveScene().buildIndex);
}

void UIControl::OnFrame() {
  if (!gCon) return;
  if (rebotesMaxText) rebotesMaxText->text = std::to_string(gCon->maximosRebotes);
  const int a = gCon->ammo;
  // Out of range lasts one frame, until the controller's clamp: keep what is shown.
  if (a < 0 || a > 6) return;
  bs::Image* icons[] = {bullet1, bullet2, bullet3, bullet4, bullet5, bullet6};
  // With 4 rounds, icons 0 to 3 take kLit and icons 4 and 5 take kDark.
  for (int i = 0; i < 6; ++i)
    if (icons[i]) icons[i]->color = i < a ? kLit : kDark;
}
