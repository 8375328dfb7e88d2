#include "audio/music_class.h"

#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"

void MusicClass::OnCreate() {
  world().MarkSurvivesSceneLoads(&object());
  _audioSource = GetComponent<bs::AudioSource>();
}

void MusicClass::OnSceneLoaded(const bs::SceneInfo& scene) {
  if (scene.buildIndex != 0) {
    ScheduleCall("PlayMusic", 1.f);
  } else if (_audioSource) {
    _audioSource->Stop();
  }
}

void MusicClass::PlayMusic() {
  // A track already playing goes on across the scene change rather than restarting.
  if (_audioSource && !_audioSource->isPlaying()) _audioSource->Play();
}

void MusicClass::StopMusic() {
  if (_audioSource) _audioSource->Stop();
}
