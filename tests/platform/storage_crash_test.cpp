// A store killed at any moment of a write must leave a whole file behind:
// the old contents or the new, never a mix, never garbage.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <new>
#include <random>
#include <string>
#include <thread>

#include "platform/services/log.h"
#include "platform/storage/file_pref_store.h"
#include "platform/storage/memory_pref_store.h"
#include "platform/storage/pref_table.h"
#include "storage_test_support.h"

namespace bs {
namespace {

constexpr int kKeys = 200;

// Two full contents that differ in every key, so a mix of them shows.
void Fill(PrefStore& store, int which) {
  for (int n = 0; n < kKeys; ++n) {
    store.SetInt("level" + std::to_string(n), which == 0 ? n : 1000000 + n);
    store.SetFloat("volume" + std::to_string(n), which == 0 ? n * 0.1f : -n * 0.37f - 1.f);
  }
}

std::map<std::string, PrefValue> Contents(int which) {
  MemoryPrefStore store;
  Fill(store, which);
  return store.Entries();
}

bool SameEntries(const std::map<std::string, PrefValue>& a,
                 const std::map<std::string, PrefValue>& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->first != j->first || !PrefTable::Same(i->second, j->second)) return false;
  }
  return true;
}

// The writer's own record, in memory it shares with the test: the parent times its kills by
// the writer's progress, not by the clock, since a busy machine may run the writer at any pace.
struct WriterRecord {
  std::atomic<int> done;     // writes finished
  std::atomic<int> writing;  // inside a write: from before the temporary file to after the rename
};
static_assert(std::atomic<int>::is_always_lock_free, "shared between processes");

// Writes `first`, the other contents, `first` again... until killed.
[[noreturn]] void WriteForever(const std::string& path, int first, WriterRecord* record) {
  alarm(30);  // never outlive a parent that died before killing us
  Log log;
  FilePrefStore store(path, &log);
  for (int which = first;; which ^= 1) {
    Fill(store, which);
    record->writing = 1;
    store.Flush();
    ++record->done;
    record->writing = 0;
  }
}

TEST(StorageCrashTest, KillDuringWritesLeavesOneWholeContents) {
  storage_test::TempDir dir;
  const std::string path = dir.File("prefs.json");
  const auto contentsA = Contents(0);
  const auto contentsB = Contents(1);
  {
    Log log;
    FilePrefStore store(path, &log);
    Fill(store, 0);
  }

  // Spread the kills over a write cycle from where each waits, however fast this disk is.
  const auto start = std::chrono::steady_clock::now();
  {
    Log log;
    FilePrefStore store(path, &log);
    for (int n = 0; n < 10; ++n) {
      Fill(store, (n + 1) % 2);
      store.Flush();
    }
    Fill(store, 0);
  }
  const auto cycle = (std::chrono::steady_clock::now() - start) / 11;
  const long maxDelayNs = std::max<long>(
      200000, std::chrono::duration_cast<std::chrono::nanoseconds>(cycle).count());

  void* shared = mmap(nullptr, sizeof(WriterRecord), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* record = new (shared) WriterRecord{};
  std::mt19937 random(12345);
  std::uniform_int_distribution<long> delay(0, maxDelayNs);
  int seenA = 0, seenB = 0, killedMidWrite = 0;
  bool onDiskIsB = false;
  const int kKills = 250;
  for (int kill = 0; kill < kKills; ++kill) {
    record->done = 0;
    record->writing = 0;
    // Each writer starts with the contents not on the disk, and every other kill waits for
    // that write to finish: both contents are seen however slowly a busy machine runs it.
    const bool firstIsB = !onDiskIsB;
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) WriteForever(path, firstIsB ? 1 : 0, record);
    const int after = kill % 2;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (record->done < after && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    const long ns = record->done >= after ? delay(random) : 0;
    timespec pause{ns / 1000000000, ns % 1000000000};
    nanosleep(&pause, nullptr);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const int done = record->done;
    const bool inWrite = record->writing != 0;
    ASSERT_GE(done, after) << "kill " << kill << ": the writer finished no write in 20 s";
    killedMidWrite += inWrite;
    // A temporary file left behind means the kill came between its creation and the rename.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      if (entry.path().filename().string().rfind("prefs.json.tmp-", 0) == 0) {
        std::filesystem::remove(entry.path());
        EXPECT_TRUE(inWrite) << "kill " << kill << ": a temporary file outside a write";
      }

    Log log;
    FilePrefStore reader(path, &log);
    const auto lines = log.Lines();
    ASSERT_TRUE(lines.empty()) << "kill " << kill << ": " << lines[0].text;
    ASSERT_FALSE(std::filesystem::exists(path + ".corrupt")) << "kill " << kill;
    const auto entries = reader.Entries();
    const bool isA = SameEntries(entries, contentsA);
    const bool isB = SameEntries(entries, contentsB);
    // What its last finished write left (or the writer's before it), or the one it was inside
    // once its rename was done.
    const bool lastIsB = done == 0 ? onDiskIsB : (done % 2 == 1) == firstIsB;
    const bool nextIsB = (done % 2 == 0) == firstIsB;
    ASSERT_TRUE(isA || isB) << "kill " << kill << " left " << entries.size()
                            << " keys that are neither contents";
    ASSERT_TRUE(isB == lastIsB || (inWrite && isB == nextIsB))
        << "kill " << kill << " after " << done << " writes" << (inWrite ? ", inside one" : "")
        << " left " << (isA ? "A" : "B");
    onDiskIsB = isB;
    seenA += isA;
    seenB += isB;
  }
  munmap(shared, sizeof(WriterRecord));
  // Otherwise the kills did not land where they should and the test proved nothing.
  EXPECT_GT(seenA, 0);
  EXPECT_GT(seenB, 0);
  EXPECT_GT(killedMidWrite, 0);
  std::printf("kills: %d, contents A: %d, B: %d, inside a write: %d, delays up to %ld us\n", kKills,
              seenA, seenB, killedMidWrite, maxDelayNs / 1000);
}

}  // namespace
}  // namespace bs
