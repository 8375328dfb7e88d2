#pragma once
// A level built in code around LevelControl: camera with the controllers, the player with his
// weapon and damage, stand-in enemies, both end-of-level menus with three medals, and a
// scene list so that the level has a build index and can be reloaded or left.
#include <functional>
#include <string>
#include <vector>

#include "actors/player_damage.h"
#include "ads/ad_manager.h"
#include "level/level_control.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/services/log.h"
#include "platform/ui/rect_element.h"
#include "support/game_fixture.h"

namespace bs::test {

class LevelFixture : public GameFixture {
 public:
  // Scene data of the next level built; change before StartLevel.
  int enemies = 1;
  int thresholds[3] = {200, 400, 600};
  bool withHost = false;  // an object tagged Persistent carrying AdManager
  std::string sceneFailText = "Try again";

  // The built level; rebuilt by every load of a level scene.
  LevelControl* lc = nullptr;
  Object* player = nullptr;
  Object* won = nullptr;
  Object* failed = nullptr;
  Text* scoreText = nullptr;
  Text* ammoText = nullptr;
  Text* totalText = nullptr;
  Text* failText = nullptr;
  Object* medal[3] = {};
  Image* medalImage[3] = {};
  AudioSource* medalAudio[3] = {};
  Text* medalPoints[3] = {};
  AudioSource* tick = nullptr;
  int levelLoads = 0;

  // Level `index` and the scenes its buttons lead to: index + 1, "MainMenu" and the loader.
  void StartLevel(int index) {
    SceneList list;
    list.entries = {{0, "Loader", ""},
                    {index, "Level" + std::to_string(index), ""},
                    {index + 1, "After", ""},
                    {200, "MainMenu", ""}};
    world->SetSceneList(list);
    world->SetSceneLoader([this](World&, const SceneEntry& e, std::string*) {
      if (e.name.rfind("Level", 0) == 0) BuildLevel();
      return true;
    });
    std::string err;
    ASSERT_TRUE(world->LoadSceneNow(index, &err)) << err;
  }

  // The advert SDK with one house creative, answering on the main loop.
  SdkHub& AttachAdverts() {
    settings.Set("adUnitId", "unit-test");
    settings.Set("adKeyword", "game");
    SdkOptions o;
    AdCreative c;
    c.id = "house-1";
    c.title = "Bankshot";
    o.creatives = {c};
    o.threaded = false;
    return AttachSdks(*world, o);
  }

  // The kills reach the target with these points and shots left.
  void Win(int points, int shotsLeft) {
    gCon->muertesEnemigas = enemies;
    gCon->puntos = points;
    gCon->ammo = shotsLeft;
  }

  // A bullet of either kind that only exists: the level waits for it to go.
  Object* AddBullet(const std::string& tag) {
    Object* b = world->NewObject("Bala");
    b->tag = tag;
    world->Bring(b);
    return b;
  }

  int SceneIndex() const { return world->ActiveScene().buildIndex; }

  // A registered field of the level controller, as a dump shows it.
  Json Field(const std::string& name) const {
    const FieldInfo* f = lc->type().FindField(name);
    return f ? f->get(*lc) : Json("no field " + name);
  }
  int RunningTotal() const { return Field("totalScoreIncreasing").get<int>(); }

  int CountLog(const std::string& text) const {
    int n = 0;
    for (const LogLine& l : svc.log.Lines()) n += l.text == text ? 1 : 0;
    return n;
  }
  int CountLogStarting(const std::string& prefix) const {
    int n = 0;
    for (const LogLine& l : svc.log.Lines()) n += l.text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

 private:
  Text* Label(const std::string& name, Object* parent, const std::string& text = "") {
    Object* o = world->NewObject(name, parent);
    o->AddComponent<RectElement>();
    Text* t = o->AddComponent<Text>();
    t->text = text;
    return t;
  }

  void BuildLevel() {
    ++levelLoads;
    AddMainCamera();
    player = AddPlayer({0.f, -3.f}, BulletTemplate("BalaPlayer"));
    player->AddComponent<PlayerDamage>();
    // Stand-ins: the controller only counts what is tagged Enemy.
    for (int i = 0; i < enemies; ++i) {
      Object* e = world->NewObject("Enemy" + std::to_string(i + 1));
      e->tag = "Enemy";
      e->SetLocalPosition({-6.f + 3.f * i, 3.f, 0.f});
      world->Bring(e);
    }
    if (withHost) {
      Object* host = world->NewObject("Host");
      host->tag = "Persistent";
      host->AddComponent<AdManager>();
      world->Bring(host);
    }

    Object* canvas = world->NewObject("Canvas");
    won = world->NewObject("LevelComplete", canvas);
    scoreText = Label("Score", won);
    ammoText = Label("Ammo", won);
    totalText = Label("Total", won, "0");
    for (int k = 0; k < 3; ++k) {
      medal[k] = world->NewObject("Medal" + std::to_string(k + 1), won);
      medal[k]->AddComponent<RectElement>();
      medalImage[k] = medal[k]->AddComponent<Image>();
      medalImage[k]->sprite = "medal";
      medalAudio[k] = medal[k]->AddComponent<AudioSource>();
      medalAudio[k]->clip = Clip("medal", 0.9f);
      medalPoints[k] = Label("Points", medal[k]);
    }
    failed = world->NewObject("LevelFailed", canvas);
    failText = Label("FailText", failed, sceneFailText);

    Object* o = world->NewObject("Level", canvas);
    tick = o->AddComponent<AudioSource>();
    tick->clip = Clip("tick", 0.05f);
    lc = o->AddComponent<LevelControl>();
    lc->scoreTextMesh = scoreText;
    lc->ammoTextMesh = ammoText;
    lc->totalScoreTextMesh = totalText;
    lc->menuNivelConseguido = won;
    lc->menuNivelFallado = failed;
    lc->failText = failText;
    lc->muertesEnemigasParaPasarNivel = 99;  // set-up must overwrite it
    lc->medalla1 = medal[0];
    lc->medalla2 = medal[1];
    lc->medalla3 = medal[2];
    lc->pointsToMedalla1 = thresholds[0];
    lc->pointsToMedalla2 = thresholds[1];
    lc->pointsToMedalla3 = thresholds[2];
    lc->medalla1PointsText = medalPoints[0];
    lc->medalla2PointsText = medalPoints[1];
    lc->medalla3PointsText = medalPoints[2];
    world->Bring(canvas);
  }
};

}  // namespace bs::test
