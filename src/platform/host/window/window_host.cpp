#include "platform/host/window/window_host.h"

#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "platform/audio/audio_source.h"
#include "platform/audio/openal/openal_mixer.h"
#include "platform/host/window/png_file.h"
#include "platform/render/gl/frame_builder.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/sdk/sdk_hub.h"

namespace bs {

namespace {

// The longest step one live frame may take: after a stall of 2 s the game moves on by 0.25 s, not
// by the whole gap.
constexpr double kMaxFrameDt = 0.25;

// Work done beside the main loop; a browser without threads does it when first needed.
#ifdef __EMSCRIPTEN__
constexpr std::launch kBeside = std::launch::deferred;
#else
constexpr std::launch kBeside = std::launch::async;
#endif

// Ctrl-C or a kill ends the game as the close button does, so the save and the recording
// are written.
volatile std::sig_atomic_t gStopSignal = 0;
// Only sets a flag, since little else is allowed inside a signal handler; the next Step sees it
// and quits the world in the normal way.
void OnStopSignal(int) { gStopSignal = 1; }

WindowSession* SessionOf(GLFWwindow* w) {
  return static_cast<WindowSession*>(glfwGetWindowUserPointer(w));
}

void OnGlfwError(int code, const char* text) {
  std::fprintf(stderr, "bankshot: window system: %s (%d)\n", text, code);
}

// Null when neither attempt gives a window. Fullscreen takes over the monitor's current mode, so
// the size asked for is then ignored; with no monitor the window opens as a normal one.
GLFWwindow* CreateWindow(int w, int h, bool visible, bool fullscreen) {
  // Hints stay set between calls, so without this reset the EGL hint below would carry over to a
  // later window.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
  GLFWmonitor* monitor = fullscreen ? glfwGetPrimaryMonitor() : nullptr;
  if (monitor)
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) w = mode->width, h = mode->height;
  GLFWwindow* win = glfwCreateWindow(w, h, "Bankshot", monitor, nullptr);
  if (win) return win;
  // Some X servers offer ES contexts only through EGL.
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  return glfwCreateWindow(w, h, "Bankshot", monitor, nullptr);
}

}  // namespace

WindowSession::WindowSession(PlayOptions options, std::string contentDir,
                             std::function<void(Registry&)> registerTypes, ArtMakers art)
    : options_(std::move(options)),
      contentDir_(std::move(contentDir)),
      registerTypes_(std::move(registerTypes)),
      art_(std::move(art)) {}

// The order matters: the world lets go of the mixer before either is destroyed, the GL context is
// made current so the renderer can free its objects in it, and the window and GLFW go last. Each
// step copes with an Open that stopped halfway.
WindowSession::~WindowSession() {
  // Nothing may escape a destructor: a session that was not finished still keeps what it can.
  try {
    std::vector<std::string> problems;
    // Does nothing when the caller has already finished the session, so no problem is told twice.
    Finish(&problems);
    for (const std::string& p : problems) std::fprintf(stderr, "bankshot play: %s\n", p.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bankshot play: %s\n", e.what());
  } catch (...) {
  }
  if (host_) {
    host_->world().SetMixer(nullptr);
    host_.reset();
  }
  mixer_.reset();
  if (window_) glfwMakeContextCurrent(window_);
  renderer_.reset();
  if (window_) glfwDestroyWindow(window_);
  if (glfwUp_) glfwTerminate();
}

bool WindowSession::Open(std::string* error, bool visible) {
  // A screenshot is silent; a replay in the window is heard like a game.
  const bool sound = options_.screenshot.empty();
  // Without threads the host makes the sound between frames.
  if (sound && art_.sounds && kBeside != std::launch::async) {
    soundsBegun_ = true;
    soundWork_ = art_.sounds();
  }

  std::vector<InputEvent> events;
  if (!options_.input.empty() && !LoadInputScript(options_.input, &events, error)) return false;
  // The sprites and the glyphs are painted while the window system starts.
  auto atlas = std::async(kBeside, [this] { return art_.atlas ? art_.atlas() : Atlas{}; });
  auto font = std::async(kBeside, [this] {
    Font f;
    std::string fontError = "no font was given";
    if (!art_.font || !art_.font(f, &fontError))
      std::fprintf(stderr, "bankshot play: %s; text will not show\n", fontError.c_str());
    return f;
  });

  glfwSetErrorCallback(OnGlfwError);
  // An X server can refuse a connection made just after the last one closed (a session
  // opened again at once, as tests do): a few tries, a moment apart.
  for (int tries = 1; !glfwInit(); ++tries) {
    if (tries == 5) {
      *error = "no window system (is DISPLAY set?)";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  glfwUp_ = true;
  window_ = CreateWindow(options_.width, options_.height, visible, options_.fullscreen);
  if (!window_) {
    *error = "could not open an OpenGL ES 2 window";
    return false;
  }
  Phase("window");
  glfwMakeContextCurrent(window_);
  // A screenshot run is not paced by the display; a replay plays at its speed.
  glfwSwapInterval(options_.screenshot.empty() ? 1 : 0);
  glfwSetWindowUserPointer(window_, this);
  glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int, int action, int) {
    SessionOf(w)->OnKey(key, action);
  });
  glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int) {
    SessionOf(w)->OnMouseButton(button, action);
  });
  glfwSetCursorPosCallback(window_,
                           [](GLFWwindow* w, double x, double y) { SessionOf(w)->OnCursor(x, y); });

  atlas_ = atlas.get();
  Phase("atlas");
  font_ = font.get();
  Phase("glyphs");
  renderer_ = std::make_unique<gl::GlRenderer>();
  if (!renderer_->Init(atlas_, font_, error)) return false;
  builder_ = std::make_unique<gl::FrameBuilder>(atlas_, font_);
  Phase("renderer");

  HeadlessOptions ho;
  ho.contentDir = contentDir_;
  // A scripted run never touches the player's saved games unless it is asked to.
  ho.useFileStore = options_.haveDataDir || !options_.FixedStep();
  ho.dataDir = options_.dataDir;
  ho.savedGameUnread = options_.savedGameUnread;
  ho.savedGameSetAside = options_.savedGameSetAside;
  ho.seed =
      options_.haveSeed ? options_.seed
      : options_.FixedStep()
          ? 1
          : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  ho.frameDt = static_cast<float>(kScriptedFrameDt);
  ho.network = !options_.network.empty() ? options_.network
               : options_.FixedStep()    ? std::string("local")
                                         : std::string();
  host_ = std::make_unique<HeadlessHost>(ho, registerTypes_);
  if (!host_->LoadContent(error)) return false;
  Phase("content");

  // The host attaches the advert and consent services; the window draws their overlays.
  sdks_ = FindSdks(host_->world());

  // Nothing is heard before the first frame, so where there are threads the audio device
  // opens after it (BeginSounds); a page opens it now, its sound made between frames.
  soundWanted_ = sound;
  if (sound && kBeside != std::launch::async) {
    std::string why;
    std::unique_ptr<OpenAlMixer> m = OpenAlMixer::Open(&why);
    OpenSound(std::move(m), why);
  }
  Phase("sound");

  if (options_.FixedStep()) {
    script_ = std::make_unique<ScriptedPointer>(std::move(events));
    host_->SetScript(script_.get());
  } else {
    live_ = &mouse_;
  }
  if (!options_.record.empty()) {
    const std::string scene = options_.scene.empty() ? "0" : options_.scene;
    recorder_ = std::make_unique<InputRecorder>(
        options_.record, "recorded in a window from scene " + scene + " with seed " +
                             std::to_string(ho.seed) + ": bankshot sim " + scene + " --seed " +
                             std::to_string(ho.seed) + " --input " + options_.record);
    // Found out now, not after a game played for nothing.
    std::string why;
    if (!recorder_->Write(&why)) {
      recorder_.reset();
      *error = options_.record + ": " + why;
      return false;
    }
  }
  const bool loaded =
      host_->LoadScene(options_.scene.empty() ? std::string("0") : options_.scene, error);
  Phase("scene");
  return loaded;
}

void WindowSession::OpenSound(std::unique_ptr<OpenAlMixer> opened, const std::string& why) {
  mixer_ = std::move(opened);
  if (!mixer_) {
    std::fprintf(stderr, "bankshot play: %s; playing without sound\n", why.c_str());
    return;
  }
  // A clip played before the sound is all made waits for the rest.
  mixer_->SetClipProvider([this](const std::string&, OpenAlMixer&) {
    BeginSounds();
    if (sounds_.valid())
      for (const PcmClip& c : sounds_.get()) mixer_->AddClip(c);
    while (PrepareSoundStep()) {
    }
  });
  if (art_.music)
    mixer_->SetStream("music", [this] { return art_.music(musicTrack_); });
  host_->world().SetMixer(mixer_.get());
}

long WindowSession::musicStreamed() const { return mixer_ ? mixer_->StreamedSamples() : 0; }

void WindowSession::FollowMusicTrack() {
  if (!mixer_ || !art_.musicTrack) return;
  const int track = art_.musicTrack(world().ActiveScene().buildIndex);
  if (track == musicTrack_) return;
  musicTrack_ = track;
  mixer_->ReopenStreams();
}

// Sounds take a while to synthesize and nothing needs them before the first Play, so they
// are made beside the loop once the first frame is up: on one core, made from the start,
// they held that frame back.
void WindowSession::BeginSounds() {
  if (soundsBegun_) return;
  soundsBegun_ = true;
  if (!soundWanted_) return;
  if (!mixer_) opening_ = std::async(kBeside, [this] { return OpenAlMixer::Open(&noSound_); });
  if (!art_.sounds) return;
  sounds_ = std::async(kBeside, [work = art_.sounds()]() mutable {
    SoundBank bank;
    while (work(bank)) {
    }
    return bank;
  });
}

// The device, once open, hears whatever began playing while it opened (from its start: a
// frame or two late).
void WindowSession::AttachSound() {
  if (!opening_.valid() || opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;
  OpenSound(opening_.get(), noSound_);
  if (!mixer_) return;
  for (AudioSource* a : world().FindAllOfType<AudioSource>())
    if (a->isPlaying()) mixer_->Play(*a);
}

bool WindowSession::PrepareSoundStep() {
  if (!mixer_ || !soundWork_) return false;
  SoundBank done;
  const bool more = soundWork_(done);
  // The last slice may bring clips too, so they are added before the work is dropped.
  for (const PcmClip& c : done) mixer_->AddClip(c);
  if (!more) soundWork_ = nullptr;
  return more;
}

// In a scripted run the host polls the pointer, so it gets the source; in live play Step polls
// live_. The source must outlive its use here.
void WindowSession::SetPointerSource(PointerSource* source) {
  if (options_.FixedStep()) {
    host_->SetPointerSource(source);
  } else {
    live_ = source;
  }
}

void WindowSession::Step(double dt) {
  AttachSound();
  glfwPollEvents();
  if (backPressed_) {
    backPressed_ = false;
    Back();
  }
  if (closed_ || gStopSignal || glfwWindowShouldClose(window_)) {
    closed_ = true;
    if (!world().QuitRequested()) world().Quit();
    return;
  }
  if (options_.FixedStep()) {
    host_->RunFrame();
    FollowMusicTrack();
    TellSaving();
    return;
  }
  dt = std::clamp(dt, 1e-4, kMaxFrameDt);
  int fbW = 0, fbH = 0;
  glfwGetFramebufferSize(window_, &fbW, &fbH);
  mouse_.SetScreen(std::max(fbW, 1), std::max(fbH, 1));
  World& w = world();
  const double frameTime = host_->InputTime() + dt;
  const bool paused = w.Paused();
  if (live_) {
    const PointerState reading = live_->Poll(frameTime);
    // The recording keeps what the person did, overlays included, as a script replays it.
    if (recorder_) {
      recorder_->Observe(frameTime, reading);
      if (reading.releasedThisFrame) recorder_->Write(nullptr);
    }
    w.pointer() = reading;
  }
  if (sdks_) sdks_->FilterPointer(w.pointer());
  w.Frame(static_cast<float>(dt));
  host_->NoteFrame(dt, paused);
  host_->NoteSaves(dt);
  FollowMusicTrack();
  TellSaving();
}

// Prints once for each new episode of failing saves, not on every frame while it lasts.
// toldSaving_ keeps the text so that Finish can avoid repeating it.
void WindowSession::TellSaving() {
  const SaveNotice& n = host_->saveNotice();
  if (n.Episodes() == savingEpisodes_) return;
  savingEpisodes_ = n.Episodes();
  toldSaving_ = n.Problem().detail;
  std::fprintf(stderr, "bankshot play: progress could not be saved: %s\n",
               n.Problem().detail.c_str());
}

std::string WindowSession::NoticeText() const {
  if (!host_ || !host_->saveNotice().Visible()) return "";
  return host_->saveNotice().Text();
}

bool WindowSession::Finish(std::vector<std::string>* problems) {
  if (finished_) return true;
  finished_ = true;
  bool ok = true;
  if (recorder_) {
    std::string why;
    if (!recorder_->Write(&why)) {
      ok = false;
      problems->push_back(options_.record + ": " + why);
    }
    recorder_.reset();
  }
  if (host_) {
    host_->Flush();
    TellSaving();
    const SaveProblem saving = host_->SavingProblem();
    if (!saving.empty()) {
      ok = false;
      // Said once already when it started, unless it has changed since.
      if (saving.detail != toldSaving_)
        problems->push_back("progress could not be saved: " + saving.detail);
    }
  }
  return ok;
}

void WindowSession::RunFixed(double seconds) {
  const double end = world().NowPrecise() + seconds;
  // Frames are counted as well: a paused level's clock stands still, its frames do not.
  const double maxFrames = seconds / kScriptedFrameDt + 1;
  for (int frame = 0;
       !Done() && world().NowPrecise() + kScriptedFrameDt <= end + 1e-6 && frame < maxFrames;
       ++frame)
    Step(0);
}

// list_ stays filled after drawing, and lastQuads counts from it.
void WindowSession::Draw() {
  int fbW = 0, fbH = 0;
  glfwGetFramebufferSize(window_, &fbW, &fbH);
  if (fbW <= 0 || fbH <= 0) return;  // minimised
  gl::FrameOptions fo;
  fo.debugLines = options_.debugLines;
  fo.notice = NoticeText();
  builder_->Build(world(), sdks_, fbW, fbH, fo, list_);
  renderer_->Draw(list_, fbW, fbH);
}

void WindowSession::Swap() {
  glfwSwapBuffers(window_);
  BeginSounds();
}

std::vector<uint8_t> WindowSession::ReadPixels(int* w, int* h) const {
  glfwGetFramebufferSize(window_, w, h);
  return renderer_->ReadPixels(*w, *h);
}

// Needs a host, so it may be called only after Open has succeeded.
bool WindowSession::Done() const { return closed_ || host_->QuitRequested(); }

int WindowSession::lastDrawCalls() const { return renderer_ ? renderer_->lastDrawCalls() : 0; }

size_t WindowSession::lastQuadsDrawn() const { return renderer_ ? renderer_->lastQuadsDrawn() : 0; }

double WindowSession::lastScreens() const { return renderer_ ? renderer_->lastScreens() : 0; }

void WindowSession::OnKey(int key, int action) {
  // Key repeats are ignored too, so holding F11 does not flip the window back and forth.
  if (action != GLFW_PRESS) return;
  if (key == GLFW_KEY_ESCAPE) backPressed_ = true;
  if (key == GLFW_KEY_F11) ToggleFullscreen();
}

void WindowSession::Back() { PlayerBack(world(), sdks_); }

// Going fullscreen stores the window's place and size, and coming back restores them. A session
// started with --fullscreen has none stored, so its width is 0 and the size from the options is
// used.
void WindowSession::ToggleFullscreen() {
  if (GLFWmonitor* m = glfwGetWindowMonitor(window_)) {
    (void)m;
    glfwSetWindowMonitor(window_, nullptr, windowedX_, windowedY_,
                         windowedW_ > 0 ? windowedW_ : options_.width,
                         windowedH_ > 0 ? windowedH_ : options_.height, GLFW_DONT_CARE);
    return;
  }
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
  if (!mode) return;
  glfwGetWindowPos(window_, &windowedX_, &windowedY_);
  glfwGetWindowSize(window_, &windowedW_, &windowedH_);
  glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

// GLFW gives the cursor in window units from the top left; the game wants framebuffer pixels from
// the bottom left. With a 1280 x 720 window on a 2560 x 1440 framebuffer, (100, 50) is scaled by 2
// and flipped to (200, 1340).
Vec2 WindowSession::CursorToFramebuffer(double x, double y) const {
  int ww = 1, wh = 1, fw = 1, fh = 1;
  glfwGetWindowSize(window_, &ww, &wh);
  glfwGetFramebufferSize(window_, &fw, &fh);
  const double sx = ww > 0 ? double(fw) / ww : 1.0, sy = wh > 0 ? double(fh) / wh : 1.0;
  return {static_cast<float>(x * sx), static_cast<float>(fh - y * sy)};
}

void WindowSession::OnMouseButton(int button, int action) {
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  double x = 0, y = 0;
  glfwGetCursorPos(window_, &x, &y);
  mouse_.OnButton(action == GLFW_PRESS, CursorToFramebuffer(x, y));
}

void WindowSession::OnCursor(double x, double y) { mouse_.OnMove(CursorToFramebuffer(x, y)); }

int RunWindow(int argc, char** argv, const std::string& contentDir,
              const std::function<void(Registry&)>& registerTypes, const ArtMakers& art) {
  PlayOptions options;
  const std::string bad = ParsePlayArgs(argc, argv, &options);
  if (bad == "help") {
    std::cout << kPlayUsage;
    return 0;
  }
  if (!bad.empty()) {
    std::cerr << "bankshot play: " << bad << "\n" << kPlayUsage;
    return 2;
  }
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  WindowSession session(options, contentDir, registerTypes, art);
  std::string error;
  if (!session.Open(&error)) {
    std::cerr << "bankshot play: " << error << "\n";
    return 1;
  }
  // Whatever could not be kept makes the exit code say so.
  auto finish = [&](int code) {
    std::vector<std::string> problems;
    if (!session.Finish(&problems)) code = 1;
    for (const std::string& p : problems) std::cerr << "bankshot play: " << p << "\n";
    return code;
  };
  if (!options.screenshot.empty()) {
    session.RunFixed(options.after);
    session.Draw();
    int w = 0, h = 0;
    const std::vector<uint8_t> pixels = session.ReadPixels(&w, &h);
    if (!WriteRgbaPng(options.screenshot, w, h, pixels, &error)) {
      std::cerr << "bankshot play: " << error << "\n";
      return finish(1);
    }
    std::printf("bankshot play: %s, %dx%d, after %.3f s of \"%s\" (%d draw calls, %zu quads)\n",
                options.screenshot.c_str(), w, h, session.world().NowPrecise(),
                session.world().ActiveScene().name.c_str(), session.lastDrawCalls(),
                session.lastQuads());
    return finish(0);
  }
  double last = glfwGetTime();
  const double start = last;
  double firstShown = -1;
  while (!session.Done()) {
    const double now = glfwGetTime();
    session.Step(now - last);
    last = now;
    if (session.Done()) break;
    session.Draw();
    session.Swap();
    if (options.quitAfter >= 0) {
      // Said the moment it is up, for whoever times the start.
      if (firstShown < 0) {
        firstShown = glfwGetTime();
        std::printf("bankshot play: first frame shown\n");
        std::fflush(stdout);
      }
      if (glfwGetTime() - firstShown >= options.quitAfter) session.world().Quit();
    }
    // A replay is watched and heard as it was played: where nothing holds the swap to the
    // screen's rate (a virtual display), its fixed steps would run ahead of the clock.
    if (options.FixedStep()) {
      const double ahead = session.world().NowPrecise() - (glfwGetTime() - start);
      if (ahead > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
    }
  }
  return finish(0);
}

}  // namespace bs
