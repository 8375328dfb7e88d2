#pragma once
// Shared by the window tests: a world built in code, the game's real atlas and font (built
// once per test binary), and a look at whether a display can be had.
#include <memory>
#include <string>

#include "art/atlas.h"
#include "art/dump.h"
#include "platform/render/font.h"
#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/data/registry.h"
#include "support/test_services.h"

namespace bs::windowtest {

struct Art {
  Atlas atlas = art::BuildGameAtlas();
  Font font;
  Art() {
    std::string error;
    font.Load(art::kGameFontPath, &error);
  }
};

inline const Art& GameArt() {
  static const Art art;
  return art;
}

struct WorldFixture {
  Registry reg;
  test::TestServices svc;
  std::unique_ptr<World> world;
  WorldFixture() {
    RegisterPlatformComponents(reg);
    world = std::make_unique<World>(reg, svc.Bundle());
  }
  template <class T>
  T* Add(const std::string& name, Vec3 pos = {}, Object* parent = nullptr) {
    Object* o = world->NewObject(name, parent);
    o->SetLocalPosition(pos);
    return o->AddComponent<T>();
  }
  void BringAll() {
    std::vector<Object*> roots;
    for (Object* o : pending) roots.push_back(o);
    world->Bring(roots);
  }
  std::vector<Object*> pending;
};

// Why no window can be opened here, or "" when one can.
std::string NoDisplayReason();

}  // namespace bs::windowtest
