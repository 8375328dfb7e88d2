#pragma once
#include "platform/core/component.h"

namespace bs {
class Object;
class Registry;
}  // namespace bs

// The level's counters, on the object tagged MainCamera. Every other game component changes
// them in place; a scene load starts them afresh.
class GameControl : public bs::Component {
 public:
  int muertesEnemigas = 0;
  int contadorRebotes = 0;
  int maximosRebotes = 5;
  int disparos = 0;
  int puntos = 0;
  int ammo = 15;  // seen as 6 from the first frame on: the clamp
  bool muertePlayer = false;
  int playerMuertePlayer = 0;
  int enemyMuertePlayer = 0;
  int noAmmoFail = 0;
  bs::Object* noInternetText = nullptr;  // found by tag at the first frame

  void OnFirstFrame() override;
  void OnFrame() override;

  // Folds this level's counters into the lifetime statistics; once per won level.
  void SaveStats();
  void CargarUltimoNivelJugado();
  void BorrarDatos();

 private:
  friend void RegisterStateComponents(bs::Registry& registry);

  void CargarMainMenu();
  bool erasing_ = false;  // BorrarDatos ran: the menu reload empties the store once more
  void CloseApp();
};
