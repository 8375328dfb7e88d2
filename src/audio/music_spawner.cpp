#include "audio/music_spawner.h"

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/slider.h"
#include "state/pref_keys.h"

void MusicSpawner::OnCreate() {
  musicClone = FindWithTag("Music");
  if (!musicClone && musicObject)
    musicClone = Spawn(musicObject, musicObject->localPosition, musicObject->localRotation);
}

void MusicSpawner::OnFirstFrame() {
  musicAudio = musicClone ? musicClone->GetComponent<bs::AudioSource>() : nullptr;
  if (!musicSlider) return;
  bs::PrefStore& prefs = *services().prefs;
  // Without notifying: the slider's binding would store the value, and this only reads.
  musicSlider->SetValueWithoutNotify(prefs.GetFloat(kKeyMusicVolume, musicSlider->value));
  if (musicAudio) musicAudio->volume = prefs.GetFloat(kKeyMusicVolume, musicSlider->value);
}

void MusicSpawner::ChangeVolume() {
  if (!musicSlider) return;
  bs::PrefStore& prefs = *services().prefs;
  prefs.SetFloat(kKeyMusicVolume, musicSlider->value);
  // A slider bound before the first frame has no music yet; the first frame sets it.
  if (musicAudio) musicAudio->volume = prefs.GetFloat(kKeyMusicVolume, musicSlider->value);
}
