/*
 * Checks how scene and clip lists are read from JSON: which lists are accepted, what the error
 * says about a faulty one, and whether the shipped lists fit the game. The first tests write small
 * files into a ContentDir and call the loaders on its path; a loader returns false on a fault and
 * puts the reason in err. Tests that load scenes go through HeadlessHost, where LoadContent must
 * succeed before LoadScene is called. The last two run the same steps on the shipped content
 * directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/register_game.h"
#include "art/sounds.h"
#include "data_test_support.h"
#include "platform/data/content.h"
#include "platform/data/scene_loader.h"
#include "platform/host/demo_behaviours.h"

namespace bs::datatest {
namespace {

TEST(SceneList, FindsScenesByIndexAndName) {
  ContentDir dir("list");
  dir.Write("scenes.json", R"([{"index": 0, "name": "Loader", "file": "scenes/loader.json"},
                               {"index": 12, "name": "Level12", "file": "levels/12.json"}])");
  SceneList list;
  std::string err;
  ASSERT_TRUE(LoadSceneList(dir.path(), &list, &err)) << err;
  ASSERT_NE(list.ByIndex(12), nullptr);
  EXPECT_EQ(list.ByIndex(12)->name, "Level12");
  ASSERT_NE(list.ByName("Loader"), nullptr);
  EXPECT_EQ(list.ByName("Loader")->file, "scenes/loader.json");
  // Build indexes are looked up by value and may have gaps: the list holds two entries, but none
  // with index 1.
  EXPECT_EQ(list.ByIndex(1), nullptr);
  EXPECT_EQ(list.ByName("MainMenu"), nullptr);
}

TEST(SceneList, RejectsFaultyLists) {
  // Each pair is a faulty file and a piece of the message it must give. The number in brackets is
  // the entry's position from 0, so a duplicate is reported at the second entry, as "scene [1]".
  const std::pair<const char*, const char*> cases[] = {
      {R"({"index": 0})", "expected an array of scenes"},
      {R"([{"index": 0, "name": "A", "file": "a.json"}, {"index": 0, "name": "B", "file": "b.json"}])",
       "scene [1]: build index 0 listed twice"},
      {R"([{"index": 0, "name": "A", "file": "a.json"}, {"index": 1, "name": "A", "file": "b.json"}])",
       "scene [1]: name \"A\" listed twice"},
      {R"([{"index": -1, "name": "A", "file": "a.json"}])", "scene [0]: \"index\""},
      {R"([{"index": 0, "name": "A"}])", "scene [0]: \"file\""},
      {R"([{"index": 0, "name": "A", "file": "a.json", "fiel": 1}])", "unknown key \"fiel\""},
      {"[{", "broken JSON"},
  };
  for (const auto& [text, expected] : cases) {
    ContentDir dir("badlist");
    dir.Write("scenes.json", text);
    SceneList list;
    std::string err;
    EXPECT_FALSE(LoadSceneList(dir.path(), &list, &err)) << text;
    // The message must also give the full path of the file, so a fault can be traced to the list
    // it came from.
    EXPECT_NE(err.find(dir.path() + "/scenes.json: "), std::string::npos) << err;
    EXPECT_NE(err.find(expected), std::string::npos) << err;
  }
}

TEST(SceneList, WorldLoadsListedScenesByIndexAndName) {
  ContentDir dir("bylist");
  dir.Write("scenes.json", R"([{"index": 0, "name": "Loader", "file": "a.json"},
                               {"index": 7, "name": "Seven", "file": "b.json"}])");
  dir.Write("a.json", R"({"objects": [{"name": "InA"}]})");
  dir.Write("b.json", R"({"objects": [{"name": "InB"}]})");
  HeadlessHost host(OptionsFor(dir), RegisterForTests);
  std::string err;
  ASSERT_TRUE(host.LoadContent(&err)) << err;
  ASSERT_TRUE(host.LoadScene("Seven", &err)) << err;
  EXPECT_EQ(host.world().ActiveScene().buildIndex, 7);
  EXPECT_NE(host.world().FindByPath("InB"), nullptr);
  // The argument is text and may be a name or a build index: "0" loads the scene called Loader.
  ASSERT_TRUE(host.LoadScene("0", &err)) << err;
  EXPECT_EQ(host.world().ActiveScene().name, "Loader");
  // A load replaces the scene before it, so the object from b.json is gone.
  EXPECT_EQ(host.world().FindByPath("InB"), nullptr);
  EXPECT_NE(host.world().FindByPath("InA"), nullptr);
  // Through the world's own end-of-frame load, by name.
  host.world().LoadScene("Seven");
  host.RunFrame();
  EXPECT_EQ(host.world().ActiveScene().buildIndex, 7);
  EXPECT_FALSE(host.LoadScene("Nine", &err));
  EXPECT_NE(err.find("no scene \"Nine\""), std::string::npos) << err;
}

TEST(ClipList, ReadsLengthsAndRejectsFaults) {
  ContentDir dir("clips");
  dir.Write("clips.json", R"([{"name": "a", "length": 0.25}, {"name": "b", "length": 2}])");
  Assets assets;
  std::string err;
  ASSERT_TRUE(LoadClipList(dir.path(), &assets, &err)) << err;
  ASSERT_NE(assets.FindClip("b"), nullptr);
  EXPECT_FLOAT_EQ(assets.FindClip("a")->length, 0.25f);
  // A length of zero, a missing length and a name listed twice are each refused, with a message
  // that points at the clip.
  for (const char* bad : {R"([{"name": "a", "length": 0}])", R"([{"name": "a"}])",
                          R"([{"name": "a", "length": 1}, {"name": "a", "length": 2}])"}) {
    dir.Write("clips.json", bad);
    EXPECT_FALSE(LoadClipList(dir.path(), &assets, &err)) << bad;
    EXPECT_NE(err.find("clips.json: clip ["), std::string::npos) << err;
  }
}

// The headless mixer plays a clip for its listed length, so the list must match the sounds
// the game synthesizes.
TEST(ShippedContent, ClipListMatchesTheSynthesizedSounds) {
  Assets assets;
  std::string err;
  ASSERT_TRUE(LoadClipList(BANKSHOT_CONTENT_DIR, &assets, &err)) << err;
  std::vector<PcmClip> sounds = art::BuildGameSounds();
  // Collects names for the check in the other direction: the first loop finds sounds missing from
  // the list, the last one finds listed clips that no sound stands behind.
  std::set<std::string> synthesized;
  for (const auto& s : sounds) {
    synthesized.insert(s.name);
    const AudioClip* c = assets.FindClip(s.name);
    ASSERT_NE(c, nullptr) << s.name << " is missing from clips.json";
    // Lengths may differ by up to a millisecond, which leaves room for rounding in the listed
    // numbers.
    EXPECT_NEAR(c->length, s.Seconds(), 1e-3) << s.name;
  }
  // The music is made as it plays and has no length; the headless host loops its listed one.
  synthesized.insert("music");
  const AudioClip* music = assets.FindClip("music");
  ASSERT_NE(music, nullptr);
  EXPECT_GT(music->length, 0.f);
  for (const auto& [name, clip] : assets.clips)
    EXPECT_TRUE(synthesized.count(name)) << name << " is listed but never synthesized";
}

TEST(ShippedContent, EveryListedSceneLoads) {
  HeadlessOptions options;
  options.contentDir = BANKSHOT_CONTENT_DIR;
  // All three groups of components are registered before any content is loaded, so scenes can use
  // types from each of them.
  HeadlessHost host(options, [](Registry& r) {
    RegisterPlatformComponents(r);
    RegisterGameComponents(r);
    RegisterDemoComponents(r);
  });
  std::string err;
  ASSERT_TRUE(host.LoadContent(&err)) << err;
  // With an empty list the loop below would pass without loading anything.
  ASSERT_FALSE(host.world().sceneList().entries.empty());
  // One host loads the scenes one after another, so each load also has to replace the scene before
  // it. A failure is reported with the scene's name and the loop goes on to the rest.
  for (const SceneEntry& e : host.world().sceneList().entries)
    EXPECT_TRUE(host.LoadScene(e.buildIndex, &err)) << e.name << ": " << err;
}

}  // namespace
}  // namespace bs::datatest
