#pragma once

namespace bs {
class Registry;
}

// Defined in register_game.cpp, which every game subsystem extends with its own line.
void RegisterGameComponents(bs::Registry& registry);
