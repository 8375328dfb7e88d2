/*
 * Checks how SoundControl picks up the stored volume and hands it to the muzzle flashes. The
 * preference is read when the holder is brought into the world, and the tagged flashes are looked
 * up and set at its first frame. A test therefore stores the preference before AddHolder and
 * creates its flashes before Frame.
 */
#include <gtest/gtest.h>

#include "platform/storage/pref_store.h"
#include "state/pref_keys.h"
#include "support/game_fixture.h"

namespace bs::test {
namespace {

class SoundControlTest : public GameFixture, public ::testing::Test {
 protected:
  // An enemy muzzle flash: the tagged object with its sound one level down.
  AudioSource* AddEnemyFlash(const std::string& name) {
    Object* o = world->NewObject(name);
    o->tag = "Fogonazo enemigo";
    auto* a = world->NewObject("Sound", o)->AddComponent<AudioSource>();
    world->Bring(o);
    return a;
  }
  SoundControl* AddHolder(bool mainMenu, float sceneVolume = 1.f) {
    Object* o = world->NewObject("Main Camera");
    o->tag = "MainCamera";
    auto* s = o->AddComponent<SoundControl>();
    s->mainMenuScreen = mainMenu;
    // Set before Bring, which is when the preference is read. Done afterwards, this would
    // overwrite the stored volume.
    s->soundVolumen = sceneVolume;
    world->Bring(o);
    return s;
  }
};

TEST_F(SoundControlTest, AbsentKeyKeepsTheScenesOwnVolume) {
  EXPECT_FLOAT_EQ(AddHolder(false)->soundVolumen, 1.f);
  // The fallback for an absent key is the field's current value, not a fixed 1.
  EXPECT_FLOAT_EQ(AddHolder(false, 0.7f)->soundVolumen, 0.7f);
}

TEST_F(SoundControlTest, StoredVolumeReachesEveryMuzzleFlashAtTheFirstFrame) {
  svc.prefs.SetFloat(kKeySoundVolume, 0.2f);
  std::vector<AudioSource*> flashes = {AddEnemyFlash("E1"), AddEnemyFlash("E2"),
                                       AddEnemyFlash("E3")};
  Object* player = AddPlayer({0.f, -3.f}, BulletTemplate("BalaPlayer"));
  SoundControl* s = AddHolder(false);
  EXPECT_FLOAT_EQ(s->soundVolumen, 0.2f);  // read at creation, before any first frame
  EXPECT_FLOAT_EQ(flashes[0]->volume, 1.f);
  Frame();
  ASSERT_EQ(s->enemyFogonazoAudio.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s->enemyFogonazoAudio[i], flashes[i]) << i;  // in tag-search order
    EXPECT_FLOAT_EQ(flashes[i]->volume, 0.2f) << i;
  }
  EXPECT_FLOAT_EQ(player->GetComponent<Apuntar>()->fogonazoAudio->volume, 0.2f);
}

TEST_F(SoundControlTest, MainMenuInstanceLooksUpNoMuzzleFlash) {
  svc.prefs.SetFloat(kKeySoundVolume, 0.2f);
  AudioSource* flash = AddEnemyFlash("E1");
  SoundControl* s = AddHolder(true);
  Frame();
  EXPECT_TRUE(s->enemies.empty());
  // The flash is in the world and tagged, so an untouched volume shows that the menu holder
  // skipped the search.
  EXPECT_FLOAT_EQ(flash->volume, 1.f);
}

}  // namespace
}  // namespace bs::test
