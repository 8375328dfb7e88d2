#pragma once

namespace bs {

class Registry;

// Every component type of the engine: physics, rendering, UI and audio.
void RegisterPlatformComponents(Registry& registry);

}  // namespace bs
