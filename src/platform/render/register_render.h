#pragma once

namespace bs {

class Registry;

// Camera, SpriteRenderer, LineRenderer, ParticleEffect, Animator.
void RegisterRenderComponents(Registry& registry);

}  // namespace bs
