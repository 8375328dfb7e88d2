/*
 * Carries the sound slider's value to the store, to the sources found at the start and to the
 * scene's SoundControl, every frame while there is a slider.
 */
#include "audio/sound_manager.h"

#include <unordered_set>

#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/slider.h"
#include "state/pref_keys.h"

void SoundManager::OnFirstFrame() {
  if (soundSlider) soundSlider->SetValue(services().prefs->GetFloat(kKeySoundVolume, 0.5f));
  bs::Object* cam = FindWithTag("MainCamera");
  sCon = cam ? cam->GetComponent<SoundControl>() : nullptr;
  audioS = world().FindAllOfType<bs::AudioSource>();
}

void SoundManager::OnFrame() {
  if (!soundSlider) return;
  services().prefs->SetFloat(kKeySoundVolume, soundSlider->value);
  ActualizarVolumenMainMenu();
}

void SoundManager::ActualizarVolumenMainMenu() {
  // The list is taken once, and menu effects may remove themselves since: only sources
  // still in the world are touched.
  if (seenRemovals_ != world().Removals()) {
    // The count starts at all ones, so the first call builds the list as well.
    seenRemovals_ = world().Removals();
    std::unordered_set<const bs::Component*> live(world().components().begin(),
                                                  world().components().end());
    liveSources_.clear();
    for (bs::AudioSource* s : audioS)
      if (s && live.count(s)) liveSources_.push_back(s);
  }
  // Sources tagged Music are left out, since MusicSpawner sets their volume from its own slider.
  for (bs::AudioSource* s : liveSources_)
    if (s->object().tag != "Music") s->volume = soundSlider->value;
  // Effects that start later read their volume from here.
  if (sCon) sCon->soundVolumen = soundSlider->value;
}
