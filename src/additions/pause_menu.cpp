/*
 * Holds the level still under a panel and keeps two things in the additions store: the losses in a
 * row for a level, and which level owes a hint on its next visit. OnFrame watches the complete and
 * failed panels and counts a result once a visit. Open and Resume pair the world's pause with a
 * lower music volume. Restart, Levels and MainMenu go out through Leave, while HintAfterLoss
 * stores a request that OnFirstFrame of the reloaded level takes up.
 */
#include "additions/pause_menu.h"

#include <string>

#include "additions/additions_keys.h"
#include "additions/hint.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/services/services.h"
#include "platform/storage/additions_store.h"

namespace {
std::string LossKey(int buildIndex) {
  return additions_keys::kLossesPrefix + std::to_string(buildIndex);
}
}  // namespace

void PauseMenu::OnFirstFrame() {
  if (panel) panel->SetActive(false);
  if (failedHint) failedHint->SetActive(false);
  bs::AdditionsStore* store = services().additions;
  const int index = world().ActiveScene().buildIndex;
  if (store && store->Has(additions_keys::kHintPending)) {
    const bool here = store->GetInt(additions_keys::kHintPending) == index;
    // Erased whichever level it names: a request for level 4 that meets level 5 first is spent
    // without a hint.
    store->Erase(additions_keys::kHintPending);
    if (here && hint) hint->ShowNext();
  }
}

// A null panel counts as not showing, so a level with neither panel is always playing.
bool PauseMenu::Playing() const {
  return !(levelComplete && levelComplete->activeSelf()) &&
         !(levelFailed && levelFailed->activeSelf());
}

void PauseMenu::DropStale() {
  if (!refs.Changed(world())) return;
  for (bs::Object** o : {&pauseButton, &panel, &levelComplete, &levelFailed, &failedHint})
    StaleRefs::Drop(world(), *o);
  StaleRefs::Drop(world(), hint);
  StaleRefs::Drop(world(), music);
}

void PauseMenu::OnFrame() {
  DropStale();
  if (pauseButton) pauseButton->SetActive(Playing());
  bs::AdditionsStore* store = services().additions;
  if (!store) return;
  const std::string key = LossKey(world().ActiveScene().buildIndex);
  if (levelComplete && levelComplete->activeSelf() && !winCounted) {
    winCounted = true;
    store->Erase(key);  // a win ends the run of losses (and leaves no key behind)
    if (failedHint) failedHint->SetActive(false);
  } else if (levelFailed && levelFailed->activeSelf() && !lossCounted && !winCounted) {
    lossCounted = true;
    // With 1 stored, this loss writes 2 and the Hint button shows; a win erases the key and the
    // run starts over.
    const int losses = store->GetInt(key) + 1;
    store->SetInt(key, losses);
    if (failedHint) failedHint->SetActive(losses >= 2);
  }
}

bool PauseMenu::OnBack() {
  DropStale();
  if (open) {
    MainMenu();
    return true;
  }
  if (!Playing()) return false;
  Open();
  return true;
}

void PauseMenu::Open() {
  DropStale();
  if (open || !Playing()) return;
  open = true;
  if (panel) panel->SetActive(true);
  world().SetPaused(true);
  // Quieter, not stopped: the music goes on across the pause.
  if (bs::Object* m = FindWithTag("Music")) music = m->GetComponent<bs::AudioSource>();
  if (music) {
    // Kept so that Resume can put it back: 0.8 drops to 0.28 at the default factor, then returns
    // to 0.8.
    musicVolume = music->volume;
    music->volume = musicVolume * musicVolumeWhilePaused;
  }
}

void PauseMenu::Resume() {
  if (!open) return;
  DropStale();
  open = false;
  if (panel) panel->SetActive(false);
  if (music) music->volume = musicVolume;
  music = nullptr;
  world().SetPaused(false);
}

void PauseMenu::Leave() {
  // Resume puts the music's volume back before the load, but it also unpauses the world, so the
  // pause is set again below.
  Resume();
  // A load at once: no delayed call of the level's flow is left to count a win or a loss.
  world().SetPaused(true);
}

void PauseMenu::Restart() {
  Leave();
  world().LoadScene(world().ActiveScene().buildIndex);
}

void PauseMenu::Levels() {
  Leave();
  if (bs::AdditionsStore* store = services().additions)
    store->SetString(additions_keys::kMenuOpen, "levels");
  world().LoadScene(std::string("MainMenu"));
}

void PauseMenu::MainMenu() {
  Leave();
  world().LoadScene(std::string("MainMenu"));
}

void PauseMenu::ShowHint() {
  Resume();
  // Resume returns before its own DropStale when the panel is not open, so hint is checked here as
  // well.
  DropStale();
  if (hint) hint->ShowNext();
}

void PauseMenu::HintAfterLoss() {
  if (bs::AdditionsStore* store = services().additions)
    store->SetInt(additions_keys::kHintPending, world().ActiveScene().buildIndex);
  world().SetPaused(true);
  world().LoadScene(world().ActiveScene().buildIndex);
}
