// The additions' own file: kept like the preferences, apart from them, under the same lock.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/host/demo_behaviours.h"
#include "platform/host/headless_dump.h"
#include "platform/host/headless_host.h"
#include "platform/services/log.h"
#include "platform/storage/additions_store.h"
#include "platform/storage/pref_store.h"
#include "storage_test_support.h"

namespace bs {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Writes through one store, reads through a second, then checks the raw JSON, so a mistake made
// alike in writing and reading cannot hide a wrong file.
TEST(AdditionsStoreTest, IntsAndTextsSurviveANewStoreInTheirOwnShape) {
  storage_test::TempDir dir;
  const std::string path = AdditionsFilePath(dir.Path());
  Log log;
  {
    AdditionsStore store(path, &log);
    store.SetInt("tip.bank", 1);
    store.SetInt("vibration", 0);
    EXPECT_TRUE(store.SetString("draft.b", "{\"walls\":[]}"));
    store.SetString("draft.a", "line\none \xc3\xa9");
    store.SetInt("hints.used", -7);
    store.Erase("hints.used");
    store.Flush();
    // Six changes and one flush make a single write: changes gather in memory until the flush.
    EXPECT_EQ(store.WriteCount(), 1);
    store.SetInt("tip.bank", 1);  // unchanged: nothing to write
    store.Flush();
    EXPECT_EQ(store.WriteCount(), 1);
    store.SetInt("medals.shared.x", 2);  // written by the destructor
  }
  AdditionsStore again(path, &log);
  EXPECT_EQ(again.GetInt("tip.bank"), 1);
  // The default 1 differs from the stored 0, so a zero that was lost or taken for missing would
  // show.
  EXPECT_EQ(again.GetInt("vibration", 1), 0);
  EXPECT_EQ(again.GetInt("medals.shared.x"), 2);
  EXPECT_EQ(again.GetString("draft.a"), "line\none \xc3\xa9");
  EXPECT_FALSE(again.Has("hints.used"));
  // The other type reads as the default.
  EXPECT_EQ(again.GetInt("draft.a", 5), 5);
  EXPECT_EQ(again.GetString("tip.bank", "none"), "none");
  // The keys come back sorted, though draft.b was set first.
  EXPECT_EQ(again.KeysStartingWith("draft."), (std::vector<std::string>{"draft.a", "draft.b"}));
  EXPECT_TRUE(again.KeysStartingWith("zzz").empty());
  EXPECT_TRUE(log.Lines().empty());

  const Json file = Json::parse(storage_test::ReadFile(path));
  EXPECT_EQ(file["ints"]["tip.bank"], 1);
  EXPECT_EQ(file["strings"]["draft.b"], "{\"walls\":[]}");
  EXPECT_EQ(file.size(), 2u);

  // One byte over the limit: the text is refused whole, not cut, and the key stays absent.
  EXPECT_FALSE(again.SetString("draft.huge", std::string(AdditionsStore::kMaxStringBytes + 1, 'x')));
  EXPECT_FALSE(again.Has("draft.huge"));
  again.DeleteAll();
  again.Flush();
  // Both sections stay as empty objects, so the file keeps its shape when nothing is stored.
  EXPECT_EQ(Json::parse(storage_test::ReadFile(path)),
            Json({{"ints", Json::object()}, {"strings", Json::object()}}));
}

TEST(AdditionsStoreTest, ABrokenFileIsSetAsideWithALineNamingItAndDefaultsAreUsed) {
  // 4294967296 is 2^32, past the 32-bit range, and is refused rather than wrapped to 0. In the
  // sixth case each section is valid alone, but a key may have just one type.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{not json", "parse error"},
      {"[1,2]", "expected an object"},
      {"{\"ints\":{\"a\":1.5}}", "ints.a is not a 32-bit integer"},
      {"{\"ints\":{\"a\":4294967296}}", "ints.a is not a 32-bit integer"},
      {"{\"strings\":{\"a\":3}}", "strings.a is not a string"},
      {"{\"ints\":{\"a\":1},\"strings\":{\"a\":\"x\"}}", "both an int and a string"},
      {"{\"strings\":[]}", "\"strings\" is not an object"},
  };
  for (const auto& [text, problem] : cases) {
    SCOPED_TRACE(text);
    storage_test::TempDir dir;
    const std::string path = AdditionsFilePath(dir.Path());
    storage_test::WriteFile(path, text);
    Log log;
    AdditionsStore store(path, &log);
    // One bad entry discards the whole file: even the valid int 1 of the clashing pair is not
    // kept.
    EXPECT_TRUE(store.Entries().empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string line = log.Lines()[0].text;
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_NE(line.find(problem), std::string::npos) << line;
    EXPECT_EQ(storage_test::ReadFile(path + ".corrupt"), text);
    // Saving goes on from defaults.
    store.SetInt("tip.bank", 1);
    store.Flush();
    EXPECT_TRUE(store.Problem().empty());
    // Read by a new store, so the value comes from the disk and not from the first store's memory.
    EXPECT_EQ(AdditionsStore(path, nullptr).GetInt("tip.bank"), 1);
  }
}

// Builds a host that saves to files in dataDir, so two hosts given the same folder compete for its
// lock. A gtest ASSERT cannot be used in a function that returns a value, so a failed load is
// recorded and the host is returned all the same.
std::unique_ptr<HeadlessHost> Host(const std::string& dataDir) {
  HeadlessOptions o;
  o.contentDir = BANKSHOT_CONTENT_DIR;
  o.useFileStore = true;
  o.dataDir = dataDir;
  o.network = "local";
  auto host = std::make_unique<HeadlessHost>(o, [](Registry& r) {
    RegisterPlatformComponents(r);
    RegisterGameComponents(r);
    RegisterDemoComponents(r);
  });
  std::string error;
  EXPECT_TRUE(host->LoadContent(&error)) << error;
  EXPECT_TRUE(host->LoadScene("Demo", &error)) << error;
  return host;
}

TEST(AdditionsStoreTest, TheHostKeepsThemBesideThePreferencesUnderTheSameLock) {
  storage_test::TempDir dir;
  const std::string path = AdditionsFilePath(dir.Path());
  auto first = Host(dir.Path());
  EXPECT_FALSE(first->additions().InMemory());
  first->additions().SetInt("tip.bank", 1);
  first->RunFrame();  // a frame's tick writes, as the preferences' does
  EXPECT_EQ(Json::parse(storage_test::ReadFile(path))["ints"]["tip.bank"], 1);
  EXPECT_FALSE(fs::exists(dir.File("prefs.json")));  // nothing of the specified keys moved
  EXPECT_EQ(DumpHost(*first)["additions"]["ints"]["tip.bank"], 1);

  // A second copy reads them and never writes; the player is told, as for the preferences.
  auto second = Host(dir.Path());
  EXPECT_EQ(second->additions().GetInt("tip.bank"), 1);
  // Changes the value in the second host's memory alone: the file must still hold 1 after both a
  // frame and an explicit Flush, because first is still alive and holds the lock.
  second->additions().SetInt("tip.bank", 0);
  second->RunFrame();
  second->Flush();
  EXPECT_EQ(Json::parse(storage_test::ReadFile(path))["ints"]["tip.bank"], 1);
  EXPECT_FALSE(second->additions().Problem().empty());

  // A write that fails shows the notice even while the preferences save fine.
  second.reset();
  first.reset();
  storage_test::WriteFile(path + ".tmp-Ab12Cd", "left by a crash");
  auto third = Host(dir.Path());
  // Opening the host clears a temporary file that an interrupted write left behind.
  EXPECT_FALSE(fs::exists(path + ".tmp-Ab12Cd"));
  fs::remove(path);
  fs::create_directory(path);  // the rename over it cannot succeed
  third->additions().SetInt("vibration", 0);
  third->RunFrame();
  EXPECT_TRUE(third->saveNotice().Visible());
  EXPECT_NE(third->saveNotice().Problem().detail.find("additions.json"), std::string::npos);
  fs::remove(path);
}

// The options leave useFileStore at its default, which keeps the additions in memory, and the dump
// then has no "additions" key at all rather than an empty one.
TEST(AdditionsStoreTest, AGameThatNeverUsedThemDumpsNoAdditions) {
  HeadlessOptions o;
  o.contentDir = BANKSHOT_CONTENT_DIR;
  HeadlessHost host(o, [](Registry& r) {
    RegisterPlatformComponents(r);
    RegisterDemoComponents(r);
  });
  EXPECT_TRUE(host.additions().InMemory());
  EXPECT_FALSE(DumpHost(host).contains("additions"));
}

}  // namespace
}  // namespace bs
