#pragma once

namespace bs {
class Registry;
}

// LevelControl, FinalStats, Transicion and LoadMainMenu.
void RegisterLevelComponents(bs::Registry& registry);
