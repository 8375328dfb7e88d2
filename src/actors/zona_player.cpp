/*
 * Starts the player's walk when the zone is pressed, while the trigger events keep enZona in step
 * with whether an object tagged Player is inside.
 */
#include "actors/zona_player.h"

#include "actors/mover_player.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "platform/services/log.h"
#include "platform/services/services.h"

void ZonaPlayer::OnPress() {
  if (enZona) return;
  if (movPlayer) movPlayer->walk = true;
  services().log->Info("pulsado zona 1");
}

void ZonaPlayer::OnTriggerEnter(bs::Collider& other) {
  if (other.object().tag == "Player") enZona = true;
}

void ZonaPlayer::OnTriggerExit(bs::Collider& other) {
  if (other.object().tag == "Player") enZona = false;
}
