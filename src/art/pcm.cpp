/*
 * Turns float tracks into 16-bit clips and stores clips as WAV files. Finish cleans and scales a
 * mono track, fades its end and rounds it to integers. WriteWav checks the format, then writes the
 * header and samples byte by byte, low byte first, so the file does not depend on the host's byte
 * order.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "art/sounds.h"
#include "art/synth.h"

namespace bs::art {

namespace {

void Put16(std::FILE* f, uint16_t v) {
  unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, uint32_t v) {
  Put16(f, static_cast<uint16_t>(v));
  Put16(f, static_cast<uint16_t>(v >> 16));
}

}  // namespace

bool WriteWav(const PcmClip& clip, const std::string& path, std::string* error) {
  if (clip.channels < 1 || clip.sampleRate <= 0) {
    if (error) *error = "clip '" + clip.name + "' has no valid format, not writing " + path;
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "could not open " + path + " for writing";
    return false;
  }
  uint32_t bytes = static_cast<uint32_t>(clip.samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The size counts what follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of data
  // header make 36, plus the samples.
  Put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);  // integer PCM
  Put16(f, static_cast<uint16_t>(clip.channels));
  Put32(f, static_cast<uint32_t>(clip.sampleRate));
  Put32(f, static_cast<uint32_t>(clip.sampleRate * clip.channels * 2));
  Put16(f, static_cast<uint16_t>(clip.channels * 2));
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, bytes);
  std::vector<unsigned char> body(clip.samples.size() * 2);
  for (size_t i = 0; i < clip.samples.size(); ++i) {
    uint16_t v = static_cast<uint16_t>(clip.samples[i]);
    body[2 * i] = static_cast<unsigned char>(v);
    body[2 * i + 1] = static_cast<unsigned char>(v >> 8);
  }
  std::fwrite(body.data(), 1, body.size(), f);
  bool failed = std::ferror(f) != 0;
  // fclose flushes buffered data and can fail on its own. It stands before the || so that it runs
  // even when an error is already known.
  failed = std::fclose(f) != 0 || failed;
  if (failed) {
    if (error) *error = "write failed for " + path;
    return false;
  }
  return true;
}

namespace synth {

PcmClip Finish(const std::string& name, Track mono, float peak) {
  float top = 0;
  for (float& v : mono) {
    if (!std::isfinite(v)) v = 0;  // a runaway filter must not reach the mixer
    top = std::max(top, std::fabs(v));
  }
  // A silent or empty track keeps a gain of 0 instead of dividing by zero.
  float gain = top > 0 ? peak / top : 0;
  size_t fade = std::min(mono.size(), static_cast<size_t>(Samples(0.006f)));
  PcmClip clip;
  clip.name = name;
  clip.sampleRate = kRate;
  clip.channels = 1;
  clip.samples.resize(mono.size());
  for (size_t i = 0; i < mono.size(); ++i) {
    float v = mono[i] * gain;
    size_t left = mono.size() - 1 - i;
    // The last sample has left == 0 and so ends at exactly zero, which avoids a click. Tracks
    // shorter than the fade are faded over their whole length.
    if (left < fade) v *= static_cast<float>(left) / fade;
    // Clamping first keeps the rounded value within -32767 to 32767, even if peak is above 1.
    clip.samples[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  }
  return clip;
}

}  // namespace synth
}  // namespace bs::art
