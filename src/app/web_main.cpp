// The bankshot page: the game in the browser host, its content, atlas and glyphs preloaded.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/editor_prover.h"
#include "app/game_art.h"
#include "app/link_command.h"
#include "app/register_game.h"
#include "links/level_link.h"
#include "links/level_scene.h"
#include "platform/host/headless_dump.h"
#include "platform/host/headless_host.h"
#include "platform/host/window/play_options.h"
#include "platform/storage/file_write.h"
#include "platform/data/register_platform.h"
#include "platform/host/demo_behaviours.h"
#include "platform/host/web/web_host.h"

namespace {

void RegisterForThePage(bs::Registry& registry) {
  bs::RegisterPlatformComponents(registry);
  RegisterGameComponents(registry);
  // The scene list's Demo plays here as it does in `bankshot play`.
  bs::RegisterDemoComponents(registry);
}

}  // namespace

// A link the editor makes goes into the page's address (so the browser's own Share and the
// address bar carry it) and, where the page may, onto the clipboard.
void ShareInThePage(const std::string& link) {
  // The block is JavaScript, which a C++ formatter breaks.
  // clang-format off
  EM_ASM({
    var link = UTF8ToString($0);
    history.replaceState(null, '', location.pathname + location.search + '#' + link);
    try { if (navigator.clipboard) navigator.clipboard.writeText(location.href).catch(function () {}); } catch (e) {}
    console.log('bankshot: shared link ' + link);
  }, link.c_str());
  // clang-format on
}

int main(int argc, char** argv) {
  // No threads in the page: Prove runs in the frame that asks, on one thread.
  Editor::SetContentDir("/content");
  Editor::SetProver(
      [](const links::Level& l, const std::function<void(long)>& tried) {
        return ProveEditedLevel("/content", l, tried, 1);
      },
      false);
  Editor::SetSharer(ShareInThePage);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::string> with;
  std::string startFile, note;
  static LinkFiles files;  // the page's game outlives main
  bool hasLink = false;
  for (const std::string& a : args) hasLink = hasLink || a == "--link";
  if (hasLink) {
    std::string err;
    if (!PlayArgsForLink(args, "/content", &with, &files, &note, &err)) {
      // A refused link starts the game as a plain visit would, and says why.
      std::fprintf(stderr, "bankshot: the link is left out: %s\n", err.c_str());
      note = "refused: " + err;
      with.clear();
      for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--link") ++i;
        else with.push_back(args[i]);
    } else {
      std::fprintf(stderr, "bankshot: shared %s\n", note.c_str());
      // The level's file is the game's own, not the page's: it goes past the page's guard.
      for (size_t i = 0; i + 1 < with.size(); ++i)
        if (with[i] == "--scene" && with[i + 1] == files.level) {
          startFile = files.level;
          with.erase(with.begin() + i, with.begin() + i + 2);
          break;
        }
    }
    args = with;
  }
  std::vector<char*> v;
  for (std::string& a : args) v.push_back(a.data());
  return bs::RunWeb(static_cast<int>(v.size()), v.data(), "/content", RegisterForThePage,
                    bs::GameArtMakers("/baked"), startFile, note,
                    [](bs::HeadlessHost& host) { KeepSharedLevel(host, files); });
}

// A test hook: the replay of a link run headless in the page's own WebAssembly, for `seconds`
// of 1/60 s frames, as `bankshot sim` runs it; the dump is the sim's text, to be held against
// the node build's byte for byte.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bs_web_replay_dump(const char* link, double seconds) {
  static std::string reply;
  links::ReplayLink r;
  std::string err;
  if (!links::DecodeReplayLink(link ? link : "", &r, &err)) return (reply = "{\"error\": \"refused\"}").c_str();
  std::string scene = std::to_string(r.levelNumber);
  if (!r.levelNumber) {
    scene = links::PrivateTempDir() + "/shared.json";
    if (!bs::WriteWholeFile(scene, links::LevelSceneText(r.level, "A shared level."), &err))
      return (reply = "{\"error\": \"write\"}").c_str();
  }
  bs::HeadlessOptions o;
  o.contentDir = "/content";
  o.network = "local";
  o.seed = r.seed;
  o.frameDt = static_cast<float>(bs::kScriptedFrameDt);
  bs::HeadlessHost host(o, RegisterForThePage);
  if (!host.LoadContent(&err) || !host.LoadScene(scene, &err)) return (reply = "{\"error\": \"load\"}").c_str();
  bs::ScriptedPointer script(r.events);
  host.SetScript(&script);
  host.Run(seconds);
  reply = bs::DumpHost(host).dump(2, ' ', false, bs::Json::error_handler_t::replace) + "\n";
  return reply.c_str();
}
