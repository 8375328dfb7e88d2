/*
 * Describes the additions' components to the registry, one chain of calls for each type. Field and
 * Private tie a name to a data member and Op ties one to a method. They take member pointers, so a
 * member renamed in its class stops the build here, while the name in quotes stays as written
 * until it is changed by hand.
 */
#include "additions/register_additions.h"

#include "additions/hint.h"
#include "additions/level_haptics.h"
#include "additions/menu_extras.h"
#include "additions/pause_menu.h"
#include "additions/tips.h"
#include "platform/data/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

void RegisterAdditionsComponents(bs::Registry& reg) {
  // The private open can be named here because PauseMenu declares this function a friend. The
  // counted flags and the saved music volume are not registered.
  reg.Add<PauseMenu>("PauseMenu")
      .Field("pauseButton", &PauseMenu::pauseButton)
      .Field("panel", &PauseMenu::panel)
      .Field("levelComplete", &PauseMenu::levelComplete)
      .Field("levelFailed", &PauseMenu::levelFailed)
      .Field("failedHint", &PauseMenu::failedHint)
      .Field("hint", &PauseMenu::hint)
      .Field("musicVolumeWhilePaused", &PauseMenu::musicVolumeWhilePaused)
      .Private("open", &PauseMenu::open)
      .Op("Open", &PauseMenu::Open)
      .Op("Resume", &PauseMenu::Resume)
      .Op("Restart", &PauseMenu::Restart)
      .Op("Levels", &PauseMenu::Levels)
      .Op("MainMenu", &PauseMenu::MainMenu)
      .Op("ShowHint", &PauseMenu::ShowHint)
      .Op("HintAfterLoss", &PauseMenu::HintAfterLoss);

  reg.Add<Hint>("Hint")
      .Field("dot", &Hint::dot)
      .Field("pad", &Hint::pad)
      .Field("seconds", &Hint::seconds)
      .Field("spacing", &Hint::spacing)
      .Private("next", &Hint::next)
      .Private("problem", &Hint::problem)
      .Op("ShowNext", &Hint::ShowNext)
      .Op("Clear", &Hint::Clear);

  // Tips grants the same friendship for showing, which holds the chosen tip's name; its timers and
  // its shown flag are left out.
  reg.Add<Tips>("Tips")
      .Field("card", &Tips::card)
      .Field("cardText", &Tips::cardText)
      .Field("hand", &Tips::hand)
      .Field("handCycle", &Tips::handCycle)
      .Field("showAfter", &Tips::showAfter)
      .Private("showing", &Tips::showing);

  reg.Add<LevelHaptics>("LevelHaptics").Field("medal3", &LevelHaptics::medal3);

  reg.Add<VibrationToggle>("VibrationToggle")
      .Field("label", &VibrationToggle::label)
      .Op("Toggle", &VibrationToggle::Toggle);

  reg.Add<MenuArrival>("MenuArrival").Field("home", &MenuArrival::home);
  reg.Add<HintsUsedText>("HintsUsedText").Field("label", &HintsUsedText::label);
}
