#pragma once

namespace bs {
class Registry;
}

// Enemies, the player's damage and walk, and the small scene utilities.
void RegisterActorComponents(bs::Registry& reg);
