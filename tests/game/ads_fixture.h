#pragma once
// A world whose scenes are JSON texts held by the test, loaded through the real scene loader
// (so templates and bindings resolve as in the game), with the advert and consent SDKs.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/register_game.h"
#include "platform/core/world.h"
#include "platform/data/content.h"
#include "platform/data/register_platform.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/services/log.h"
#include "platform/services/reachability.h"
#include "platform/services/settings.h"
#include "support/test_services.h"

namespace bs::test {

class ScenesWorld {
 public:
  static constexpr float kFrame = 0.02f;

  TestServices svc;
  Settings settings;
  Reachability net{&settings};
  Registry reg;
  std::unique_ptr<World> world;

  ScenesWorld() {
    RegisterPlatformComponents(reg);
    RegisterGameComponents(reg);
    settings.Set("network", "local");
    settings.Set("adUnitId", "unit-test");
    settings.Set("adKeyword", "game");
    settings.Set("consentTestDeviceId", "test-device");
    Services s = svc.Bundle();
    s.settings = &settings;
    s.net = &net;
    world = std::make_unique<World>(reg, s);
    std::string err;
    EXPECT_TRUE(LoadClipList(BANKSHOT_CONTENT_DIR, &world->assets(), &err)) << err;
    world->SetSceneLoader([this](World& w, const SceneEntry& e, std::string* error) {
      return LoadSceneText(w, BANKSHOT_CONTENT_DIR, e.file, texts_[e.buildIndex], error);
    });
  }

  void AddScene(int index, const std::string& name, const std::string& json) {
    SceneList list = world->sceneList();
    list.entries.push_back({index, name, name + ".json"});
    world->SetSceneList(list);
    texts_[index] = json;
  }
  // At once, as a host starts a game.
  void Load(int index) {
    std::string err;
    ASSERT_TRUE(world->LoadSceneNow(index, &err)) << err;
  }
  // As the game does: requested in a frame, carried out at its end.
  void LoadInFrame(int index) {
    world->LoadScene(index);
    Frames(1);
  }
  SdkHub& Sdks(bool threaded = true, bool wait = true) {
    SdkOptions o;
    o.creativesFile = CreativesPath(BANKSHOT_CONTENT_DIR);
    o.threaded = threaded;
    o.waitForCallbacks = wait;
    std::string err;
    SdkHub& hub = AttachSdks(*world, o, &err);
    EXPECT_EQ(err, "");
    return hub;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(kFrame);
  }
  void RunFor(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  double Time() const { return world->NowPrecise(); }

  std::vector<std::string> LogTexts() const {
    std::vector<std::string> out;
    for (const LogLine& l : svc.log.Lines())
      out.push_back((l.level == LogLevel::Error ? "E " : "I ") + l.text);
    return out;
  }
  int CountLog(const std::string& prefix) const {
    int n = 0;
    for (const std::string& t : LogTexts()) n += t.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // A registered field of the first component of `type` on the object `name`, as dumped.
  Json FieldOf(const std::string& name, const std::string& type, const std::string& field) {
    Object* o = world->FindByName(name);
    if (!o) return Json("no object " + name);
    Component* c = o->GetComponentByTypeName(type);
    const FieldInfo* f = c ? c->type().FindField(field) : nullptr;
    return f ? f->get(*c) : Json("no field " + field);
  }

 private:
  std::map<int, std::string> texts_;
};

}  // namespace bs::test
