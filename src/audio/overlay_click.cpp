/*
 * Polls the SDK hub's count of button taps and plays this object's source when it has changed, at
 * the volume held by the object tagged MainCamera.
 */
#include "audio/overlay_click.h"

#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/sdk/sdk_hub.h"

void OverlayClick::OnFirstFrame() {
  audioS = GetComponent<bs::AudioSource>();
  // Taps counted before this component started are not clicked for.
  if (const bs::SdkHub* sdks = bs::FindSdks(world())) heard = sdks->ButtonTaps();
}

void OverlayClick::OnFrame() {
  const bs::SdkHub* sdks = bs::FindSdks(world());
  if (!sdks || sdks->ButtonTaps() == heard) return;
  heard = sdks->ButtonTaps();
  if (!audioS) return;
  if (bs::Object* cam = world().FindWithTag("MainCamera"))
    if (const SoundControl* sCon = cam->GetComponent<SoundControl>())
      audioS->volume = sCon->soundVolumen;
  audioS->Play();
}
