// A shared level played in the game keeps its record and statistics apart from the player's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/register_game.h"
#include "leveltools/level_run.h"
#include "leveltools/solution.h"
#include "links/level_link.h"
#include "links/level_scene.h"
#include "links/shared_levels.h"
#include "platform/storage/additions_store.h"
#include "platform/data/register_platform.h"
#include "platform/host/headless_host.h"
#include "platform/storage/apart_pref_store.h"
#include "platform/storage/memory_pref_store.h"
#include "support/run_command.h"
#include "support/scratch.h"

namespace {

using bs::test::Scratch;
const std::string kContent = BANKSHOT_CONTENT_DIR;

void Types(bs::Registry& r) {
  bs::RegisterPlatformComponents(r);
  RegisterGameComponents(r);
}

// Plays a copy of Level7 as a shared level, then looks at the values held apart while it runs, the
// additions file, and the player's store as a second host reads it from disk. Level7's own
// solution can win because the scene is written from that level.
TEST(SharedLevelStore, ItsRecordAndStatisticsNeverReachThePlayersStore) {
  lt::LevelRef ref;
  std::string err;
  ASSERT_TRUE(lt::ResolveLevel("Level7", kContent, &ref, &err)) << err;
  links::Level level;
  ASSERT_TRUE(links::LevelFromScene(kContent, ref.file, &level, nullptr, &err)) << err;
  const std::string file = Scratch() + "/shared.json";
  // The stream is a temporary, closed at the end of this statement, so the scene is complete on
  // disk before LoadScene reads it.
  std::ofstream(file) << links::LevelSceneText(level, "test");
  lt::Solution sol;
  ASSERT_TRUE(lt::LoadSolution(lt::SolutionPath(kContent, ref), &sol, &err)) << err;

  std::map<std::string, bs::PrefValue> before;
  {
    bs::HeadlessOptions o;
    o.contentDir = kContent;
    o.useFileStore = true;
    o.dataDir = Scratch() + "/data";
    o.network = "local";
    o.keepSceneFilesApart = true;
    bs::HeadlessHost host(o, Types);
    ASSERT_TRUE(host.LoadContent(&err)) << err;
    links::WatchSharedLevels(host);
    // The id is a plain label, not SharedLevelId(level); the medals won below are looked up under
    // this same label, as shared.abc.medals.
    links::RememberSharedLevel(host.additions(), "abc", "L1.abc");
    host.prefs().SetInt("level1", 2);
    host.prefs().SetFloat("SoundVolume", 0.25f);
    // Taken after the player's two values are set and before the shared scene loads, so a key the
    // level adds to the player's store makes the counts differ.
    before = host.prefs().Entries();
    ASSERT_TRUE(host.LoadScene(file, &err)) << err;
    // The player's own values still read through.
    EXPECT_EQ(host.gamePrefs().GetInt("level1"), 2);
    // The host is given a pointer to this local, which is declared after the host and so destroyed
    // first; SetScript(nullptr) takes it away before that.
    bs::ScriptedPointer script(sol.events);
    host.SetScript(&script);
    host.Run(6);
    host.SetScript(nullptr);
    ASSERT_NE(host.apartPrefs(), nullptr);
    EXPECT_EQ(host.gamePrefs().GetInt("level999"), 3) << "the shared level was not won";
    EXPECT_TRUE(host.apartPrefs()->held().count("level999"));
    EXPECT_GT(host.apartPrefs()->held().size(), 1u) << "no statistics were written";
    EXPECT_EQ(host.prefs().Entries().size(), before.size());
    ASSERT_TRUE(host.LoadScene("MainMenu", &err)) << err;
    // The default of -1 tells an absent key from a stored 0: leaving for the menu has dropped the
    // held level999.
    EXPECT_EQ(host.gamePrefs().GetInt("level999", -1), -1);
    host.Flush();
  }
  {
    // Its medals are its own, in the additions.
    bs::AdditionsStore kept(bs::AdditionsFilePath(Scratch() + "/data"), nullptr);
    EXPECT_EQ(kept.GetInt("shared.abc.medals"), 3);
  }
  // What is on disk is what was there before the shared level.
  bs::HeadlessOptions o;
  o.contentDir = kContent;
  o.useFileStore = true;
  o.dataDir = Scratch() + "/data";
  bs::HeadlessHost again(o, Types);
  const auto after = again.prefs().Entries();
  ASSERT_EQ(after.size(), before.size());
  // With the counts equal, finding each earlier key in the later map proves the key sets are the
  // same.
  for (const auto& [k, v] : before) {
    ASSERT_TRUE(after.count(k)) << k;
    EXPECT_EQ(after.at(k).i, v.i) << k;
    EXPECT_EQ(after.at(k).f, v.f) << k;
  }
}

TEST(SharedLevelStore, SharedLevelsAreListedWithTheirBestMedals) {
  bs::AdditionsStore store;
  links::Level a, b;
  b.ammo = 3;
  const std::string ia = links::SharedLevelId(a), ib = links::SharedLevelId(b);
  EXPECT_NE(ia, ib);
  // The same level with another proof is the same entry.
  links::LevelLink withProof{a, {}};
  bs::InputEvent down;
  down.kind = bs::InputEvent::Kind::Down;
  down.hasPosition = down.worldPosition = true;
  withProof.proof.push_back(down);
  links::LevelLink back;
  std::string err;
  ASSERT_TRUE(links::DecodeLevelLink(links::EncodeLevelLink(withProof), &back, &err)) << err;
  // The proof has gone through a full encode and decode, so the id is shown to rest on the level
  // alone, even when it comes out of a link.
  EXPECT_EQ(links::SharedLevelId(back.level), ia);

  links::RememberSharedLevel(store, ia, "L1.a");
  links::RememberSharedLevel(store, ib, "L1.b");
  links::KeepSharedMedals(store, ia, 2);
  links::KeepSharedMedals(store, ia, 1);  // never lowered
  links::KeepSharedMedals(store, ib, 9);  // bounded
  links::RememberSharedLevel(store, ia, "L1.a");  // opened again: newest, medals kept
  auto list = links::SharedLevels(store);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, ib);
  EXPECT_EQ(list[0].medals, 3);
  EXPECT_EQ(list[1].id, ia);
  EXPECT_EQ(list[1].medals, 2);
  EXPECT_EQ(list[1].link, "L1.a");
  // The oldest go past the cap, with their medals.
  for (int i = 0; i < links::kMaxSharedLevels; ++i)
    links::RememberSharedLevel(store, "x" + std::to_string(i), "L1.x");
  list = links::SharedLevels(store);
  EXPECT_EQ(list.size(), static_cast<size_t>(links::kMaxSharedLevels));
  // The raw keys are looked up because a list without these levels would not show that their
  // stored values were erased too.
  EXPECT_FALSE(store.Has("shared." + ib + ".medals"));
  EXPECT_FALSE(store.Has("shared." + ia + ".link"));
}

// Walks the layer through its states: held over the base, emptied, and passing straight through
// again. The base keeps a = 1 the whole time and sees the write of c because apart is off by then.
TEST(SharedLevelStore, HeldValuesLayOverTheStoreAndGoWhenLeft) {
  bs::MemoryPrefStore base;
  base.SetInt("a", 1);
  base.SetFloat("f", 0.5f);
  bs::ApartPrefStore s(&base);
  s.SetApart(true);
  s.SetInt("a", 7);
  s.SetInt("b", 2);
  EXPECT_EQ(s.GetInt("a"), 7);
  EXPECT_EQ(s.GetFloat("a", -1.f), -1.f);  // an int read as a float
  EXPECT_EQ(s.GetFloat("f"), 0.5f);
  EXPECT_EQ(s.Entries().size(), 3u);
  // While apart, this hides the base's values instead of erasing them: f falls back to the
  // default, yet the base still has a = 1.
  s.DeleteAll();
  EXPECT_EQ(s.GetFloat("f", -1.f), -1.f);
  EXPECT_TRUE(s.Entries().empty());
  EXPECT_EQ(base.GetInt("a"), 1);
  // Turning apart off drops the held b and also ends the hiding, so a reads 1 from the base again.
  s.SetApart(false);
  EXPECT_EQ(s.GetInt("a"), 1);
  EXPECT_EQ(s.GetInt("b", -1), -1);
  s.SetInt("c", 3);
  EXPECT_EQ(base.GetInt("c"), 3);
}

}  // namespace

namespace {

TEST(SharedLevelStore, TheMenusSharedPageListsThemAndPlaysOneByHeldPresses) {
  const std::string data = Scratch() + "/menu-data";
  links::Level one, two;
  // One enemy marks this level, so the count at the end tells which of the two was played.
  two.enemies.push_back({});
  two.enemies[0].x = two.enemies[0].bx = 40000;
  const std::string linkOne = links::EncodeLevelLink({one, {}}), linkTwo = links::EncodeLevelLink({two, {}});
  {
    std::filesystem::create_directories(data);
    bs::AdditionsStore store(bs::AdditionsFilePath(data), nullptr);
    links::RememberSharedLevel(store, links::SharedLevelId(one), linkOne);
    links::RememberSharedLevel(store, links::SharedLevelId(two), linkTwo);
    links::KeepSharedMedals(store, links::SharedLevelId(one), 2);
    store.Flush();
  }
  const std::string in = Scratch() + "/menu.json";
  // Shared, in the home page's corner; then the first row's Play.
  std::ofstream(in) << R"({"events": [
    {"t": 1.0, "type": "consent", "action": "consent"},
    {"t": 1.5, "type": "down", "screen": [260, 120]}, {"t": 1.6, "type": "up"},
    {"t": 2.5, "type": "down", "screen": [1480, 800]}, {"t": 2.6, "type": "up"}]})";
  // Each run is a new process that replays the input from the start, so the length picks the
  // moment to look at: 2.2 s falls between the press on Shared at 1.5 and the one on Play at 2.5,
  // and 3.5 s after both. Parsing with exceptions off gives a discarded value on bad output
  // instead of throwing.
  auto run = [&](double seconds) {
    const auto r = bs::test::RunCommand(std::string(BANKSHOT_BINARY) + " sim MainMenu --data-dir " + data +
                                            " --input " + in + " --seconds " + std::to_string(seconds),
                                        Scratch() + "/menu");
    EXPECT_EQ(r.code, 0) << r.err;
    return nlohmann::json::parse(r.out, nullptr, false);
  };
  // Gives (none) when no object at the path has a Text, which keeps a missing row apart from Row3,
  // which is there but blank.
  auto text = [](const nlohmann::json& d, const std::string& path) {
    for (const auto& o : d["objects"])
      if (o["path"] == path)
        for (const auto& c : o["components"])
          if (c["type"] == "Text") return c["fields"].value("text", "");
    return std::string("(none)");
  };
  const auto listed = run(2.2);
  EXPECT_EQ(text(listed, "Canvas/Shared/Row1"), "Shared level 2   0 medals");
  EXPECT_EQ(text(listed, "Canvas/Shared/Row2"), "Shared level 1   2 medals");
  EXPECT_EQ(text(listed, "Canvas/Shared/Row3"), "");
  const auto played = run(3.5);
  EXPECT_EQ(played["scene"]["name"], "shared");
  int enemies = 0;
  for (const auto& o : played["objects"]) enemies += o["tag"] == "Enemy" ? 1 : 0;
  EXPECT_EQ(enemies, 1);  // the newest, level two
}

}  // namespace
