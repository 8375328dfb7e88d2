/*
 * Declares the one call that registers the additions' component types.
 */
#pragma once

namespace bs {
class Registry;
}

void RegisterAdditionsComponents(bs::Registry& registry);
