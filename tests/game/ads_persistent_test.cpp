/*
 * Checks that the first object carrying PersistentObject outlives later scene loads with its
 * advert, while copies brought by its own scene go away. PersistentObject::instance is static, so
 * it outlasts a single world, and the last test checks it across three worlds in turn.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "ads/persistent_object.h"
#include "ads_fixture.h"

namespace bs {
namespace {

const char* kLoader = R"({"objects": [
  {"name": "Host", "tag": "Persistent",
   "components": [{"type": "PersistentObject"}, {"type": "AdManager"}]}]})";
const char* kLevel = R"({"objects": [{"name": "Level"}]})";

TEST(PersistentHost, ASecondVisitToItsSceneKeepsTheFirstHostAndItsAdvert) {
  test::ScenesWorld sw;
  sw.AddScene(0, "Loader", kLoader);
  sw.AddScene(1, "Level1", kLevel);
  sw.Sdks();
  sw.Load(0);
  sw.RunFor(0.4);
  Object* host = sw.world->FindWithTag("Persistent");
  const Json ad = sw.FieldOf("Host", "AdManager", "interstitialAd");
  // FieldOf answers a missing object or field with a string, so without this check two equal error
  // texts could pass as one advert below.
  ASSERT_TRUE(ad.is_number());

  // Index 1 takes the host to a scene without one, the first 0 returns to its scene and the second
  // reloads that scene in place; each 0 brings another Host from the JSON.
  for (int index : {1, 0, 0}) {
    SCOPED_TRACE(index);
    sw.LoadInFrame(index);
    sw.Frames(2);
    ASSERT_EQ(sw.world->FindAllWithTag("Persistent").size(), 1u);
    EXPECT_EQ(sw.world->FindWithTag("Persistent"), host);
    EXPECT_EQ(PersistentObject::instance, host->GetComponent<PersistentObject>());
    EXPECT_EQ(sw.FieldOf("Host", "AdManager", "interstitialAd"), ad);
  }
  // The copies' advert managers never started: one load in the whole run.
  EXPECT_EQ(sw.CountLog("I Loading the interstitial ad."), 1);
}

TEST(PersistentHost, ALevelStartedOnItsOwnHasNoHost) {
  test::ScenesWorld sw;
  sw.AddScene(1, "Level1", kLevel);
  sw.Load(1);
  sw.Frames(2);
  EXPECT_EQ(sw.world->FindWithTag("Persistent"), nullptr);
}

TEST(PersistentHost, QuittingOrEndingTheWorldForgetsTheHost) {
  {
    test::ScenesWorld sw;
    sw.AddScene(0, "Loader", kLoader);
    sw.Load(0);
    ASSERT_NE(PersistentObject::instance, nullptr);
    sw.world->Quit();
    EXPECT_EQ(PersistentObject::instance, nullptr);
  }
  {
    // No Quit here: the world ends at the closing brace.
    test::ScenesWorld sw;
    sw.AddScene(0, "Loader", kLoader);
    sw.Load(0);
    ASSERT_NE(PersistentObject::instance, nullptr);
  }
  // A new run after a world that ended without quitting gets its own host.
  test::ScenesWorld sw;
  sw.AddScene(0, "Loader", kLoader);
  sw.Load(0);
  sw.Frames(1);
  Object* host = sw.world->FindWithTag("Persistent");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(PersistentObject::instance, host->GetComponent<PersistentObject>());
}

}  // namespace
}  // namespace bs
