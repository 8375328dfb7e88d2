// A store killed at any moment of a write must leave a whole file behind:
// the old contents or the new, never a mix, never garbage.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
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

[[noreturn]] void WriteForever(const std::string& path, int readyFd) {
  alarm(30);  // never outlive a parent that died before killing us
  Log log;
  FilePrefStore store(path, &log);
  // The parent times its kill from here: a fork can take longer than a whole write
  // cycle (a sanitized build copies a large address space on a busy machine).
  const char ready = 1;
  if (write(readyFd, &ready, 1) != 1) _exit(3);
  for (int which = 1;; which ^= 1) {
    Fill(store, which);
    store.Flush();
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

  // Spread the kills over two write cycles, however fast this disk is.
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
      200000, 2 * std::chrono::duration_cast<std::chrono::nanoseconds>(cycle).count());

  std::mt19937 random(12345);
  std::uniform_int_distribution<long> delay(0, maxDelayNs);
  int seenA = 0, seenB = 0, killedMidWrite = 0;
  const int kKills = 250;
  for (int kill = 0; kill < kKills; ++kill) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
      close(ready[0]);
      WriteForever(path, ready[1]);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "kill " << kill << ": the writer never started";
    close(ready[0]);

    const long ns = delay(random);
    timespec pause{ns / 1000000000, ns % 1000000000};
    nanosleep(&pause, nullptr);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    // A temporary file left behind means the kill came between its creation and the rename.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      if (entry.path().filename().string().rfind("prefs.json.tmp-", 0) == 0) {
        std::filesystem::remove(entry.path());
        ++killedMidWrite;
      }

    Log log;
    FilePrefStore reader(path, &log);
    const auto lines = log.Lines();
    ASSERT_TRUE(lines.empty()) << "kill " << kill << ": " << lines[0].text;
    ASSERT_FALSE(std::filesystem::exists(path + ".corrupt")) << "kill " << kill;
    const auto entries = reader.Entries();
    const bool isA = SameEntries(entries, contentsA);
    const bool isB = SameEntries(entries, contentsB);
    ASSERT_TRUE(isA || isB) << "kill " << kill << " left " << entries.size()
                            << " keys that are neither contents";
    seenA += isA;
    seenB += isB;
  }
  // Otherwise the kills did not land where they should and the test proved nothing.
  EXPECT_GT(seenA, 0);
  EXPECT_GT(seenB, 0);
  EXPECT_GT(killedMidWrite, 0);
  std::printf("kills: %d, contents A: %d, B: %d, inside a write: %d, delays up to %ld us\n", kKills,
              seenA, seenB, killedMidWrite, maxDelayNs / 1000);
}

}  // namespace
}  // namespace bs
