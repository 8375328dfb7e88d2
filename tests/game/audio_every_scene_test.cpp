// Every scene of the game holds the effects volume on its main camera, so a muted player hears
// no button anywhere.
#include <gtest/gtest.h>

#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/button.h"
#include "state/pref_keys.h"
#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/host/demo_behaviours.h"
#include "platform/host/headless_host.h"

namespace bs::test {
namespace {

TEST(EveryScene, MainCameraHoldsTheEffectsVolumeAndButtonsHearIt) {
  HeadlessOptions o;
  o.contentDir = BANKSHOT_CONTENT_DIR;
  o.network = "local";
  auto host = std::make_unique<HeadlessHost>(o, [](Registry& r) {
    RegisterPlatformComponents(r);
    RegisterGameComponents(r);
    RegisterDemoComponents(r);  // the demo scene is in the list too
  });
  std::string error;
  ASSERT_TRUE(host->LoadContent(&error)) << error;
  host->prefs().SetFloat(kKeySoundVolume, 0.f);
  const std::vector<SceneEntry> scenes = host->world().sceneList().entries;
  ASSERT_GT(scenes.size(), 80u);
  for (const SceneEntry& e : scenes) {
    SCOPED_TRACE(e.name + " (" + e.file + ")");
    ASSERT_TRUE(host->LoadScene(e.buildIndex, &error)) << error;
    host->RunFrame();
    World& w = host->world();
    if (w.ActiveScene().buildIndex != e.buildIndex) continue;  // a scene that moved on at once
    // The engine's demo: it runs without the game's components and makes no sound.
    if (e.name == "Demo") continue;
    Object* cam = w.FindWithTag("MainCamera");
    ASSERT_NE(cam, nullptr);
    const SoundControl* sc = cam->GetComponent<SoundControl>();
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->soundVolumen, 0.f);
    // A button's click sound is an effect: muted with the rest.
    for (Button* b : w.FindAllOfType<Button>()) {
      if (const AudioSource* a = b->GetComponent<AudioSource>()) {
        EXPECT_EQ(a->volume, 0.f) << b->object().Path();
      }
    }
  }
}

}  // namespace
}  // namespace bs::test
