/*
 * Describes GameControl to the registry, so that its counters and operations can be reached by
 * name from scene data and bindings.
 */
#include "state/register_state.h"

#include "platform/data/registry.h"
#include "state/game_control.h"

// GameControl names this function a friend because CargarMainMenu and CloseApp are private and
// their addresses are taken here. GameControl schedules both by these same strings, so keep the
// spellings in step.
void RegisterStateComponents(bs::Registry& reg) {
  reg.Add<GameControl>("GameControl")
      .Field("muertesEnemigas", &GameControl::muertesEnemigas)
      .Field("contadorRebotes", &GameControl::contadorRebotes)
      .Field("maximosRebotes", &GameControl::maximosRebotes)
      .Field("disparos", &GameControl::disparos)
      .Field("puntos", &GameControl::puntos)
      .Field("ammo", &GameControl::ammo)
      .Field("muertePlayer", &GameControl::muertePlayer)
      .Field("playerMuertePlayer", &GameControl::playerMuertePlayer)
      .Field("enemyMuertePlayer", &GameControl::enemyMuertePlayer)
      .Field("noAmmoFail", &GameControl::noAmmoFail)
      .Field("noInternetText", &GameControl::noInternetText)
      .Op("SaveStats", &GameControl::SaveStats)
      .Op("CargarUltimoNivelJugado", &GameControl::CargarUltimoNivelJugado)
      .Op("BorrarDatos", &GameControl::BorrarDatos)
      .Op("CargarMainMenu", &GameControl::CargarMainMenu)
      .Op("CloseApp", &GameControl::CloseApp);
}
