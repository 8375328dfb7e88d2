#include "app/register_game.h"

#include "platform/data/registry.h"

// The game's behaviour components; each subsystem adds its registration call here.
void RegisterGameComponents(bs::Registry& registry) {}
