/*
 * Draws one pitch between minPitch and maxPitch on the first frame; a missing source is skipped.
 */
#include "audio/random_pitch.h"

#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/services/random.h"
#include "platform/services/services.h"

void RandomPitch::OnFirstFrame() {
  audioS = GetComponent<bs::AudioSource>();
  if (audioS) audioS->pitch = services().random->Range(minPitch, maxPitch);
}
