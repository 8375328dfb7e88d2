#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/pcm_stream.h"
#include "platform/audio/sound_bank.h"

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

  // A clip heard from a stream: a source that plays it is fed a little ahead as it plays, and
  // loops for ever whatever its loop flag says.
  void SetStream(const std::string& clip, StreamOpener open);
  // Streams sounding now start again from a fresh opening (another scene's track, say).
  void ReopenStreams();

  void Play(AudioSource& s) override;
  void Stop(AudioSource& s) override;
  void Update(float dt) override;
  void OnSourceRemoved(AudioSource& s) override;

  // Sources the device is playing now, for tests.
  int PlayingVoices() const;
  // Samples fed to streams so far, for tests: it grows as long as a stream plays.
  long StreamedSamples() const { return streamed_; }
  // Name of the clip a source is heard with, "" when it is silent.
  std::string VoiceClip(const AudioSource& s) const;

 private:
  OpenAlMixer() = default;
  struct Voice {
    unsigned source = 0;
    std::string clip;
    std::unique_ptr<PcmStream> stream;
  };
  void Apply(const AudioSource& s, const Voice& v);
  void Release(Voice& v);
  void StartStream(Voice& v);
  void Feed(Voice& v, unsigned buffer);

  void* device_ = nullptr;
  void* context_ = nullptr;
  std::unordered_map<std::string, unsigned> buffers_;
  std::unordered_map<const AudioSource*, Voice> voices_;
  std::vector<unsigned> freeSources_;
  std::function<void(const std::string&, OpenAlMixer&)> provider_;
  std::unordered_map<std::string, StreamOpener> streams_;
  std::vector<unsigned> freeStreamBuffers_;
  std::vector<int16_t> scratch_;
  long streamed_ = 0;
  std::vector<std::string> asked_;
};

}  // namespace bs
