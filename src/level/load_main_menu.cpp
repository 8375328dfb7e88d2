/*
 * Schedules CargaMainMenu by name for one second later, loading scene MainMenu.
 */
#include "level/load_main_menu.h"

#include <string>

#include "platform/core/world.h"

void LoadMainMenu::OnFirstFrame() { ScheduleCall("CargaMainMenu", 1.f); }

void LoadMainMenu::CargaMainMenu() { world().LoadScene(std::string("MainMenu")); }
