/*
 * Describes the game's audio components to the registry by name, with their fields, private state
 * and callable operations. SoundControl is the exception: it has a registration function of its
 * own.
 */
#include "audio/overlay_click.h"
#include "audio/register_audio_game.h"

#include "audio/music_class.h"
#include "audio/music_spawner.h"
#include "audio/random_pitch.h"
#include "audio/sound_control.h"
#include "audio/sound_manager.h"
#include "audio/sound_volumen.h"
#include "platform/audio/audio_source.h"
#include "platform/data/registry.h"
#include "platform/ui/slider.h"

// Pointers to private members compile here only because each of these classes names this function
// as a friend; a new class with private state needs the same line.
void RegisterGameAudioComponents(bs::Registry& reg) {
  // OnSceneLoaded schedules PlayMusic by this very string, so a rename must change both.
  reg.Add<MusicClass>("MusicClass")
      .Private("_audioSource", &MusicClass::_audioSource)
      .Op("PlayMusic", &MusicClass::PlayMusic)
      .Op("StopMusic", &MusicClass::StopMusic);

  reg.Add<MusicSpawner>("MusicSpawner")
      .Field("musicObject", &MusicSpawner::musicObject)
      .Private("musicClone", &MusicSpawner::musicClone)
      .Field("musicSlider", &MusicSpawner::musicSlider)
      .Private("musicAudio", &MusicSpawner::musicAudio)
      .Op("ChangeVolume", &MusicSpawner::ChangeVolume);

  // The operation is private in the class, yet callable through its registered name.
  reg.Add<SoundManager>("SoundManager")
      .Private("sCon", &SoundManager::sCon)
      .Field("soundSlider", &SoundManager::soundSlider)
      .Field("audioS", &SoundManager::audioS)
      .Op("ActualizarVolumenMainMenu", &SoundManager::ActualizarVolumenMainMenu);

  reg.Add<SoundVolumen>("SoundVolumen")
      .Private("audioS", &SoundVolumen::audioS)
      .Private("sCon", &SoundVolumen::sCon)
      .Field("pitchValue", &SoundVolumen::pitchValue)
      .Op("PlayAudio", &SoundVolumen::PlayAudio)
      .Op("Pitch", &SoundVolumen::Pitch)
      .Op("ResetPitch", &SoundVolumen::ResetPitch);

  reg.Add<OverlayClick>("OverlayClick")
      .Private("audioS", &OverlayClick::audioS)
      .Private("heard", &OverlayClick::heard);

  reg.Add<RandomPitch>("RandomPitch")
      .Private("audioS", &RandomPitch::audioS)
      .Field("minPitch", &RandomPitch::minPitch)
      .Field("maxPitch", &RandomPitch::maxPitch);
}
