#pragma once

namespace bs {
class Registry;
}

// Music, the sound slider, effect volume and pitch components.
void RegisterGameAudioComponents(bs::Registry& registry);
