#pragma once

namespace bs {
class Registry;
}

// LevelManager, the level-select screen.
void RegisterMenuComponents(bs::Registry& registry);
