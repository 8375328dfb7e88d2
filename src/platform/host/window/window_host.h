#pragma once
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_bank.h"
#include "platform/host/art_makers.h"
#include "platform/host/headless_host.h"
#include "platform/host/window/input_recorder.h"
#include "platform/host/window/play_options.h"
#include "platform/host/window/window_pointer.h"
#include "platform/render/atlas.h"
#include "platform/render/font.h"
#include "platform/render/gl/draw_list.h"

struct GLFWwindow;

namespace bs {

class OpenAlMixer;
class SdkHub;
namespace gl {
class FrameBuilder;
class GlRenderer;
}  // namespace gl

// A game in a window: the headless host's world and services, drawn with GL ES 2, heard
// through OpenAL, played with the mouse (or a script), showing the sprites, glyphs and
// sounds the game's makers give it. RunWindow drives one; benchmarks and tests drive one
// frame at a time.
class WindowSession {
 public:
  WindowSession(PlayOptions options, std::string contentDir,
                std::function<void(Registry&)> registerTypes, ArtMakers art);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // Window and context, art, renderer, content, sound, first scene. False with one line.
  bool Open(std::string* error, bool visible = true);
  // Input, then one frame of the game: measured dt in play, fixed in scripted runs.
  void Step(double dt);
  void Draw();
  void Swap();
  // Frames of kScriptedFrameDt until `seconds` of game time have passed or the game quits.
  void RunFixed(double seconds);
  // The framebuffer as it was last drawn, top row first.
  std::vector<uint8_t> ReadPixels(int* w, int* h) const;
  // Game time for the loop; close button, Escape and F11 are dealt with here.
  bool Done() const;
  // The end of a game: the recording written, the store flushed. False with one line per
  // thing that could not be kept (the recording, the player's progress).
  bool Finish(std::vector<std::string>* problems);
  // The notice as the next Draw shows it; empty when none is up.
  std::string NoticeText() const;

  HeadlessHost& host() { return *host_; }
  World& world() { return host_->world(); }
  GLFWwindow* window() const { return window_; }
  int lastDrawCalls() const;
  size_t lastQuads() const { return list_.QuadCount(); }
  size_t lastQuadsDrawn() const;
  double lastScreens() const;  // screenfuls of pixels the last frame covered
  gl::GlRenderer* renderer() { return renderer_.get(); }  // null until opened
  const Atlas& atlas() const { return atlas_; }
  void SetPointerSource(PointerSource* source);  // replaces mouse or script; not owned

  // The pointer in framebuffer pixels, origin bottom-left: for hosts that read the mouse and
  // touches themselves (the browser page).
  void PointerButton(bool down, Vec2 position) { mouse_.OnButton(down, position); }
  void PointerMove(Vec2 position) { mouse_.OnMove(position); }
  // Back as Escape gives it, at the start of the next frame.
  void RequestBack() { backPressed_ = true; }
  // Makes the next slice of the sound and hands what is done to the mixer: a host without
  // threads calls it between frames so no clip is made on first play. False once every
  // clip is in.
  bool PrepareSoundStep();
  // A scene of another track (a new chapter, the menus again) brings its own music in.
  void FollowMusicTrack();
  // The music's track now and the samples streamed so far (0 without sound), for tests.
  int musicTrack() const { return musicTrack_; }
  long musicStreamed() const;
  // Told the name of each start-up step as Open finishes it, for a host that times them.
  void SetPhaseHook(std::function<void(const char*)> hook) { phase_ = std::move(hook); }

  // Window callbacks land here.
  void OnKey(int key, int action);
  void OnMouseButton(int button, int action);
  void OnCursor(double x, double y);

 private:
  void Back();
  void TellSaving();
  void ToggleFullscreen();
  void OpenSound(std::unique_ptr<OpenAlMixer> opened, const std::string& why);
  void BeginSounds();
  void AttachSound();
  void Phase(const char* name) {
    if (phase_) phase_(name);
  }
  Vec2 CursorToFramebuffer(double x, double y) const;

  PlayOptions options_;
  std::string contentDir_;
  std::function<void(Registry&)> registerTypes_;
  ArtMakers art_;
  std::function<void(const char*)> phase_;
  GLFWwindow* window_ = nullptr;
  bool glfwUp_ = false;
  Atlas atlas_;
  Font font_;
  std::unique_ptr<gl::GlRenderer> renderer_;
  std::unique_ptr<gl::FrameBuilder> builder_;
  gl::DrawList list_;
  std::unique_ptr<OpenAlMixer> mixer_;
  int musicTrack_ = 0;             // what the clip "music" streams: the track of the scene shown
  std::future<SoundBank> sounds_;  // made beside the loop where there are threads
  SoundWork soundWork_;            // else made a slice at a time by PrepareSoundStep
  bool soundsBegun_ = false;
  bool soundWanted_ = false;
  std::string noSound_;  // why the audio device could not be opened, if so
  std::future<std::unique_ptr<OpenAlMixer>> opening_;  // the audio device, opened beside
  std::unique_ptr<HeadlessHost> host_;
  SdkHub* sdks_ = nullptr;
  WindowPointer mouse_;
  std::unique_ptr<ScriptedPointer> script_;
  PointerSource* live_ = nullptr;
  std::unique_ptr<InputRecorder> recorder_;
  int savingEpisodes_ = 0;
  std::string toldSaving_;
  bool finished_ = false;  // save failures already told on standard error
  bool backPressed_ = false;
  bool closed_ = false;
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
};

// `bankshot play`; argv starts after "play". Returns the process exit code.
int RunWindow(int argc, char** argv, const std::string& contentDir,
              const std::function<void(Registry&)>& registerTypes, const ArtMakers& art);

}  // namespace bs
