#include "platform/host/headless_host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/data/content.h"
#include "platform/host/press_system.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/services/log.h"
#include "platform/services/quit.h"
#include "platform/services/random.h"
#include "platform/services/reachability.h"
#include "platform/services/settings.h"
#include "platform/storage/apart_pref_store.h"
#include "platform/storage/additions_store.h"
#include "platform/storage/data_folder_lock.h"
#include "platform/storage/file_pref_store.h"
#include "platform/storage/file_write.h"
#include "platform/storage/memory_pref_store.h"
#include "platform/storage/user_data_dir.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"

namespace bs {

HeadlessHost::HeadlessHost(HeadlessOptions options,
                           const std::function<void(Registry&)>& registerTypes)
    : options_(std::move(options)) {
  if (registerTypes) registerTypes(registry_);
  log_ = std::make_unique<Log>();
  log_->SetEcho(options_.echoLog);
  settings_ = std::make_unique<Settings>();
  if (options_.useFileStore) {
    const std::string dir = UserDataDir(options_.dataDir);
    lock_ = std::make_unique<DataFolderLock>(dir);
    SaveProblem readOnly;
    if (lock_->state() == DataFolderLock::State::InUse) {
      readOnly = {"another copy of the game is using the same data folder",
                  lock_->problem() + "; playing without saving"};
      log_->Error("prefs: " + readOnly.detail);
    } else if (lock_->state() == DataFolderLock::State::Held) {
      RemoveStaleTemporaries(PrefsFilePath(dir));
      RemoveStaleTemporaries(ConsentFilePath(dir));
      RemoveStaleTemporaries(AdditionsFilePath(dir));
    }
    // Unlockable (the folder cannot even be made): saving is tried, and its failure shown.
    prefs_ = std::make_unique<FilePrefStore>(PrefsFilePath(dir), log_.get(), readOnly);
    additions_ = std::make_unique<AdditionsStore>(AdditionsFilePath(dir), log_.get(), readOnly);
  } else {
    prefs_ = std::make_unique<MemoryPrefStore>();
    additions_ = std::make_unique<AdditionsStore>();
  }
  random_ = std::make_unique<Random>(options_.seed);
  net_ = std::make_unique<Reachability>(settings_.get());
  quit_ = std::make_unique<Quit>();
  if (options_.keepSceneFilesApart) apart_ = std::make_unique<ApartPrefStore>(prefs_.get());
  Services s;
  s.prefs = &gamePrefs();
  s.additions = additions_.get();
  s.log = log_.get();
  s.random = random_.get();
  s.settings = settings_.get();
  s.net = net_.get();
  s.quit = quit_.get();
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

bool HeadlessHost::LoadContent(std::string* error) {
  // A bad settings file costs its settings, not the game: each fault is one log line.
  std::vector<std::string> settingsErrors;
  *settings_ = Settings::Load(options_.contentDir + "/settings.json", &settingsErrors);
  for (const std::string& line : settingsErrors) log_->Error("settings: " + line);
  if (!options_.network.empty()) settings_->Set("network", options_.network);
  if (!bs::LoadContent(*world_, options_.contentDir, error)) return false;
  if (apart_) {
    // Set before the scene's objects are made, so not even their first reads see the records.
    world_->SetSceneLoader([apart = apart_.get(), inner = world_->sceneLoader()](
                               World& w, const SceneEntry& e, std::string* err) {
      apart->SetApart(e.buildIndex == kSceneFileBuildIndex);
      return inner(w, e, err);
    });
  }
  // The advert and consent services; the decision is kept only beside a lasting store.
  SdkOptions sdk;
  sdk.creativesFile = CreativesPath(options_.contentDir);
  sdk.threaded = options_.sdkThreads;
  if (options_.useFileStore) {
    sdk.consentFile = ConsentFilePath(UserDataDir(options_.dataDir));
    sdk.consentReadOnly = DataFolderInUse();
  }
  // Without creatives the network just has nothing to serve; the hub logs why.
  AttachSdks(*world_, sdk);
  return true;
}

bool HeadlessHost::LoadScene(int buildIndex, std::string* error) {
  return world_->LoadSceneNow(buildIndex, error);
}

bool HeadlessHost::LoadScene(const std::string& indexOrName, std::string* error) {
  const SceneList& list = world_->sceneList();
  const SceneEntry* e = list.ByName(indexOrName);
  if (!e && !indexOrName.empty() &&
      indexOrName.find_first_not_of("0123456789") == std::string::npos && indexOrName.size() < 9)
    e = list.ByIndex(std::atoi(indexOrName.c_str()));
  if (!e && IsSceneFilePath(indexOrName)) e = AddSceneFile(indexOrName);
  if (!e) {
    if (error)
      *error = "no scene \"" + indexOrName + "\" in " + options_.contentDir +
               "/scenes.json (give a name, a build index or a path to a .json scene file)";
    return false;
  }
  return LoadScene(e->buildIndex, error);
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

PrefStore& HeadlessHost::gamePrefs() {
  if (apart_) return *apart_;
  return *prefs_;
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
  const double frameTime = w.NowPrecise() + dt;
  // The game sees a copy of the source's reading; a shown advert or consent form takes
  // the copy before the game does.
  if (pointer_) w.pointer() = pointer_->Poll(frameTime);
  if (SdkHub* sdks = Sdks()) sdks->FilterPointer(w.pointer());
  if (script_)
    for (InputEvent& e : script_->TakeDueActions(frameTime))
      w.QueueUiAction([this, e = std::move(e)](World&) { ApplyAction(e); });
  w.Frame(dt);
  NoteSaves(dt);
}

void HeadlessHost::ApplyAction(const InputEvent& e) {
  World& w = *world_;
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
  // Stops at the last frame that ends by `end`, give or take float sums.
  while (!QuitRequested() && world_->NowPrecise() + options_.frameDt <= end + 1e-6) {
    RunFrame();
    ++frames;
  }
  if (QuitRequested()) Flush();
  return frames;
}

bool HeadlessHost::QuitRequested() const { return quit_->Requested(); }

void HeadlessHost::Flush() {
  prefs_->Flush();
  additions_->Flush();
  NoteSaves(0);
}

void HeadlessHost::NoteSaves(double dt) { saveNotice_.Update(*prefs_, *additions_, dt); }

bool HeadlessHost::DataFolderInUse() const {
  return lock_ && lock_->state() == DataFolderLock::State::InUse;
}

}  // namespace bs
