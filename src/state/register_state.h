/*
 * Declares the function that enters this component in a registry.
 */
#pragma once

namespace bs {
class Registry;
}

// GameControl.
void RegisterStateComponents(bs::Registry& registry);
