#pragma once

namespace bs {

class Registry;

// AudioSource.
void RegisterAudioComponents(Registry& registry);

}  // namespace bs
