#include "audio/sound_volumen.h"

#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

// Both hooks: the enable hook may run before the scene's volume holder has read the store.
void SoundVolumen::OnEnable() { TakeVolume(); }
void SoundVolumen::OnFirstFrame() { TakeVolume(); }

void SoundVolumen::TakeVolume() {
  bs::Object* cam = FindWithTag("MainCamera");
  sCon = cam ? cam->GetComponent<SoundControl>() : nullptr;
  audioS = GetComponent<bs::AudioSource>();
  if (audioS && sCon) audioS->volume = sCon->soundVolumen;
}

void SoundVolumen::PlayAudio() {
  if (audioS) audioS->Play();
}

void SoundVolumen::Pitch() {
  if (audioS) audioS->pitch = pitchValue;
}

void SoundVolumen::ResetPitch() {
  if (audioS) audioS->pitch = 1.f;
}
