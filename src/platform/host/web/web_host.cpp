#include "platform/host/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/data/content.h"
#include "platform/host/headless_dump.h"
#include "platform/host/headless_host.h"
#include "platform/host/window/window_host.h"
#include "platform/render/camera.h"
#include "platform/services/haptics.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layout.h"

// The page's side, in web_page.js.
extern "C" {
void bs_web_install_page();
void bs_web_canvas_pixels(int* w, int* h);
void bs_web_canvas_origin(double* x, double* y);
void bs_web_resize(int w, int h);
void bs_web_mark(const char* phase);
void bs_web_after_frame(int first, int scene, int quads, double startMs, double stepMs,
                        double drawMs, double soundMs);
void bs_web_sync_now();
int bs_web_store_report(char* buf, int size);
void bs_web_audio_paused(int paused);
void bs_web_game_ended(const char* why);
void bs_web_vibrate(const int* pattern, int count);
}

namespace bs {
namespace {

struct WebGame {
  std::unique_ptr<WindowSession> session;
  double last = 0;
  bool hidden = false;
  bool drewFirst = false;
  bool soundReady = false;
  int soundPutOff = 0;  // frames in a row that left their sound batch to the next
  bool ended = false;
  int canvasW = 0, canvasH = 0;
  long touchId = -1;  // the finger that drives the pointer; later fingers are ignored
  bool mouseDown = false;
  std::string reply;  // what the last test-hook call returned
};

WebGame* gGame = nullptr;

class PageHaptics : public Haptics {
 protected:
  void Play(const std::vector<int>& pattern) override {
    bs_web_vibrate(pattern.data(), static_cast<int>(pattern.size()));
  }
};

constexpr double kLongFrameMs = 12;

SaveProblem ProblemFrom(const Json& j) {
  if (!j.is_object()) return {};
  const auto text = [&](const char* k) {
    auto it = j.find(k);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  return {text("reason"), text("detail")};
}

// What the page found reading the saved game back from IndexedDB (web_store.js).
void TakeStoreReport(PlayOptions* options) {
  std::string text(4096, '\0');
  int need = bs_web_store_report(text.data(), static_cast<int>(text.size()));
  if (need > static_cast<int>(text.size())) {
    text.assign(static_cast<size_t>(need), '\0');
    need = bs_web_store_report(text.data(), need);
  }
  text.resize(static_cast<size_t>(std::max(need - 1, 0)));
  const Json report = Json::parse(text, nullptr, false);
  if (!report.is_object()) return;
  options->savedGameUnread = ProblemFrom(report.value("unread", Json()));
  const Json aside = report.value("setAside", Json::array());
  if (aside.is_array())
    for (const Json& a : aside)
      if (SaveProblem p = ProblemFrom(a); !p.empty()) options->savedGameSetAside.push_back(p);
}
constexpr int kMaxSoundPutOff = 3;

// Page coordinates (CSS pixels from the page's top-left) to framebuffer pixels from the
// canvas's bottom-left, at any devicePixelRatio.
Vec2 ToFramebuffer(double pageX, double pageY) {
  double left = 0, top = 0;
  bs_web_canvas_origin(&left, &top);
  const double cssX = pageX - left, cssY = pageY - top;
  double cw = 0, ch = 0;
  emscripten_get_element_css_size("#canvas", &cw, &ch);
  int fw = 1, fh = 1;
  glfwGetFramebufferSize(gGame->session->window(), &fw, &fh);
  const double sx = cw > 0 ? fw / cw : 1.0, sy = ch > 0 ? fh / ch : 1.0;
  return {static_cast<float>(cssX * sx), static_cast<float>(fh - cssY * sy)};
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  WebGame& g = *gGame;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const Vec2 at = ToFramebuffer(t.clientX, t.clientY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (g.touchId >= 0 || g.mouseDown) continue;
      g.touchId = t.identifier;
      g.session->PointerButton(true, at);
    } else if (t.identifier == g.touchId) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        g.session->PointerMove(at);
      } else {
        g.session->PointerButton(false, at);
        g.touchId = -1;
      }
    }
  }
  return EM_TRUE;  // no emulated mouse events after a touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  WebGame& g = *gGame;
  if (g.touchId >= 0) return EM_TRUE;
  const Vec2 at = ToFramebuffer(e->clientX, e->clientY);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button != 0 || g.mouseDown) return EM_FALSE;
      g.mouseDown = true;
      g.session->PointerButton(true, at);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button != 0 || !g.mouseDown) return EM_FALSE;
      g.mouseDown = false;
      g.session->PointerButton(false, at);
      return EM_TRUE;
    default:
      g.session->PointerMove(at);
      return EM_FALSE;
  }
}

void End(const char* why) {
  WebGame& g = *gGame;
  if (g.ended) return;
  g.ended = true;
  emscripten_cancel_main_loop();
  g.session->host().Flush();
  bs_web_audio_paused(1);
  bs_web_sync_now();
  bs_web_game_ended(why);
}

void Frame() {
  WebGame& g = *gGame;
  if (g.hidden || g.ended) return;
  int w = 0, h = 0;
  bs_web_canvas_pixels(&w, &h);
  if (w > 0 && h > 0 && (w != g.canvasW || h != g.canvasH)) {
    bs_web_resize(w, h);
    g.canvasW = w;
    g.canvasH = h;
  }
  const double startMs = emscripten_get_now();
  const double now = startMs / 1000.0;
  const double dt = now - g.last;
  g.last = now;
  WindowSession& s = *g.session;
  s.Step(dt);
  if (s.Done()) {
    End("quit");
    return;
  }
  const double stepMs = emscripten_get_now();
  s.Draw();
  const double drawMs = emscripten_get_now();
  const bool first = !g.drewFirst;
  g.drewFirst = true;
  // Sounds are made between the first frames, while the loader shows, one batch a frame; a
  // frame that already had a long step (a scene coming in) leaves its batch to the next ones.
  if (!first && !g.soundReady) {
    if (drawMs - startMs > kLongFrameMs && g.soundPutOff < kMaxSoundPutOff) {
      ++g.soundPutOff;
    } else {
      g.soundPutOff = 0;
      g.soundReady = !s.PrepareSoundStep();
    }
  }
  const double soundMs = emscripten_get_now();
  bs_web_after_frame(first ? 1 : 0, s.world().ActiveScene().buildIndex,
                     static_cast<int>(s.lastQuadsDrawn()), startMs, stepMs - startMs,
                     drawMs - stepMs, soundMs - drawMs);
}

}  // namespace

int RunWeb(int argc, char** argv, const std::string& contentDir,
           const std::function<void(Registry&)>& registerTypes, const ArtMakers& art) {
  std::vector<char*> args;
  std::string dataFlag = "--data-dir", dataDir = "/data";
  args.push_back(dataFlag.data());
  args.push_back(dataDir.data());
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  PlayOptions options;
  const std::string bad = ParsePlayArgs(static_cast<int>(args.size()), args.data(), &options);
  if (!bad.empty() && bad != "help") {
    std::fprintf(stderr, "bankshot: page arguments: %s\n", bad.c_str());
    bs_web_game_ended(("bad page arguments: " + bad).c_str());
    return 2;
  }
  // A link names scenes, never files: the page checks this too.
  if (IsSceneFilePath(options.scene) || options.scene.find_first_of("/\\") != std::string::npos) {
    std::fprintf(stderr, "bankshot: page argument scene=%s names a file; left out\n",
                 options.scene.c_str());
    options.scene.clear();
  }
  // A scene the game does not have is left out as any other bad value is, not a dead page.
  if (!options.scene.empty()) {
    SceneList list;
    std::string error;
    if (LoadSceneList(contentDir, &list, &error) && !FindScene(list, options.scene)) {
      std::fprintf(stderr,
                   "bankshot: page argument scene=\"%s\" names no scene of the game; left out\n",
                   options.scene.c_str());
      options.scene.clear();
    }
  }
  TakeStoreReport(&options);
  bs_web_mark("main");
  // Each start-up step is marked on the page's timeline, for the browser test's figures.
  ArtMakers timed = art;
  timed.atlas = [make = art.atlas] {
    bs_web_mark("atlas-start");
    return make ? make() : Atlas{};
  };
  // The window is made the page's size, so its drawing buffer is made once, not once at a
  // guessed size and again at the first frame.
  int pageW = 0, pageH = 0;
  bs_web_canvas_pixels(&pageW, &pageH);
  if (pageW > 0 && pageH > 0) {
    options.width = pageW;
    options.height = pageH;
  }
  gGame = new WebGame;
  gGame->canvasW = options.width;
  gGame->canvasH = options.height;
  gGame->session = std::make_unique<WindowSession>(options, contentDir, registerTypes, timed);
  gGame->session->SetPhaseHook(bs_web_mark);
  std::string error;
  if (!gGame->session->Open(&error)) {
    std::fprintf(stderr, "bankshot: %s\n", error.c_str());
    bs_web_game_ended(error.c_str());
    return 1;
  }
  gGame->session->host().SetHaptics(std::make_unique<PageHaptics>());
  // The page's own touch and mouse handlers feed the pointer: the browser's GLFW reports a
  // touch as a click at the canvas corner.
  GLFWwindow* win = gGame->session->window();
  glfwSetMouseButtonCallback(win, nullptr);
  glfwSetCursorPosCallback(win, nullptr);
  const char* canvas = "#canvas";
  emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, OnMouse);
  // A press that leaves the canvas still ends where it is let go.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
  bs_web_install_page();
  gGame->last = emscripten_get_now() / 1000.0;
  // The first frame is drawn now, not an animation frame later.
  Frame();
  if (!gGame->ended) emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}

}  // namespace bs

// Called by the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE void bs_web_visibility(int hidden) {
  using bs::gGame;
  if (!gGame || gGame->ended || gGame->hidden == (hidden != 0)) return;
  gGame->hidden = hidden != 0;
  if (gGame->hidden) {
    // Whatever the game wrote reaches IndexedDB before the page may be thrown away.
    gGame->session->host().Flush();
    bs_web_sync_now();
    bs_web_audio_paused(1);
  } else {
    gGame->last = emscripten_get_now() / 1000.0;  // the hidden time is not game time
    bs_web_audio_paused(0);
  }
}

// Saving to IndexedDB failed (a reason) or has landed again (empty).
EMSCRIPTEN_KEEPALIVE void bs_web_saving(const char* reason, const char* detail) {
  if (!bs::gGame || !bs::gGame->session) return;
  bs::gGame->session->host().SetStorageProblem({reason ? reason : "", detail ? detail : ""});
}

EMSCRIPTEN_KEEPALIVE void bs_web_back() {
  if (bs::gGame && !bs::gGame->ended) bs::gGame->session->RequestBack();
}

// Test hooks: small state as JSON, and the whole world as `bankshot sim` dumps it.
EMSCRIPTEN_KEEPALIVE const char* bs_web_status() {
  using bs::gGame;
  if (!gGame || !gGame->session) return "{}";
  bs::World& w = gGame->session->world();
  bs::Json j;
  j["scene"] = w.ActiveScene().name;
  j["buildIndex"] = w.ActiveScene().buildIndex;
  j["time"] = w.NowPrecise();
  j["ended"] = gGame->ended;
  j["hidden"] = gGame->hidden;
  j["soundReady"] = gGame->soundReady;
  j["music"] = {{"track", gGame->session->musicTrack()},
                {"streamed", gGame->session->musicStreamed()}};
  j["notice"] = gGame->session->NoticeText();
  // What the game's memory has grown to: a phone's browser may refuse to grow it further.
  j["wasmBytes"] = static_cast<double>(__builtin_wasm_memory_size(0)) * 65536.0;
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(gGame->session->window(), &fw, &fh);
  j["framebuffer"] = {fw, fh};
  const bs::PointerState& p = w.pointer();
  j["pointer"] = {{"held", p.held}, {"x", p.screenPosition.x}, {"y", p.screenPosition.y}};
  if (bs::SdkHub* sdks = bs::FindSdks(w)) {
    j["consentVisible"] = sdks->consent().Overlay().visible;
    j["advertVisible"] = sdks->adverts().Overlay().visible;
  }
  gGame->reply = j.dump();
  return gGame->reply.c_str();
}

// Where something is on the page, in CSS pixels from the page's top-left, for a test's finger:
// "overlay:consent|decline|dismiss|close|action", "world:X,Y" or a UI object's path.
EMSCRIPTEN_KEEPALIVE const char* bs_web_locate(const char* what) {
  using bs::gGame;
  if (!gGame || !gGame->session) return "{}";
  bs::World& w = gGame->session->world();
  int fw = 1, fh = 1;
  glfwGetFramebufferSize(gGame->session->window(), &fw, &fh);
  double cw = 0, ch = 0;
  emscripten_get_element_css_size("#canvas", &cw, &ch);
  const double kx = cw > 0 ? cw / fw : 1, ky = ch > 0 ? ch / fh : 1;
  const std::string q = what ? what : "";
  bs::Rect r;  // framebuffer pixels, origin bottom-left
  bool found = false;
  if (q.rfind("overlay:", 0) == 0) {
    if (bs::SdkHub* sdks = bs::FindSdks(w)) {
      const std::string b = q.substr(8);
      const bs::ConsentOverlay c = sdks->consent().Overlay();
      const bs::AdvertOverlay a = sdks->adverts().Overlay();
      const bs::OverlayRect o = b == "consent"   ? c.consentRect
                                : b == "decline" ? c.declineRect
                                : b == "dismiss" ? c.dismissRect
                                : b == "action"  ? a.actionRect
                                                 : a.closeRect;
      r = {o.x * fw, o.y * fh, o.w * fw, o.h * fh};
      found = true;
    }
  } else if (q.rfind("world:", 0) == 0) {
    float x = 0, y = 0;
    if (std::sscanf(q.c_str() + 6, "%f,%f", &x, &y) == 2)
      if (bs::Camera* cam = bs::MainCamera(w)) {
        const bs::Vec3 p = cam->WorldToScreenPoint({x, y, 0}, fw, fh);
        r = {p.x, p.y, 0, 0};
        found = true;
      }
  } else if (bs::Object* o = w.FindByPath(q)) {
    r = bs::ComputeScreenRect(*o, fw, fh);
    found = true;
  }
  if (!found) return "{}";
  bs::Json j;
  double left = 0, top = 0;
  bs_web_canvas_origin(&left, &top);
  j["x"] = left + r.x * kx;
  j["y"] = top + (fh - r.y - r.h) * ky;
  j["w"] = r.w * kx;
  j["h"] = r.h * ky;
  j["cx"] = left + (r.x + r.w * 0.5) * kx;
  j["cy"] = top + (fh - r.y - r.h * 0.5) * ky;
  gGame->reply = j.dump();
  return gGame->reply.c_str();
}

// Every control a finger can reach now and every word shown, in CSS pixels: the game's
// buttons and sliders that are topmost at their centre, the shown overlay's buttons, and the
// text sizes of both.
EMSCRIPTEN_KEEPALIVE const char* bs_web_controls() {
  using bs::gGame;
  if (!gGame || !gGame->session) return "{}";
  bs::World& w = gGame->session->world();
  int fw = 1, fh = 1;
  glfwGetFramebufferSize(gGame->session->window(), &fw, &fh);
  double cw = 0, ch = 0;
  emscripten_get_element_css_size("#canvas", &cw, &ch);
  const double k = cw > 0 ? cw / fw : 1;  // CSS px per framebuffer pixel
  const double left0 = 0;
  auto css = [&](const bs::Rect& r) {
    return bs::Json{
        {"x", left0 + r.x * k}, {"y", (fh - r.y - r.h) * k}, {"w", r.w * k}, {"h", r.h * k}};
  };
  const bs::Rect screen{0.f, 0.f, static_cast<float>(fw), static_cast<float>(fh)};
  auto onScreen = [&](const bs::Rect& r) {
    return r.w > 0 && r.h > 0 && r.x < screen.w && r.y < screen.h && r.x + r.w > 0 && r.y + r.h > 0;
  };
  bs::Json controls = bs::Json::array(), texts = bs::Json::array();
  bs::SdkHub* sdks = bs::FindSdks(w);
  const bs::ConsentOverlay form = sdks ? sdks->consent().Overlay() : bs::ConsentOverlay{};
  const bs::AdvertOverlay ad = sdks ? sdks->adverts().Overlay() : bs::AdvertOverlay{};
  auto overlayButton = [&](const char* name, const bs::OverlayRect& o, float label) {
    bs::Json j = css({o.x * fw, o.y * fh, o.w * fw, o.h * fh});
    j["path"] = std::string("overlay:") + name;
    controls.push_back(j);
    texts.push_back({{"path", j["path"]}, {"size", label * fh / 1080.0 * k}});
  };
  auto overlayText = [&](const char* name, float size) {
    texts.push_back({{"path", std::string("overlay:") + name}, {"size", size * fh / 1080.0 * k}});
  };
  if (form.visible) {
    overlayButton("consent", form.consentRect, form.labelSize);
    overlayButton("decline", form.declineRect, form.labelSize);
    overlayButton("dismiss", form.dismissRect, form.labelSize);
    overlayText("form-title", form.titleSize);
    overlayText("form-text", form.textSize);
  } else if (ad.visible) {
    if (ad.closeAvailable) overlayButton("close", ad.closeRect, ad.labelSize);
    if (!ad.creative.actionText.empty()) overlayButton("action", ad.actionRect, ad.labelSize);
    overlayText("advert-title", ad.titleSize);
    overlayText("advert-text", ad.textSize);
  } else {
    const std::vector<bs::Object*> order = bs::UiDrawOrder(w);
    std::unordered_map<const bs::Object*, size_t> at;
    for (size_t i = 0; i < order.size(); ++i) at[order[i]] = i;
    auto under = [](const bs::Object* o, const bs::Object* root) {
      for (; o; o = o->parent())
        if (o == root) return true;
      return false;
    };
    for (size_t i = 0; i < order.size(); ++i) {
      bs::Object* o = order[i];
      const bs::Rect r = bs::ComputeScreenRect(*o, fw, fh);
      if (!onScreen(r)) continue;
      bs::Object* top = bs::UiRaycast(w, r.Center(), fw, fh);
      bool control = false;
      for (const auto& c : o->components()) {
        if (!c->IsLive()) continue;
        if (dynamic_cast<const bs::Button*>(c.get()) || dynamic_cast<const bs::Slider*>(c.get()))
          control = true;
        if (auto* t = dynamic_cast<const bs::Text*>(c.get()); t && !t->text.empty()) {
          // Hidden when something drawn later that takes the pointer lies over its middle.
          const bool covered = top && at.count(top) && at[top] > i && !under(o, top);
          if (!covered)
            texts.push_back({{"path", o->Path()},
                             {"text", t->text},
                             {"size", t->fontSize * bs::UiPixelScale(*o, fw, fh) * k}});
        }
      }
      if (control && top && under(top, o)) {
        bs::Json j = css(r);
        j["path"] = o->Path();
        controls.push_back(j);
      }
    }
  }
  bs::Json j;
  j["controls"] = controls;
  j["texts"] = texts;
  j["view"] = {{"w", cw}, {"h", ch}};
  gGame->reply = j.dump();
  return gGame->reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* bs_web_dump() {
  using bs::gGame;
  if (!gGame || !gGame->session) return "{}";
  gGame->reply = bs::DumpHost(gGame->session->host()).dump();
  return gGame->reply.c_str();
}

}  // extern "C"
