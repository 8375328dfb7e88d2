/*
 * Derives locks, medal outlines and page texts each frame from the buttons and images LevelManager
 * holds, and answers taps on locked tiles. A press stores the locked level; a release on the same
 * tile without much travel shows the hint and starts the Shake sequence. One tile shakes at a
 * time: its level and resting x are kept so that EndShake can put it back.
 */
#include "menus/level_locks.h"

#include <algorithm>
#include <cmath>

#include "menus/level_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_element.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layout.h"

namespace {

// 80 levels over 8 pages make 10 a page.
constexpr int kPerPage = LevelManager::kLevels / LevelManager::kPages;
// Must equal the distance LevelManager slides for one page, ten moves of 212.3, or the page worked
// out in ShowLooks drifts from the one in view.
constexpr float kPageWidth = 2123.f;
// Side to side, dying away: 0.3 s in all.
constexpr float kShake[] = {16.f, -16.f, 12.f, -12.f, 6.f, -6.f};
constexpr float kShakeStep = 0.05f;
constexpr float kTapTravel = 60.f;  // reference units a tap may drift

// LevelManager paints an earned medal white and the others opaque black, so the colour tells them
// apart where alpha would not.
bool Earned(const bs::Image& m) { return m.color.r > 0.5f && m.color.g > 0.5f; }

}  // namespace

void LevelLocks::OnFirstFrame() {
  manager = GetComponent<LevelManager>();
  ShowLooks();
}

void LevelLocks::OnFrame() {
  if (!manager) return;
  ShowLooks();
  // The UI's reading: a press on a tile, locked or not, is kept from the world behind.
  const bs::PointerState& p = world().uiPointer();
  auto under = [&] {
    return LevelUnder(bs::UiRaycast(world(), p.screenPosition, p.screenWidth, p.screenHeight));
  };
  if (p.pressedThisFrame) {
    pressedAt = p.screenPosition;
    // Level 1 is left out below because the hint names the level before the tapped one.
    const int n = under();
    const auto& b = manager->levelsButtons;
    pressedLocked =
        n > 1 && n <= static_cast<int>(b.size()) && b[n - 1] && !b[n - 1]->interactable ? n : 0;
  }
  if (!p.releasedThisFrame) return;
  const int n = pressedLocked;
  // Cleared before any of the returns below, so one press answers to one release at most.
  pressedLocked = 0;
  // A finger that travelled was turning the page, not tapping.
  const float unit = bs::UiPixelScale(object(), p.screenWidth, p.screenHeight);
  // Dividing by the scale turns pixels into reference units, so the permitted drift is alike on
  // every screen size: at 2 pixels a unit, 120 pixels are 60 units and still a tap.
  const float dx = (p.screenPosition.x - pressedAt.x) / unit;
  const float dy = (p.screenPosition.y - pressedAt.y) / unit;
  if (n == 0 || under() != n || dx * dx + dy * dy > kTapTravel * kTapTravel) return;
  if (hintText)
    hintText->text =
        "Win a medal on level " + std::to_string(n - 1) + " to open level " + std::to_string(n);
  // A hide still pending from an earlier tap would cut the new hint short.
  CancelCalls("HideHint");
  ScheduleCall("HideHint", hintSeconds);
  // Must come before shakeBaseX is read. A tile resting at 100 and tapped again while at 116 would
  // otherwise take 116 as its rest and stay there.
  EndShake(true);
  shaking = n;
  shakeBaseX = manager->levelsButtons[n - 1]->object().localPosition.x;
  StartSequence("Shake");
}

void LevelLocks::HideHint() {
  if (hintText) hintText->text.clear();
}

// Climbs from the object hit through its parents, so a hit on something inside a tile counts as
// the tile. Nothing hit gives 0.
int LevelLocks::LevelUnder(bs::Object* hit) const {
  const auto& b = manager->levelsButtons;
  for (; hit; hit = hit->parent())
    for (size_t i = 0; i < b.size(); ++i)
      if (b[i] && &b[i]->object() == hit) return static_cast<int>(i) + 1;
  return 0;
}

void LevelLocks::ShowLooks() {
  if (!manager) return;
  const auto& buttons = manager->levelsButtons;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i])
      if (bs::Object* lock = buttons[i]->object().FindChild("Lock"))
        lock->SetActive(!buttons[i]->interactable);
  // A medal still to be won shows its outline in place of the specified black tint.
  for (const auto& medals : manager->medallasNivel)
    for (bs::Image* m : medals) {
      if (!m) continue;
      const bool earned = Earned(*m);
      m->enabled = earned;
      if (bs::Object* slot = m->object().FindChild("Slot")) slot->SetActive(!earned);
    }
  // The page in view, from where the strip stands: mid-slide it changes halfway across.
  int page = 1;
  if (manager->botonesTrans) {
    const float x = manager->botonesTrans->object().localPosition.x;
    // The strip moves left as pages go up: x = -1000 rounds to 0 and gives page 1, x = -1200
    // rounds to 1 and gives page 2. The clamp keeps the indexes below in range.
    page = std::clamp(static_cast<int>(std::lround(-x / kPageWidth)) + 1, 1, LevelManager::kPages);
  }
  if (chapterText && page <= static_cast<int>(chapterNames.size()))
    chapterText->text = std::to_string(page) + " \xC2\xB7 " + chapterNames[page - 1];
  if (medalsText) {
    int won = 0;
    // Page 2 covers elements 10 to 19, which are levels 11 to 20.
    for (int n = (page - 1) * kPerPage; n < page * kPerPage; ++n)
      for (bs::Image* m : manager->medallasNivel[n]) won += m && Earned(*m);
    medalsText->text = "Medals " + std::to_string(won) + "/" + std::to_string(kPerPage * 3);
  }
}

bs::Pause LevelLocks::Shake(bs::SequenceState& s) {
  constexpr int kSteps = sizeof kShake / sizeof kShake[0];
  if (!manager || shaking == 0) return bs::Pause::Done();
  bs::Object& tile = manager->levelsButtons[shaking - 1]->object();
  // Each offset is added to the resting x, not to the present one, so the swings do not add up.
  // Steps 0 to 5 move the tile and step 6 ends the shake.
  if (s.step < kSteps) {
    bs::Vec3 at = tile.localPosition;
    at.x = shakeBaseX + kShake[s.step];
    tile.SetLocalPosition(at);
    return bs::Pause::For(kShakeStep);
  }
  EndShake(false);
  return bs::Pause::Done();
}

void LevelLocks::EndShake(bool stop) {
  if (shaking == 0) return;
  // Shake itself passes false, since it ends by returning Done; a new tap passes true to stop a
  // sequence still running.
  if (stop) StopSequences("Shake");
  bs::Object& tile = manager->levelsButtons[shaking - 1]->object();
  bs::Vec3 at = tile.localPosition;
  at.x = shakeBaseX;
  tile.SetLocalPosition(at);
  shaking = 0;
}
