#include "menus/level_manager.h"

#include <string>

#include "platform/core/world.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_element.h"
#include "platform/ui/text.h"
#include "state/pref_keys.h"

namespace {

constexpr bs::Color kEarned{1.f, 1.f, 1.f, 1.f};
constexpr bs::Color kNotEarned{0.f, 0.f, 0.f, 1.f};
// One move of a slide; ten of them make the 2123 units between pages. The bound sits half a
// move past the tenth, and in single precision the eleventh offset lands beyond it.
constexpr float kMove = 212.3f;
constexpr float kBound = 2335.3f;
constexpr float kMovePause = 0.05f;

}  // namespace

void LevelManager::OnFirstFrame() {
  const bs::PrefStore& prefs = *services().prefs;
  for (int n = 1; n <= kLevels; ++n) level[n - 1] = prefs.GetInt(LevelKey(n), 0);

  for (int n = 1; n <= kLevels; ++n) {
    const int v = level[n - 1];
    // A record no game could write leaves the level as the scene set it up.
    if (v < 0 || v > 3) continue;
    const std::vector<bs::Image*>& medals = medallasNivel[n - 1];
    for (int i = 0; i < 3; ++i)
      if (i < static_cast<int>(medals.size()) && medals[i])
        medals[i]->color = v > i ? kEarned : kNotEarned;
    // Level 1 is always open; each later one opens on a medal of the one before.
    if (n < kLevels && n < static_cast<int>(levelsButtons.size()) && levelsButtons[n])
      levelsButtons[n]->interactable = v >= 1;
  }
}

void LevelManager::OnFrame() {
  // Mid-slide the sequence owns the arrows.
  if (levelsButtonsMoving) return;
  if (prev) prev->SetActive(currentPage != 1);
  if (next) next->SetActive(currentPage != kPages);
}

void LevelManager::CallNextPage() { StartSequence("NextPage"); }

void LevelManager::CallPrevPage() { StartSequence("PrevPage"); }

void LevelManager::LoadLevel(int n) { ScheduleCall("CargaL" + std::to_string(n), 1.f); }

void LevelManager::CargaL(int n) { world().LoadScene(n); }

void LevelManager::DisableGameObject() { object().SetActive(false); }

bs::Pause LevelManager::NextPage(bs::SequenceState& s) { return Slide(s, -1.f); }

bs::Pause LevelManager::PrevPage(bs::SequenceState& s) { return Slide(s, 1.f); }

// direction -1 slides the strip left (the next page), +1 right (the previous one).
bs::Pause LevelManager::Slide(bs::SequenceState& s, float direction) {
  const bool forward = direction < 0.f;
  bs::Button* pressed = forward ? nextButton : prevButton;
  bs::Object* other = forward ? prev : next;
  enum { kStart, kMoving, kRelease, kSettle, kEnd };
  switch (s.step) {
    case kStart:
      if (forward ? currentPage > kPages - 1 : currentPage < 2) return bs::Pause::Done();
      slideStartX = botonesTrans ? botonesTrans->object().localPosition.x : 0.f;
      if (pressed) pressed->interactable = false;
      if (other) other->SetActive(false);
      levelsButtonsMoving = true;
      slideOffset = 0.f;
      PlaceStrip();
      return bs::Pause::For(kMovePause);
    case kMoving:
      slideOffset += direction * kMove;
      if (direction * slideOffset <= kBound) {
        PlaceStrip();
        s.step = kMoving - 1;  // the runner moves on by one: stay on this step
        return bs::Pause::For(kMovePause);
      }
      currentPage += forward ? 1 : -1;
      if (pageText) pageText->text = std::to_string(currentPage) + "/8";
      return bs::Pause::NextFrame();
    case kRelease:
      if (pressed) pressed->interactable = true;
      return bs::Pause::NextFrame();
    case kSettle:
      levelsButtonsMoving = false;
      return bs::Pause::NextFrame();
    default:
      return bs::Pause::Done();
  }
}

void LevelManager::PlaceStrip() {
  if (botonesTrans) botonesTrans->object().SetLocalPosition({slideStartX + slideOffset, 0.f, 0.f});
}
