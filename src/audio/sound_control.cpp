/*
 * Loads the stored effect volume when the component is created, then on the first frame copies it
 * to the muzzle-flash sources found by tag and by name. The order matters: OnFirstFrame uses
 * soundVolumen as OnCreate left it. On the main menu the second part is skipped.
 */
#include "audio/sound_control.h"

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/storage/pref_store.h"
#include "state/pref_keys.h"

void SoundControl::OnCreate() {
  // The scene's own value stands in for a key never written.
  soundVolumen = services().prefs->GetFloat(kKeySoundVolume, soundVolumen);
}

void SoundControl::OnFirstFrame() {
  if (mainMenuScreen) return;
  enemies = world().FindAllWithTag("Fogonazo enemigo");
  // Slots run parallel to enemies, so one without a source keeps a null at its index instead of
  // shifting the others.
  enemyFogonazoAudio.assign(enemies.size(), nullptr);
  for (size_t i = 0; i < enemies.size(); ++i) {
    enemyFogonazoAudio[i] = enemies[i]->GetComponentInChildren<bs::AudioSource>();
    if (enemyFogonazoAudio[i]) enemyFogonazoAudio[i]->volume = soundVolumen;
  }
  if (bs::Object* flash = world().FindByName("Fogonazo Particle System")) {
    playerFogonazoAudio = flash->GetComponentInChildren<bs::AudioSource>();
    if (playerFogonazoAudio) playerFogonazoAudio->volume = soundVolumen;
  }
}

void RegisterSoundControl(bs::Registry& reg) {
  reg.Add<SoundControl>("SoundControl")
      .Private("playerFogonazoAudio", &SoundControl::playerFogonazoAudio)
      .Field("enemyFogonazoAudio", &SoundControl::enemyFogonazoAudio)
      .Field("enemies", &SoundControl::enemies)
      .Field("mainMenuScreen", &SoundControl::mainMenuScreen)
      .Field("soundVolumen", &SoundControl::soundVolumen);
}
