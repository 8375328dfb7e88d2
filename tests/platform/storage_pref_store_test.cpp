// What every store backend promises the game: typed values in one namespace
// of keys, defaults for anything missing or of the other type, delete-all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/services/log.h"
#include "platform/storage/file_pref_store.h"
#include "platform/storage/memory_pref_store.h"
#include "storage_test_support.h"

namespace bs {
namespace {

// A backend only has to offer Make, and the tests reach the store through the PrefStore interface
// alone.
struct MemoryBackend {
  std::unique_ptr<PrefStore> Make() { return std::make_unique<MemoryPrefStore>(); }
};

// The folder and the log live in the backend, which must outlive the stores it makes, since they
// use the path and the log pointer until they are destroyed.
struct FileBackend {
  storage_test::TempDir dir;
  Log log;
  std::unique_ptr<PrefStore> Make() {
    return std::make_unique<FilePrefStore>(dir.File("prefs.json"), &log);
  }
};

// The fixture owns the backend, while each test holds its store in a local, so the store goes
// first. The base class depends on the template argument, which is why the tests have to write
// this->backend.
template <class Backend>
class PrefStoreContract : public ::testing::Test {
 protected:
  Backend backend;
};

using Backends = ::testing::Types<MemoryBackend, FileBackend>;
// Instantiates each typed test below once per backend; a new backend joins by being added to the
// list.
TYPED_TEST_SUITE(PrefStoreContract, Backends);

TYPED_TEST(PrefStoreContract, MissingKeysAndTypeMismatchesGiveTheDefault) {
  auto store = this->backend.Make();
  store->SetInt("UltimoNivelJugado", 7);
  store->SetFloat("MusicVolume", 0.25f);

  struct Case {
    const char* key;
    bool readAsFloat;
    float expected;  // ints compared after conversion; all values are small
  };
  // The default of -1 differs from both stored values, so a conversion between types, such as 7
  // read as 7.0, would show.
  const Case cases[] = {
      {"UltimoNivelJugado", false, 7},  // int as int
      {"UltimoNivelJugado", true, -1},  // int as float: default
      {"MusicVolume", true, 0.25f},     // float as float
      {"MusicVolume", false, -1},       // float as int: default
      {"level1", false, -1},            // never written
      {"level1", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.readAsFloat ? " as float" : " as int"));
    if (c.readAsFloat) {
      EXPECT_EQ(store->GetFloat(c.key, -1.f), c.expected);
    } else {
      EXPECT_EQ(store->GetInt(c.key, -1), static_cast<int>(c.expected));
    }
  }
  EXPECT_EQ(store->GetInt("level1"), 0);  // the default default
  EXPECT_EQ(store->GetFloat("level1"), 0.f);
}

TYPED_TEST(PrefStoreContract, WritingTheOtherTypeReplacesTheKey) {
  auto store = this->backend.Make();
  store->SetInt("SoundVolume", 1);
  store->SetFloat("SoundVolume", 0.5f);
  EXPECT_EQ(store->GetInt("SoundVolume", -1), -1);
  EXPECT_EQ(store->GetFloat("SoundVolume", -1.f), 0.5f);
  store->SetInt("SoundVolume", 3);
  EXPECT_EQ(store->GetFloat("SoundVolume", -1.f), -1.f);
  EXPECT_EQ(store->GetInt("SoundVolume", -1), 3);
  // One entry, not an int and a float side by side under the same name.
  ASSERT_EQ(store->Entries().size(), 1u);
}

TYPED_TEST(PrefStoreContract, ExtremeValuesReadBackExactly) {
  auto store = this->backend.Make();
  const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  for (int v : ints) {
    store->SetInt("i", v);
    EXPECT_EQ(store->GetInt("i", 12345), v);
  }
  // -0.f == 0.f, so only the sign bit can show the loss. The default is positive, so a missing key
  // fails as well.
  store->SetFloat("f", -0.f);
  EXPECT_TRUE(std::signbit(store->GetFloat("f", 1.f)));
}

TYPED_TEST(PrefStoreContract, DeleteAllReturnsEveryKeyToItsDefault) {
  auto store = this->backend.Make();
  for (int n = 1; n <= 80; ++n) store->SetInt("level" + std::to_string(n), 3);
  store->SetFloat("MusicVolume", 0.1f);
  store->DeleteAll();
  EXPECT_TRUE(store->Entries().empty());
  EXPECT_EQ(store->GetInt("level80", 0), 0);
  // The default differs from the deleted 0.1, so a value that survived would be noticed.
  EXPECT_EQ(store->GetFloat("MusicVolume", 0.5f), 0.5f);
  store->SetInt("level2", 1);  // still usable afterwards
  EXPECT_EQ(store->GetInt("level2"), 1);
}

TYPED_TEST(PrefStoreContract, EntriesAreSortedWithTheirTypes) {
  auto store = this->backend.Make();
  store->SetInt("level10", 2);
  store->SetFloat("MusicVolume", 0.75f);
  store->SetInt("level1", 1);
  const auto entries = store->Entries();
  std::vector<std::string> keys;
  for (const auto& [key, value] : entries) keys.push_back(key);
  // The order is by character code, not by insertion or by number: M comes before l because
  // capitals sort first, and level1 precedes level10 as its prefix.
  EXPECT_EQ(keys, (std::vector<std::string>{"MusicVolume", "level1", "level10"}));
  EXPECT_TRUE(entries.at("MusicVolume").isFloat);
  EXPECT_EQ(entries.at("MusicVolume").f, 0.75f);
  EXPECT_FALSE(entries.at("level10").isFloat);
  EXPECT_EQ(entries.at("level10").i, 2);
}

}  // namespace
}  // namespace bs
