/*
 * Play gives an audio source a voice, an AL source tied to it by pointer, and either attaches the
 * clip's buffer or starts a queue of small stream pieces. Update then runs over the voices once a
 * frame: it refills streams, copies volume, pitch, mute and loop across, and takes back voices
 * that have ended. Released AL sources and stream pieces go to free lists and are used again. The
 * calls act on the current AL context, so Open must have succeeded before anything else here runs.
 */
#include "platform/audio/openal/openal_mixer.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"

namespace bs {

namespace {

// OpenAL Soft's own ceiling is 256; leave some for anything else in the process.
constexpr size_t kMaxVoices = 128;
// A stream is kept this far ahead: six pieces of 2048 samples, 0.28 s at 44.1 kHz, enough for
// a slow frame of the page's.
constexpr int kStreamBuffers = 6;
constexpr int kStreamFrames = 2048;

}  // namespace

std::unique_ptr<OpenAlMixer> OpenAlMixer::Open(std::string* why) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    if (why) *why = "no audio device could be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    if (why) *why = "the audio device gave no context";
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot be used here.
  std::unique_ptr<OpenAlMixer> m(new OpenAlMixer());
  m->device_ = device;
  m->context_ = context;
  return m;
}

OpenAlMixer::~OpenAlMixer() {
  // AL refuses to delete a buffer that a source still holds, so the sources go first. The context
  // is then made not current before it is destroyed, and the device closes last.
  for (auto& [src, v] : voices_) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  for (unsigned s : freeSources_) alDeleteSources(1, &s);
  for (unsigned b : freeStreamBuffers_) alDeleteBuffers(1, &b);
  for (auto& [name, b] : buffers_) alDeleteBuffers(1, &b);
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
  if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void OpenAlMixer::AddClip(const PcmClip& clip) {
  // A refused clip leaves an earlier one of the same name in place.
  if (clip.samples.empty() || (clip.channels != 1 && clip.channels != 2)) return;
  auto it = buffers_.find(clip.name);
  if (it != buffers_.end()) {
    // A buffer cannot change under a source that uses it.
    for (auto& [src, v] : voices_)
      if (v.clip == clip.name) Release(v);
    alDeleteBuffers(1, &it->second);
    buffers_.erase(it);
  }
  ALuint b = 0;
  alGenBuffers(1, &b);
  // The size is in bytes over both channels: one second of stereo at 44100 Hz is 88200 samples,
  // 176400 bytes.
  alBufferData(b, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
               static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)), clip.sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    return;
  }
  buffers_[clip.name] = b;
}

void OpenAlMixer::Apply(const AudioSource& s, const Voice& v) {
  const float gain = s.mute ? 0.f : std::clamp(s.volume, 0.f, 1.f);
  alSourcef(v.source, AL_GAIN, gain);
  // AL cannot play backwards; a reversed clip is heard forwards at the same speed.
  alSourcef(v.source, AL_PITCH, std::clamp(std::fabs(s.pitch), 0.01f, 4.f));
  // A looping AL source never marks its queued pieces as processed, so a stream with this flag on
  // would repeat them and never be refilled.
  alSourcei(v.source, AL_LOOPING, s.loop && !v.stream ? AL_TRUE : AL_FALSE);
}

// Takes back a stopped stream's pieces, queued or played.
static void Unqueue(unsigned source, std::vector<unsigned>& into) {
  ALint queued = 0;
  alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
  for (ALint i = 0; i < queued; ++i) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source, 1, &b);
    if (alGetError() != AL_NO_ERROR) break;
    into.push_back(b);
  }
}

// Leaves the entry in voices_ for the caller to erase; a zero source makes a second call do
// nothing. Stopping comes first because AL unqueues only processed pieces, and a stop marks them
// all so.
void OpenAlMixer::Release(Voice& v) {
  if (!v.source) return;
  alSourceStop(v.source);
  if (v.stream) Unqueue(v.source, freeStreamBuffers_);
  alSourcei(v.source, AL_BUFFER, 0);
  freeSources_.push_back(v.source);
  v.source = 0;
  v.clip.clear();
  v.stream.reset();
}

// A stream already sounding keeps its old opening until it is played again or ReopenStreams runs.
void OpenAlMixer::SetStream(const std::string& clip, StreamOpener open) {
  streams_[clip] = std::move(open);
}

void OpenAlMixer::Feed(Voice& v, unsigned buffer) {
  scratch_.resize(kStreamFrames);
  v.stream->Read(scratch_.data(), kStreamFrames);
  streamed_ += kStreamFrames;
  // AL copies the samples, so scratch_ can serve the next piece at once.
  alBufferData(buffer, AL_FORMAT_MONO16, scratch_.data(),
               static_cast<ALsizei>(scratch_.size() * sizeof(int16_t)), v.stream->SampleRate());
  alSourceQueueBuffers(v.source, 1, &buffer);
}

// Needs v.clip set to a name in streams_. Leaves v.stream null when the opener gives nothing.
void OpenAlMixer::StartStream(Voice& v) {
  alSourceStop(v.source);
  Unqueue(v.source, freeStreamBuffers_);
  alSourcei(v.source, AL_BUFFER, 0);
  v.stream = streams_[v.clip]();
  if (!v.stream) return;
  for (int i = 0; i < kStreamBuffers; ++i) {
    ALuint b = 0;
    if (!freeStreamBuffers_.empty()) {
      b = freeStreamBuffers_.back();
      freeStreamBuffers_.pop_back();
    } else {
      alGenBuffers(1, &b);
      if (alGetError() != AL_NO_ERROR) break;
    }
    Feed(v, b);
  }
  alSourcePlay(v.source);
}

void OpenAlMixer::ReopenStreams() {
  for (auto& [src, v] : voices_)
    if (v.stream) StartStream(v);
}

void OpenAlMixer::Play(AudioSource& s) {
  if (!s.clip) return;
  const std::string& name = s.clip->name;
  const bool streamed = streams_.count(name) > 0;
  if (!streamed && !buffers_.count(name) && provider_ &&
      std::find(asked_.begin(), asked_.end(), name) == asked_.end()) {
    // Noted before the call, so a provider that adds nothing is not asked for this name again.
    asked_.push_back(name);
    provider_(name, *this);
  }
  // Looked up only now, since the provider may just have added the clip.
  auto b = buffers_.find(name);
  if (!streamed && b == buffers_.end()) return;  // a clip with no samples is heard as silence
  Voice& v = voices_[&s];
  if (!v.source) {
    if (!freeSources_.empty()) {
      v.source = freeSources_.back();
      // voices_ already counts the new entry: the 128th voice may still make a source, while a
      // 129th finds 129 > 128 and is dropped.
      freeSources_.pop_back();
    } else if (voices_.size() <= kMaxVoices) {
      alGenSources(1, &v.source);
      if (alGetError() != AL_NO_ERROR) v.source = 0;
    }
    if (!v.source) {
      voices_.erase(&s);
      return;
    }
  }
  if (v.stream && !streamed) {
    alSourceStop(v.source);
    Unqueue(v.source, freeStreamBuffers_);
    v.stream.reset();
  }
  v.clip = name;
  if (streamed) {
    v.stream.reset();
    Apply(s, v);
    StartStream(v);
    // Stop erases the voice v refers to, so v must not be touched afterwards.
    if (!v.stream) Stop(s);
    return;
  }
  // AL does not let the buffer of a playing source be changed.
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(b->second));
  Apply(s, v);
  alSourcePlay(v.source);
}

void OpenAlMixer::Stop(AudioSource& s) {
  auto it = voices_.find(&s);
  if (it == voices_.end()) return;
  Release(it->second);
  voices_.erase(it);
}

void OpenAlMixer::Update(float) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (v.stream) {
      ALint done = 0;
      alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &done);
      // Refilled pieces join the end of the queue, so the sound stays in order. This comes before
      // the restart below, which needs fresh pieces to play.
      for (ALint i = 0; i < done; ++i) {
        ALuint b = 0;
        alSourceUnqueueBuffers(v.source, 1, &b);
        if (alGetError() != AL_NO_ERROR) break;
        Feed(v, b);
      }
      // Starved by a long frame: it goes on from where it was.
      if (state == AL_STOPPED) alSourcePlay(v.source);
      Apply(*it->first, v);
      ++it;
      continue;
    }
    if (state == AL_STOPPED) {
      // Finished on its own: the source goes back to the pool.
      Release(it->second);
      it = voices_.erase(it);
      continue;
    }
    Apply(*it->first, v);
    ++it;
  }
}

// voices_ is keyed by the source's address and Update reads through it, so the entry has to go
// before the source does.
void OpenAlMixer::OnSourceRemoved(AudioSource& s) { Stop(s); }

// Asks the device, so a voice that has ended but still waits for Update is not counted.
int OpenAlMixer::PlayingVoices() const {
  int n = 0;
  for (const auto& [src, v] : voices_) {
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) ++n;
  }
  return n;
}

// A muted source still has its voice, so its clip's name is returned.
std::string OpenAlMixer::VoiceClip(const AudioSource& s) const {
  auto it = voices_.find(&s);
  return it == voices_.end() ? std::string() : it->second.clip;
}

}  // namespace bs
