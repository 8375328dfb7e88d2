#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/sound_bank.h"
#include "platform/audio/mixer.h"

namespace bs {

// Plays audio sources through OpenAL: one AL source per playing audio source, one buffer
// per clip name. Volume, pitch, mute and loop are read from the source every frame, so the
// game's sliders and pitch changes are heard at once.
class OpenAlMixer : public Mixer {
 public:
  // Null, with the reason, when there is no audio device (a server without sound, say).
  static std::unique_ptr<OpenAlMixer> Open(std::string* why);
  ~OpenAlMixer() override;

  // Uploads clips; a clip added again under the same name replaces the old one.
  void AddClip(const PcmClip& clip);
  bool HasClip(const std::string& name) const { return buffers_.count(name) > 0; }
  // Called once, the first time a source plays a clip the mixer does not have yet (the
  // music is built late so the first frame comes sooner). May add the clip or not.
  void SetClipProvider(std::function<void(const std::string& name, OpenAlMixer&)> provider) {
    provider_ = std::move(provider);
  }

  void Play(AudioSource& s) override;
  void Stop(AudioSource& s) override;
  void Update(float dt) override;
  void OnSourceRemoved(AudioSource& s) override;

  // Sources the device is playing now, for tests.
  int PlayingVoices() const;
  // Name of the clip a source is heard with, "" when it is silent.
  std::string VoiceClip(const AudioSource& s) const;

 private:
  OpenAlMixer() = default;
  struct Voice {
    unsigned source = 0;
    std::string clip;
  };
  void Apply(const AudioSource& s, unsigned source);
  void Release(Voice& v);

  void* device_ = nullptr;
  void* context_ = nullptr;
  std::unordered_map<std::string, unsigned> buffers_;
  std::unordered_map<const AudioSource*, Voice> voices_;
  std::vector<unsigned> freeSources_;
  std::function<void(const std::string&, OpenAlMixer&)> provider_;
  std::vector<std::string> asked_;
};

}  // namespace bs
