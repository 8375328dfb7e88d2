/*
 * Destroys the object behind any collider that enters, without a tag check.
 */
#include "actors/destructores_fuera_de_pantalla.h"

#include "platform/core/world.h"
#include "platform/physics/physics.h"

void DestructoresFueraDePantalla::OnTriggerEnter(bs::Collider& other) { Destroy(&other.object()); }
