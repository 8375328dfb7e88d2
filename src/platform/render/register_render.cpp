/*
 * Describes the render components to the registry by name. Field entries tie a name to a member
 * pointer, Computed entries give a type label and a function that builds JSON from a const
 * component, and Op entries bind a name to a method. The names are string literals, so renaming a
 * C++ member leaves the registered name as it was.
 */
#include "platform/render/register_render.h"

#include "platform/data/registry.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_renderer.h"

namespace bs {

void RegisterRenderComponents(Registry& reg) {
  reg.Add<Camera>("Camera")
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("backgroundColor", &Camera::backgroundColor);

  reg.Add<SpriteRenderer>("SpriteRenderer")
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("sortingOrder", &SpriteRenderer::sortingOrder)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Field("size", &SpriteRenderer::size);

  // positions is bound as the whole vector, not through SetPosition, so its length may be other
  // than two; GetPosition's range check covers an index that no longer exists.
  reg.Add<LineRenderer>("LineRenderer")
      .Field("positions", &LineRenderer::positions)
      .Field("width", &LineRenderer::width)
      .Field("color", &LineRenderer::color)
      .Field("sortingOrder", &LineRenderer::sortingOrder)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace);

  // Speed, spread and lifetime are copied into a particle at birth, so changing them affects later
  // particles only. Sizes, colours and drag are read as the effect runs and act on live ones too.
  // The seed is read only while the random state is still zero, that is, at the first Play.
  reg.Add<ParticleEffect>("ParticleEffect")
      .Field("burstCount", &ParticleEffect::burstCount)
      .Field("emissionRate", &ParticleEffect::emissionRate)
      .Field("duration", &ParticleEffect::duration)
      .Field("looping", &ParticleEffect::looping)
      .Field("lifetime", &ParticleEffect::lifetime)
      .Field("speed", &ParticleEffect::speed)
      .Field("speedVariation", &ParticleEffect::speedVariation)
      .Field("spread", &ParticleEffect::spread)
      .Field("sizeStart", &ParticleEffect::sizeStart)
      .Field("sizeEnd", &ParticleEffect::sizeEnd)
      .Field("colorStart", &ParticleEffect::colorStart)
      .Field("colorEnd", &ParticleEffect::colorEnd)
      .Field("drag", &ParticleEffect::drag)
      .Field("sprite", &ParticleEffect::sprite)
      .Field("sortingOrder", &ParticleEffect::sortingOrder)
      .Field("maxParticles", &ParticleEffect::maxParticles)
      .Field("playOnAwake", &ParticleEffect::playOnAwake)
      .Field("seed", &ParticleEffect::seed)
      .Computed("isPlaying", "bool", [](const ParticleEffect& p) { return Json(p.isPlaying()); })
      .Computed("playCount", "int", [](const ParticleEffect& p) { return Json(p.playCount()); })
      .Computed("particleCount", "int",
                [](const ParticleEffect& p) { return Json(p.particles().size()); })
      .Op("Play", &ParticleEffect::Play)
      .Op("Stop", &ParticleEffect::Stop)
      .Op("Clear", &ParticleEffect::Clear);

  // State, time and parameters come from the animator's const accessors, so these entries report
  // values and hold no member to write through.
  reg.Add<Animator>("Animator")
      .Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Computed("currentState", "string",
                [](const Animator& a) { return Json(a.CurrentStateName()); })
      .Computed("normalizedTime", "float",
                [](const Animator& a) { return Json(a.NormalizedTime()); })
      .Computed("parameters", "object", [](const Animator& a) { return a.ParametersJson(); });
}

}  // namespace bs
