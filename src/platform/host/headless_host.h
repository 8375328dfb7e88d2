#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/host/save_notice.h"
#include "platform/data/registry.h"
#include "platform/input/pointer_source.h"
#include "platform/input/scripted_pointer.h"

namespace bs {

class Log;
class PrefStore;
class AdditionsStore;
class Random;
class Settings;
class Reachability;
class Quit;
class DataFolderLock;
class SdkHub;
class Haptics;
class HostReplays;

struct HeadlessOptions {
  std::string contentDir;
  // Empty: a memory store that dies with the host, so runs never touch saved games.
  // Otherwise the file store in UserDataDir(dataDir).
  bool useFileStore = false;
  std::string dataDir;
  uint64_t seed = 1;
  float frameDt = 0.02f;
  bool echoLog = false;  // log lines to stderr as they come
  // Forces the "network" setting (none, carrier, local, auto) over the file and environment.
  std::string network;
  // Where the data folder is a copy of files kept elsewhere (the page's IndexedDB): set when
  // they could not be read back, so that nothing is written over them this run.
  SaveProblem savedGameUnread;
  // Files of it that were damaged there and moved aside; each is told to the player.
  std::vector<SaveProblem> savedGameSetAside;
  // The advert and consent SDKs answer on a thread of their own, as on a device. Off, they
  // answer in the same frames on the main loop: the level tools run thousands of hosts side
  // by side, and a thread started and stopped per host costs every other one.
  bool sdkThreads = true;
};

// The player's Back (Escape, the phone's back key): nothing while an advert or the consent
// form is up; else a component that takes it (an open level's pause); else the main menu,
// and from the main menu or the loader, quit.
void PlayerBack(World& world, SdkHub* sdks);

// The build index of a scene file run by its path that the scene list does not hold.
constexpr int kSceneFileBuildIndex = 999;
bool IsSceneFilePath(const std::string& arg);
// The list's scene of that name, or of that build index; null if there is none.
const SceneEntry* FindScene(const SceneList& list, const std::string& indexOrName);

// No window, no sound device, a fixed frame time: tests, sim and the level tools run the
// game through this. It owns the registry, the services and the world.
class HeadlessHost {
 public:
  HeadlessHost(HeadlessOptions options, const std::function<void(Registry&)>& registerTypes);
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // Settings, scene list, clips and controllers. False with one line saying what is wrong.
  bool LoadContent(std::string* error);
  // By build index ("3"), by name ("MainMenu") or by a path to a scene file, at once. A file
  // that is not in the scene list plays as build index kSceneFileBuildIndex.
  bool LoadScene(const std::string& indexOrName, std::string* error);
  bool LoadScene(int buildIndex, std::string* error);

  // Not owned; null leaves the pointer as it is.
  void SetPointerSource(PointerSource* source) { pointer_ = source; }
  // The clicks and slider moves of the source's script are played as well.
  void SetScript(ScriptedPointer* script);

  // One frame: poll input, run it, apply script actions in the UI phase.
  void RunFrame();
  // The clock input scripts and recordings run on: game time, plus the frames a paused
  // level's clock stood still for, so a press on its panel comes when the script says.
  double InputTime() const;
  // Hosts that run World::Frame themselves call this right after each frame of `dt`, with
  // whether the world was paused when the frame began.
  void NoteFrame(double dt, bool wasPaused) {
    if (wasPaused) pausedTime_ += dt;
  }
  // Frames until `seconds` more of game time have passed or the game quits. Frames run.
  int Run(double seconds);
  bool QuitRequested() const;
  // Writes what the store holds; also done at scene loads, quit and destruction.
  void Flush();
  // Hosts that run World::Frame themselves call this after each frame.
  void NoteSaves(double dt);

  // Another copy of the game holds the data folder: this one reads it and never writes.
  bool DataFolderInUse() const;
  // Why nothing of the data folder may be written this run (another copy holds it, or it
  // could not be read back); empty when it may.
  const SaveProblem& ReadOnlyBecause() const { return readOnly_; }
  // Saving past the data folder (the page's copy into IndexedDB) fails, or works again when
  // `problem` is empty: the notice counts it as the store's own.
  void SetStorageProblem(SaveProblem problem) { storageProblem_ = std::move(problem); }
  // Why saving fails now: the store's, the consent answer's or the storage's; empty if none.
  SaveProblem SavingProblem();
  // Saving as the player sees it (on screen in window hosts, in the dump headless).
  const SaveNotice& saveNotice() const { return saveNotice_; }

  // Where the game's vibrations go; the browser host hands its own, before the first scene.
  Haptics& haptics() { return *haptics_; }
  void SetHaptics(std::unique_ptr<Haptics> haptics);

  World& world() { return *world_; }
  const Registry& registry() const { return registry_; }
  Log& log() { return *log_; }
  PrefStore& prefs() { return *prefs_; }
  AdditionsStore& additions() { return *additions_; }
  Settings& settings() { return *settings_; }
  const HeadlessOptions& options() const { return options_; }
  // Problems met playing the script (a click on a missing button, say), in order.
  const std::vector<std::string>& scriptProblems() const { return scriptProblems_; }

 private:
  void ApplyAction(const InputEvent& e);
  // The world's SDK hub, found once: the look-up locks a table every world shares, and the
  // level tools run frames on many worlds at once.
  SdkHub* Sdks();
  const SceneEntry* AddSceneFile(const std::string& path);

  HeadlessOptions options_;
  std::function<void(Registry&)> registerTypes_;
  Registry registry_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<DataFolderLock> lock_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<AdditionsStore> additions_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<Reachability> net_;
  std::unique_ptr<Quit> quit_;
  std::unique_ptr<Haptics> haptics_;
  std::unique_ptr<HostReplays> replays_;
  std::unique_ptr<World> world_;
  PointerSource* pointer_ = nullptr;
  ScriptedPointer* script_ = nullptr;
  std::vector<std::string> scriptProblems_;
  SaveNotice saveNotice_;
  SaveProblem readOnly_;
  SaveProblem storageProblem_;
  SdkHub* sdks_ = nullptr;  // lives as long as the world
  double pausedTime_ = 0;
};

}  // namespace bs
