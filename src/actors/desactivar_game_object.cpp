/*
 * Deactivates its own object when called; the object is not destroyed.
 */
#include "actors/desactivar_game_object.h"

#include "platform/core/object.h"

void DesactivarGameObject::DisableGameObject() { object().SetActive(false); }
