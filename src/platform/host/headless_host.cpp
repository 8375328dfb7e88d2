#include "platform/host/headless_host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/data/content.h"
#include "platform/host/press_system.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/services/haptics.h"
#include "platform/services/json_text.h"
#include "platform/services/log.h"
#include "platform/services/quit.h"
#include "platform/services/random.h"
#include "platform/services/reachability.h"
#include "platform/services/replays.h"
#include "platform/services/settings.h"
#include "platform/storage/additions_store.h"
#include "platform/storage/data_folder_lock.h"
#include "platform/storage/file_pref_store.h"
#include "platform/storage/file_write.h"
#include "platform/storage/memory_pref_store.h"
#include "platform/storage/user_data_dir.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"

namespace bs {

// A run of a scene on a host of its own: the same content and component types, a memory
// store, the sim's frame time and seed, the SDKs answering within the frame.
class HostReplays : public Replays {
 public:
  HostReplays(const HeadlessOptions& options, std::function<void(Registry&)> registerTypes)
      : options_(options), registerTypes_(std::move(registerTypes)) {
    options_.useFileStore = false;
    options_.dataDir.clear();
    options_.seed = 1;
    options_.frameDt = 0.02f;
    options_.echoLog = false;
    options_.sdkThreads = false;
    if (options_.network.empty()) options_.network = "local";
  }

  bool Run(int buildIndex, std::vector<InputEvent> events, double maxSeconds,
           const std::function<bool(World&)>& watch, std::string* error) override {
    HeadlessHost host(options_, registerTypes_);
    if (!host.LoadContent(error) || !host.LoadScene(buildIndex, error)) return false;
    ScriptedPointer script(std::move(events));
    host.SetScript(&script);
    const double maxFrames = maxSeconds / options_.frameDt + 1;  // a pause stops the clock
    for (int frame = 0; !host.QuitRequested() && host.world().NowPrecise() < maxSeconds &&
                        frame < maxFrames;
         ++frame) {
      host.RunFrame();
      if (watch && !watch(host.world())) break;
    }
    return true;
  }

  bool ReadContent(const std::string& relative, std::string* text, std::string* error) override {
    // Content paths only: nothing that climbs out of the folder.
    if (relative.empty() || relative[0] == '/' || relative.find("..") != std::string::npos) {
      if (error) *error = "not a content path: " + relative;
      return false;
    }
    bool missing = false;
    std::string why;
    const std::string path = options_.contentDir + "/" + relative;
    if (ReadTextFile(path, text, &missing, &why)) return true;
    if (error) *error = path + ": " + (missing ? "file not found" : why);
    return false;
  }

 private:
  HeadlessOptions options_;
  std::function<void(Registry&)> registerTypes_;
};

HeadlessHost::HeadlessHost(HeadlessOptions options,
                           const std::function<void(Registry&)>& registerTypes)
    : options_(std::move(options)), registerTypes_(registerTypes) {
  if (registerTypes) registerTypes(registry_);
  log_ = std::make_unique<Log>();
  log_->SetEcho(options_.echoLog);
  settings_ = std::make_unique<Settings>();
  if (options_.useFileStore) {
    const std::string dir = UserDataDir(options_.dataDir);
    lock_ = std::make_unique<DataFolderLock>(dir);
    if (!options_.savedGameUnread.empty()) {
      readOnly_ = options_.savedGameUnread;
      readOnly_.unread = true;
      log_->Error("prefs: " + readOnly_.detail);
    } else if (lock_->state() == DataFolderLock::State::InUse) {
      readOnly_ = {"another copy of the game is using the same data folder",
                   lock_->problem() + "; playing without saving"};
      log_->Error("prefs: " + readOnly_.detail);
    } else if (lock_->state() == DataFolderLock::State::Held) {
      RemoveStaleTemporaries(PrefsFilePath(dir));
      RemoveStaleTemporaries(ConsentFilePath(dir));
      RemoveStaleTemporaries(AdditionsFilePath(dir));
    }
    for (const SaveProblem& p : options_.savedGameSetAside) {
      log_->Error("prefs: " + p.detail);
      saveNotice_.Loaded(p);
    }
    // Unlockable (the folder cannot even be made): saving is tried, and its failure shown.
    auto store = std::make_unique<FilePrefStore>(PrefsFilePath(dir), log_.get(), readOnly_);
    saveNotice_.Loaded(store->LoadProblem());
    prefs_ = std::move(store);
    additions_ = std::make_unique<AdditionsStore>(AdditionsFilePath(dir), log_.get(), readOnly_);
    saveNotice_.Loaded(additions_->LoadProblem());
  } else {
    prefs_ = std::make_unique<MemoryPrefStore>();
    additions_ = std::make_unique<AdditionsStore>();
  }
  random_ = std::make_unique<Random>(options_.seed);
  net_ = std::make_unique<Reachability>(settings_.get());
  quit_ = std::make_unique<Quit>();
  haptics_ = std::make_unique<Haptics>();
  replays_ = std::make_unique<HostReplays>(options_, registerTypes_);
  Services s;
  s.prefs = prefs_.get();
  s.additions = additions_.get();
  s.log = log_.get();
  s.random = random_.get();
  s.settings = settings_.get();
  s.net = net_.get();
  s.quit = quit_.get();
  s.haptics = haptics_.get();
  s.replays = replays_.get();
  world_ = std::make_unique<World>(registry_, s);
  InstallPressSystem(*world_);
  InstallUiSystem(*world_);
}

HeadlessHost::~HeadlessHost() {
  // The world goes while the services it was handed still exist.
  world_.reset();
  if (prefs_) prefs_->Flush();
  if (additions_) additions_->Flush();
}

void HeadlessHost::SetHaptics(std::unique_ptr<Haptics> haptics) {
  haptics_ = std::move(haptics);
  world_->mutableServices().haptics = haptics_.get();
}

bool HeadlessHost::LoadContent(std::string* error) {
  // A bad settings file costs its settings, not the game: each fault is one log line.
  std::vector<std::string> settingsErrors;
  *settings_ = Settings::Load(options_.contentDir + "/settings.json", &settingsErrors);
  for (const std::string& line : settingsErrors) log_->Error("settings: " + line);
  if (!options_.network.empty()) settings_->Set("network", options_.network);
  if (!bs::LoadContent(*world_, options_.contentDir, error)) return false;
  // The advert and consent services; the decision is kept only beside a lasting store.
  SdkOptions sdk;
  sdk.creativesFile = CreativesPath(options_.contentDir);
  sdk.threaded = options_.sdkThreads;
  if (options_.useFileStore) {
    sdk.consentFile = ConsentFilePath(UserDataDir(options_.dataDir));
    sdk.consentReadOnly = !ReadOnlyBecause().empty();
  }
  // Without creatives the network just has nothing to serve; the hub logs why.
  AttachSdks(*world_, sdk);
  if (SdkHub* sdks = Sdks()) saveNotice_.Loaded(sdks->consent().LoadProblem());
  return true;
}

bool HeadlessHost::LoadScene(int buildIndex, std::string* error) {
  return world_->LoadSceneNow(buildIndex, error);
}

bool HeadlessHost::LoadScene(const std::string& indexOrName, std::string* error) {
  const SceneEntry* e = FindScene(world_->sceneList(), indexOrName);
  if (!e && IsSceneFilePath(indexOrName)) e = AddSceneFile(indexOrName);
  if (!e) {
    if (error)
      *error = "no scene \"" + indexOrName + "\" in " + options_.contentDir +
               "/scenes.json (give a name, a build index or a path to a .json scene file)";
    return false;
  }
  return LoadScene(e->buildIndex, error);
}

const SceneEntry* FindScene(const SceneList& list, const std::string& indexOrName) {
  const SceneEntry* e = list.ByName(indexOrName);
  if (!e && !indexOrName.empty() &&
      indexOrName.find_first_not_of("0123456789") == std::string::npos && indexOrName.size() < 9)
    e = list.ByIndex(std::atoi(indexOrName.c_str()));
  return e;
}

bool IsSceneFilePath(const std::string& arg) {
  return arg.size() > 5 && arg.compare(arg.size() - 5, 5, ".json") == 0;
}

const SceneEntry* HeadlessHost::AddSceneFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path abs = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return nullptr;
  SceneList list = world_->sceneList();
  // A file of the list keeps its own index and name, so it plays as it will in the game.
  for (const SceneEntry& e : list.entries) {
    std::error_code ec2;
    if (fs::weakly_canonical(fs::path(options_.contentDir) / e.file, ec2) == abs && !ec2)
      return world_->sceneList().ByIndex(e.buildIndex);
  }
  std::erase_if(list.entries, [](const SceneEntry& e) { return e.buildIndex == kSceneFileBuildIndex; });
  list.entries.push_back({kSceneFileBuildIndex, abs.stem().string(), abs.string()});
  world_->SetSceneList(std::move(list));
  return world_->sceneList().ByIndex(kSceneFileBuildIndex);
}

SdkHub* HeadlessHost::Sdks() {
  // A world keeps the first hub attached to it until it ends.
  if (!sdks_) sdks_ = FindSdks(*world_);
  return sdks_;
}

void HeadlessHost::SetScript(ScriptedPointer* script) {
  pointer_ = script_ = script;
  if (script) script->worldToScreen = [w = world_.get()](Vec2 p) { return WorldToScreen(*w, p); };
}

void HeadlessHost::RunFrame() {
  World& w = *world_;
  const float dt = options_.frameDt;
  const double frameTime = InputTime() + dt;
  const bool paused = w.Paused();
  // The game sees a copy of the source's reading; a shown advert or consent form takes
  // the copy before the game does.
  if (pointer_) w.pointer() = pointer_->Poll(frameTime);
  if (SdkHub* sdks = Sdks()) sdks->FilterPointer(w.pointer());
  if (script_)
    for (InputEvent& e : script_->TakeDueActions(frameTime))
      w.QueueUiAction([this, e = std::move(e)](World&) { ApplyAction(e); });
  w.Frame(dt);
  NoteFrame(dt, paused);
  NoteSaves(dt);
}

void PlayerBack(World& w, SdkHub* sdks) {
  // An overlay is the SDK's screen: it closes through its own buttons.
  if (sdks && !sdks->ShownOverlay().empty()) return;
  if (w.Back()) return;
  const SceneInfo& scene = w.ActiveScene();
  if (scene.name == "MainMenu" || scene.buildIndex == 0 || !w.sceneList().ByName("MainMenu")) {
    w.Quit();
    return;
  }
  w.LoadScene("MainMenu");
}

void HeadlessHost::ApplyAction(const InputEvent& e) {
  World& w = *world_;
  if (e.kind == InputEvent::Kind::Back) {
    PlayerBack(w, Sdks());
    return;
  }
  if (e.kind == InputEvent::Kind::Advert || e.kind == InputEvent::Kind::Consent) {
    const std::string target = e.kind == InputEvent::Kind::Advert ? "advert" : "consent";
    char at[32];
    std::snprintf(at, sizeof at, "%.3f s", e.t);
    SdkHub* sdks = Sdks();
    std::string problem = sdks ? "" : "no advert or consent service";
    if (!sdks || !sdks->ApplyScriptAction(target, e.action, &problem))
      scriptProblems_.push_back(std::string(at) + ": " + target + " \"" + e.action + "\": " +
                                problem);
    return;
  }
  const bool click = e.kind == InputEvent::Kind::Click;
  const char* typeName = click ? "Button" : "Slider";
  char at[32];
  std::snprintf(at, sizeof at, "%.3f s", e.t);
  const std::string what =
      std::string(at) + ": " + (click ? "click" : "slider") + " \"" + e.path + "\": ";
  // A finger on the screen would land on the overlay, not on the widget under it.
  if (SdkHub* sdks = Sdks()) {
    const std::string overlay = sdks->ShownOverlay();
    if (!overlay.empty()) {
      scriptProblems_.push_back(what + "the " + overlay + " covers the screen");
      return;
    }
  }
  Object* o = w.FindByPath(e.path);
  if (!o || !o->activeInHierarchy() || o->destroyed()) {
    scriptProblems_.push_back(what + (o ? "object is inactive" : "no such object"));
    return;
  }
  Component* c = o->GetComponentByTypeName(typeName);
  if (!c) {
    scriptProblems_.push_back(what + "object has no " + typeName);
    return;
  }
  // What a finger could not do, the script may not either.
  const FieldInfo* interactable = c->type().FindField("interactable");
  if (!c->IsLive() || (interactable && interactable->get(*c) == Json(false))) {
    scriptProblems_.push_back(what + typeName + " is not interactable");
    return;
  }
  if (click) {
    if (!c->CallOperation("Click")) scriptProblems_.push_back(what + "Button has no Click");
    return;
  }
  // As a drag would: clamped, and the change bindings run only when the value changes.
  if (auto* slider = dynamic_cast<Slider*>(c)) slider->SetValue(e.value);
}

int HeadlessHost::Run(double seconds) {
  const double end = world_->NowPrecise() + seconds;
  int frames = 0;
  // A paused world's clock stands still: the frames it would have taken bound the run too.
  const double maxFrames = seconds / options_.frameDt + 1;
  // Stops at the last frame that ends by `end`, give or take float sums.
  while (!QuitRequested() && world_->NowPrecise() + options_.frameDt <= end + 1e-6 &&
         frames < maxFrames) {
    RunFrame();
    ++frames;
  }
  if (QuitRequested()) Flush();
  return frames;
}

double HeadlessHost::InputTime() const { return world_->NowPrecise() + pausedTime_; }

bool HeadlessHost::QuitRequested() const { return quit_->Requested(); }

void HeadlessHost::Flush() {
  prefs_->Flush();
  additions_->Flush();
  NoteSaves(0);
}

void HeadlessHost::NoteSaves(double dt) { saveNotice_.Update(SavingProblem(), dt); }

SaveProblem HeadlessHost::SavingProblem() {
  SaveProblem p = prefs_->Problem();
  if (p.empty()) p = additions_->Problem();
  if (p.empty())
    if (SdkHub* sdks = Sdks()) p = sdks->consent().Problem();
  if (p.empty()) p = storageProblem_;
  return p;
}

bool HeadlessHost::DataFolderInUse() const {
  return lock_ && lock_->state() == DataFolderLock::State::InUse;
}

}  // namespace bs
