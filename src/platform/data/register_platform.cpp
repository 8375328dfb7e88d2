/*
 * Registers the component types of physics, rendering, UI and audio by passing one registry to
 * each module's own registration function in turn.
 */
#include "platform/data/register_platform.h"

#include "platform/audio/register_audio.h"
#include "platform/physics/register_physics.h"
#include "platform/render/register_render.h"
#include "platform/ui/register_ui.h"

namespace bs {

void RegisterPlatformComponents(Registry& registry) {
  RegisterPhysicsComponents(registry);
  RegisterRenderComponents(registry);
  RegisterUiComponents(registry);
  RegisterAudioComponents(registry);
}

}  // namespace bs
