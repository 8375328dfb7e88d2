/*
 * Checks how a file-backed preference store loads, saves and recovers. Most tests open a store on
 * a path in a temporary folder, change values, let the store go out of scope so that its
 * destructor writes what is pending, then open a second store or read the file itself to see what
 * reached the disk. The shared log shows whether loading or writing complained, and WriteCount
 * shows when writes were attempted. The later tests start from broken, unreadable or unwritable
 * paths and check what is kept and what is reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/services/log.h"
#include "platform/services/random.h"
#include "platform/storage/file_pref_store.h"
#include "storage_test_support.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

// Comparing bit patterns tells -0 from 0 and lets a NaN equal itself, which == on floats does not.
// The memcpy reads the representation without breaking the aliasing rules.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

float FromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// GoogleTest builds a new fixture for each test, so folder and log start empty. Stores are locals
// of the test body and die before the fixture does, which keeps the log they point to alive
// through their last write.
class FilePrefStoreTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.File("prefs.json"); }
  storage_test::TempDir dir;
  Log log;
};

TEST_F(FilePrefStoreTest, SavedValuesSurviveANewStore) {
  {
    FilePrefStore store(Path(), &log);
    store.SetInt("level1", 3);
    store.SetInt("UltimoNivelJugado", 2);
    store.SetFloat("MusicVolume", 0.3f);
    store.Flush();
    store.SetInt("level2", 1);  // written by the destructor, no flush
  }
  // The first store has to be gone by now, because level2 was set after the flush and reaches the
  // file only through the destructor.
  FilePrefStore again(Path(), &log);
  EXPECT_EQ(again.GetInt("level1"), 3);
  EXPECT_EQ(again.GetInt("level2"), 1);
  // The default differs from the saved 2, so a lost key cannot pass for a loaded one.
  EXPECT_EQ(again.GetInt("UltimoNivelJugado", 1), 2);
  EXPECT_EQ(again.GetFloat("MusicVolume", 1.f), 0.3f);
  EXPECT_EQ(again.Entries().size(), 4u);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_FALSE(fs::exists(Path() + ".tmp"));
}

TEST_F(FilePrefStoreTest, FloatsReadBackBitForBit) {
  // These are the values that a decimal round trip or plain JSON numbers handle worst: signed
  // zero, subnormals, the extremes, infinities and NaNs. 16777217 is 2^24 + 1, which a float
  // cannot hold, so the literal is already rounded to 16777216 before it is stored.
  std::vector<float> values = {0.1f,
                               1.f / 3.f,
                               0.57f,
                               -0.f,
                               16777217.f,
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(),
                               FromBits(0x7fa00001u)};  // a NaN with a payload
  Random random(7);
  // Raw bit patterns spread over all exponents, so they reach NaNs and subnormals that random
  // decimal values would hardly hit.
  for (int n = 0; n < 2000; ++n) values.push_back(FromBits(static_cast<uint32_t>(random.Next())));
  {
    FilePrefStore store(Path(), &log);
    for (size_t n = 0; n < values.size(); ++n) store.SetFloat("f" + std::to_string(n), values[n]);
  }
  FilePrefStore again(Path(), &log);
  // The streamed text is evaluated only when the assertion fails, so indexing the first line is
  // fine with an empty log.
  ASSERT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
  for (size_t n = 0; n < values.size(); ++n) {
    const float back = again.GetFloat("f" + std::to_string(n), 12345.f);
    EXPECT_EQ(Bits(back), Bits(values[n])) << "value " << n << " = " << values[n];
  }
}

TEST_F(FilePrefStoreTest, FileIsTheDocumentedJsonShape) {
  {
    FilePrefStore store(Path(), &log);
    store.SetInt("level5", 2);
    store.SetFloat("SoundVolume", 0.5f);
  }
  // Comparing parsed documents ignores whitespace and key order. 0.5 is exact in binary, so the
  // number matches without a tolerance.
  const nlohmann::json doc = nlohmann::json::parse(storage_test::ReadFile(Path()));
  EXPECT_EQ(doc, nlohmann::json::parse(R"({"ints":{"level5":2},"floats":{"SoundVolume":0.5}})"));

  // And a file written by hand in that shape loads.
  storage_test::WriteFile(
      Path(), R"({"ints": {"level1": 3, "disparos": -4}, "floats": {"MusicVolume": 1}})");
  // The store that wrote the file is already destroyed, so it cannot write over the hand-made
  // contents. The volume is the JSON integer 1, which must be accepted as a float.
  FilePrefStore hand(Path(), &log);
  EXPECT_EQ(hand.GetInt("level1"), 3);
  EXPECT_EQ(hand.GetInt("disparos"), -4);
  EXPECT_EQ(hand.GetFloat("MusicVolume"), 1.f);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FilePrefStoreTest, MissingFileIsAnEmptyStoreAndTheFolderIsMadeOnWrite) {
  const std::string nested = dir.File("a/b/prefs.json");
  {
    FilePrefStore store(nested, &log);
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_EQ(store.GetInt("UltimoNivelJugado", 1), 1);
    store.Flush();  // nothing to write yet
    EXPECT_FALSE(fs::exists(dir.File("a")));
    // This first real change is what makes the destructor create a, then a/b, then the file.
    store.SetInt("level1", 1);
  }
  EXPECT_TRUE(fs::exists(nested));
  EXPECT_TRUE(log.Lines().empty());
}

// Each step: optionally change a value (or rewrite the same one), then Tick or Flush.
enum class Op { Change, Same, Tick, Flush };
// The time goes to Tick only; a Flush step ignores it. The expected write count is cumulative from
// the opening of the store, not per step.
struct Step {
  double now;
  Op op;
  int writesAfter;
};
struct CoalesceCase {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(FilePrefStoreTest, WritesAreCoalesced) {
  // The interval is half a second from the last write. Flush is given no time, so it counts from
  // the latest tick: in the restart case the flush after the tick at 0.3 moves the next write to
  // 0.8, and 0.79 is still too early. With the clock back at 0 after a write at 10, the pending
  // change goes out at once instead of waiting for 10.5.
  const CoalesceCase cases[] = {
      {"first change writes at the next tick", {{0, Op::Change, 1}}},
      {"changes inside the interval wait for its end",
       {{0, Op::Change, 1},
        {0.1, Op::Change, 1},
        {0.4, Op::Tick, 1},
        {0.49, Op::Tick, 1},
        {0.5, Op::Tick, 2},
        {0.9, Op::Tick, 2},
        {5, Op::Tick, 2}}},
      {"a quiet store never writes", {{0, Op::Tick, 0}, {1, Op::Tick, 0}, {1, Op::Flush, 0}}},
      {"flush forces the pending write",
       {{0, Op::Change, 1}, {0.1, Op::Change, 1}, {0.1, Op::Flush, 2}, {0.7, Op::Tick, 2}}},
      {"the interval restarts at a flush",
       {{0, Op::Change, 1},
        {0.3, Op::Change, 1},
        {0.3, Op::Flush, 2},
        {0.6, Op::Change, 2},
        {0.79, Op::Tick, 2},
        {0.8, Op::Tick, 3}}},
      {"a clock that went back writes",
       {{10, Op::Change, 1}, {10.2, Op::Change, 1}, {0, Op::Tick, 2}}},
      {"rewriting the stored value is no change",
       {{0, Op::Change, 1}, {1, Op::Same, 1}, {2, Op::Same, 1}, {2, Op::Flush, 1}}},
  };
  int caseNumber = 0;
  for (const CoalesceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own file. A store that loaded the last case's value could see the first
    // change, which sets 1, as no change at all.
    const std::string path = dir.File("coalesce" + std::to_string(caseNumber++) + ".json");
    int value = 0;
    {
      FilePrefStore store(path, &log);
      for (const Step& s : c.steps) {
        if (s.op == Op::Change) store.SetInt("disparos", ++value);
        if (s.op == Op::Same) store.SetInt("disparos", value);
        if (s.op == Op::Flush) {
          store.Flush();
        } else {
          // Change and Same steps come through here too, so their value is set first and then
          // offered to a tick at the same time.
          store.Tick(s.now);
        }
        EXPECT_EQ(store.WriteCount(), s.writesAfter) << "after the step at " << s.now;
      }
      store.Flush();
    }
    // The quiet case leaves no file, and its untouched 0 matches the default of GetInt.
    EXPECT_EQ(FilePrefStore(path, &log).GetInt("disparos"), value);
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FilePrefStoreTest, AValueChangedEveryFrameIsWrittenAtMostEveryHalfSecond) {
  // The sound slider writes its value at every frame hook.
  FilePrefStore store(Path(), &log);
  // 600 frames at 60 per second end just before 10 s, so writes are due at 0, 0.5, 1 and so on to
  // 9.5: 20 of them. The bounds below leave one either way for rounding.
  std::vector<double> writeTimes;
  for (int frame = 0; frame < 600; ++frame) {
    const double now = frame / 60.0;
    store.SetFloat("SoundVolume", frame / 600.f);
    // Read after the set and before the tick, so a difference pins the write to this tick.
    const int before = store.WriteCount();
    store.Tick(now);
    if (store.WriteCount() != before) writeTimes.push_back(now);
  }
  ASSERT_GE(writeTimes.size(), 19u);
  ASSERT_LE(writeTimes.size(), 21u);
  for (size_t n = 1; n < writeTimes.size(); ++n) {
    EXPECT_GE(writeTimes[n] - writeTimes[n - 1], 0.5 - 1e-9);
  }
}

TEST_F(FilePrefStoreTest, UnchangedValuesWriteNothing) {
  {
    FilePrefStore store(Path(), &log);
    store.SetInt("level1", 2);
    store.SetFloat("MusicVolume", 0.4f);
    store.Flush();
  }
  const ino_t inode = storage_test::Inode(Path());
  const auto mtime = fs::last_write_time(Path());
  ASSERT_NE(inode, 0u);
  {
    FilePrefStore store(Path(), &log);
    store.SetInt("level1", 2);
    store.SetFloat("MusicVolume", 0.4f);
    // 100 is far beyond the write interval, so a count of 0 means there was nothing to write, not
    // that a write was waiting.
    store.Tick(100);
    store.Flush();
    EXPECT_EQ(store.WriteCount(), 0);
  }
  {
    FilePrefStore empty(dir.File("empty.json"), &log);
    empty.DeleteAll();  // nothing to delete
    empty.Flush();
    EXPECT_EQ(empty.WriteCount(), 0);
  }
  EXPECT_EQ(storage_test::Inode(Path()), inode);  // every write renames a new file in
  EXPECT_EQ(fs::last_write_time(Path()), mtime);
  EXPECT_FALSE(fs::exists(dir.File("empty.json")));
}

// 0.f == -0.f and 0 == 0.f both hold in C++, so a store that compared values with == would skip
// the second and third writes. Setting an absent key to zero counts as a change as well, which
// gives the first.
TEST_F(FilePrefStoreTest, TypeChangeAndSignedZeroAreChanges) {
  FilePrefStore store(Path(), &log);
  store.SetFloat("v", 0.f);
  store.Flush();
  store.SetFloat("v", -0.f);
  store.Flush();
  store.SetInt("v", 0);
  store.Flush();
  EXPECT_EQ(store.WriteCount(), 3);
}

struct CorruptCase {
  const char* name;
  std::string contents;
  const char* problem;  // part of the error line
};

TEST_F(FilePrefStoreTest, CorruptFileIsMovedAsideAndDefaultsAreUsed) {
  // One bad entry condemns the whole file. 4294967296 is 2^32, which would wrap to 0 if it were
  // cut to 32 bits, and 1e300 is far above the largest float, about 3.4e38.
  const CorruptCase cases[] = {
      {"bad json", "{\"ints\": {\"level1\": 3", "parse error"},
      {"empty file", "", "parse error"},
      {"trailing garbage", "{} x", "parse error"},
      {"not an object", "[1, 2]", "expected an object"},
      {"section not an object", R"({"ints": [1]})", "\"ints\" is not an object"},
      {"string int", R"({"ints": {"level1": "3"}})", "ints.level1"},
      {"fractional int", R"({"ints": {"level1": 1.5}})", "ints.level1"},
      {"int out of range", R"({"ints": {"level1": 4294967296}})", "ints.level1"},
      {"bool float", R"({"floats": {"MusicVolume": true}})", "floats.MusicVolume"},
      {"float out of range", R"({"floats": {"MusicVolume": 1e300}})", "floats.MusicVolume"},
      {"bad float bits", R"({"floats": {"MusicVolume": "0xzzzzzzzz"}})", "floats.MusicVolume"},
      {"key of both types", R"({"ints": {"a": 1}, "floats": {"a": 1.0}})", "both"},
  };
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    storage_test::TempDir caseDir;
    const std::string path = caseDir.File("prefs.json");
    storage_test::WriteFile(path, c.contents);
    {
      FilePrefStore store(path, &log);
      EXPECT_TRUE(store.Entries().empty());
      EXPECT_EQ(store.GetInt("level1", 0), 0);
      EXPECT_EQ(store.GetFloat("MusicVolume", 0.5f), 0.5f);
      // Setting a value makes the destructor write a new file at the path the bad one has left.
      store.SetInt("level1", 1);
    }
    const auto lines = log.Lines();
    // Exactly one line: the load reports the problem once, and the write that follows adds
    // nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_NE(lines[0].text.find(path), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(c.problem), std::string::npos) << lines[0].text;
    // The bad file is kept untouched for whoever wants to look at it.
    EXPECT_EQ(storage_test::ReadFile(path + ".corrupt"), c.contents);
    // The store goes on with a good file of its own.
    Log quiet;
    EXPECT_EQ(FilePrefStore(path, &quiet).GetInt("level1"), 1);
    EXPECT_TRUE(quiet.Lines().empty());
  }
}

// Opening the store is enough to move the file aside, so the empty scopes do all the work. Names
// already taken are skipped: .corrupt, then .corrupt-1, then .corrupt-2.
TEST_F(FilePrefStoreTest, ASecondCorruptFileDoesNotReplaceTheFirst) {
  storage_test::WriteFile(Path(), "first");
  { FilePrefStore store(Path(), &log); }
  storage_test::WriteFile(Path(), "second");
  { FilePrefStore store(Path(), &log); }
  storage_test::WriteFile(Path(), "third");
  { FilePrefStore store(Path(), &log); }
  EXPECT_EQ(storage_test::ReadFile(Path() + ".corrupt"), "first");
  EXPECT_EQ(storage_test::ReadFile(Path() + ".corrupt-1"), "second");
  EXPECT_EQ(storage_test::ReadFile(Path() + ".corrupt-2"), "third");
  EXPECT_EQ(log.Lines().size(), 3u);
  EXPECT_FALSE(fs::exists(Path()));  // nothing was set, so nothing was written
}

TEST_F(FilePrefStoreTest, UnreadableFileIsKeptAndTheStoreNeverWrites) {
  fs::create_directory(Path());  // open works on a folder, reading it does not
  FilePrefStore store(Path(), &log);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("cannot read"), std::string::npos) << log.Lines()[0].text;
  EXPECT_TRUE(fs::is_directory(Path()));
  EXPECT_FALSE(fs::exists(Path() + ".corrupt"));
  EXPECT_TRUE(store.Entries().empty());
  store.SetInt("level1", 3);
  store.Flush();
  // Not even an attempt is counted here, unlike a write that is tried and fails.
  EXPECT_EQ(store.WriteCount(), 0);
  EXPECT_EQ(store.Problem().reason, "prefs.json could not be read");
}

TEST_F(FilePrefStoreTest, AFailingWriteIsReportedOnceAndKeepsTheValues) {
  // A regular file stands where the parent folder should be, so the folder cannot be created and
  // each write fails.
  storage_test::WriteFile(dir.File("blocker"), "a file where the folder should be");
  const std::string path = dir.File("blocker/prefs.json");
  {
    FilePrefStore store(path, &log);
    store.SetInt("level1", 2);
    store.Tick(0);
    store.SetInt("level1", 3);
    store.Tick(1);
    store.Flush();
    EXPECT_EQ(store.GetInt("level1"), 3);
    // Failed attempts count: the ticks at 0 and 1 and then the flush. The flush has no new change,
    // so it shows that a failed write leaves the values pending.
    EXPECT_EQ(store.WriteCount(), 3);  // it keeps trying
  }
  // Read after the store is gone, so anything its destructor logs would be counted too.
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_NE(lines[0].text.find(path), std::string::npos) << lines[0].text;
}

}  // namespace
}  // namespace bs
