/*
 * Shared parts for tests that load scenes: a component whose fields take each kind of scene value,
 * a throwaway content folder and a few short helpers. A test makes a ContentDir, turns it into
 * host options with OptionsFor, builds a host with RegisterForTests, loads a scene and reads the
 * probes back with Get. The probe also counts presses and bound operations, so that tests can see
 * what reached it.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/data/registry.h"
#include "platform/host/headless_host.h"
#include "platform/physics/physics.h"
#include "platform/storage/pref_store.h"
#include "support/scratch.h"

namespace bs::datatest {

// A component with one field of every kind scene data can set.
class DataProbe : public Component {
 public:
  // Set by scenes, and also raised by OnPress and Bump, so a value set in a scene is the starting
  // point of the count.
  int count = 0;
  float speed = 1.f;
  bool flag = false;
  std::string label;
  Vec2 point{};
  Vec3 axis{};
  Color tint{};
  Quat turn{};
  Object* target = nullptr;
  std::vector<Object*> targets;
  BoxCollider* box = nullptr;
  const AudioClip* clip = nullptr;
  // Registered as private: a scene that sets it is refused with "private field".
  int hidden = 7;
  // Filled at the creation hook: which of the scene's objects could be found by then.
  std::vector<std::string> seenAtCreate;
  // Shared by all probes. Set it before the load and clear it afterwards.
  static inline std::vector<std::string> lookFor;

  void OnCreate() override {
    for (const std::string& n : lookFor)
      if (world().FindByName(n)) seenAtCreate.push_back(n);
  }
  void OnPress() override { ++count; }
  void Bump() { ++count; }
  // Stores the count under the key "probe", which a test can then look for in the preferences
  // file.
  void Save() { services().prefs->SetInt("probe", count); }
  void QuitGame() { world().Quit(); }
};

// The strings are the names that scenes use for fields and for button or slider operations;
// renaming one breaks the JSON in the tests.
inline void RegisterDataProbe(Registry& r) {
  r.Add<DataProbe>("DataProbe")
      .Field("count", &DataProbe::count)
      .Field("speed", &DataProbe::speed)
      .Field("flag", &DataProbe::flag)
      .Field("label", &DataProbe::label)
      .Field("point", &DataProbe::point)
      .Field("axis", &DataProbe::axis)
      .Field("tint", &DataProbe::tint)
      .Field("turn", &DataProbe::turn)
      .Field("target", &DataProbe::target)
      .Field("targets", &DataProbe::targets)
      .Field("box", &DataProbe::box)
      .Field("clip", &DataProbe::clip)
      .Private("hidden", &DataProbe::hidden)
      .Op("Bump", &DataProbe::Bump)
      .Op("Save", &DataProbe::Save)
      .Op("QuitGame", &DataProbe::QuitGame);
}

inline void RegisterForTests(Registry& r) {
  RegisterPlatformComponents(r);
  RegisterDataProbe(r);
}

// A content folder of its own under the test temp dir, removed afterwards.
class ContentDir {
 public:
  explicit ContentDir(const std::string& name) : dir_("bankshot-" + name) {
    // ADD_FAILURE marks the test as failed and carries on; the path then falls back to a folder
    // that isn't meant to exist.
    if (!dir_.ok()) ADD_FAILURE() << "could not make a content folder for " << name;
    path_ = dir_.ok() ? dir_.path() : "/nonexistent-bankshot-content";
    Write("scenes.json", "[]");
    Write("clips.json", R"([{"name": "shot", "length": 0.3}])");
  }
  // Makes missing parent folders and replaces a file that is already there, which the reload test
  // depends on.
  void Write(const std::string& rel, const std::string& text) const {
    const auto p = path_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string path() const { return path_.string(); }
  bool ok() const { return dir_.ok(); }

 private:
  test::ScratchDir dir_;
  std::filesystem::path path_;
};

inline HeadlessOptions OptionsFor(const ContentDir& dir) {
  HeadlessOptions o;
  o.contentDir = dir.path();
  return o;
}

// Gives nullptr if either the object or the component is missing.
template <class T>
T* Get(World& w, const std::string& path) {
  Object* o = w.FindByPath(path);
  return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace bs::datatest
