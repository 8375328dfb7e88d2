// Saving as a host does it: the player is told when progress cannot be kept, and two copies
// of the game on one data folder never spoil each other's file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/host/demo_behaviours.h"
#include "platform/host/headless_dump.h"
#include "platform/host/headless_host.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/services/log.h"
#include "platform/storage/data_folder_lock.h"
#include "platform/storage/file_pref_store.h"
#include "storage_test_support.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

void RegisterAll(Registry& r) {
  RegisterPlatformComponents(r);
  RegisterGameComponents(r);
  RegisterDemoComponents(r);
}

std::unique_ptr<HeadlessHost> Host(const std::string& dataDir) {
  HeadlessOptions o;
  o.contentDir = BANKSHOT_CONTENT_DIR;
  o.useFileStore = true;
  o.dataDir = dataDir;
  o.network = "local";
  auto host = std::make_unique<HeadlessHost>(o, RegisterAll);
  std::string error;
  EXPECT_TRUE(host->LoadContent(&error)) << error;
  EXPECT_TRUE(host->LoadScene("Demo", &error)) << error;
  return host;
}

Json Saving(HeadlessHost& host) { return DumpHost(host)["saving"]; }

TEST(SavingTest, TheNoticeShowsOnceUntilASaveSucceedsAgain) {
  storage_test::TempDir dir;
  // A file where the data folder's parent should be: no save can land.
  const std::string blocker = dir.File("blocker");
  storage_test::WriteFile(blocker, "not a folder");
  const std::string data = blocker + "/data";
  auto host = Host(data);
  EXPECT_EQ(Saving(*host)["notice"], nullptr);

  host->prefs().SetInt("level1", 1);
  host->RunFrame();
  const SaveNotice& notice = host->saveNotice();
  ASSERT_TRUE(notice.Visible());
  EXPECT_EQ(notice.Text(), "Progress could not be saved: Not a directory");
  EXPECT_EQ(Saving(*host)["notice"], "Progress could not be saved: Not a directory");
  EXPECT_NE(Saving(*host)["problem"].get<std::string>().find(data + "/prefs.json"),
            std::string::npos);

  // It stays a few seconds, then goes, and more failures of the same kind do not bring it back.
  host->Run(SaveNotice::kShowSeconds - 0.5);
  EXPECT_TRUE(notice.Visible());
  host->Run(1);
  EXPECT_FALSE(notice.Visible());
  host->prefs().SetInt("level1", 2);
  host->Run(1);
  EXPECT_FALSE(notice.Visible());
  EXPECT_EQ(notice.Episodes(), 1);
  EXPECT_EQ(Saving(*host)["notice"], nullptr);

  // Saving works again: the next write lands and the problem is gone.
  fs::remove(blocker);
  host->Run(1);
  EXPECT_TRUE(notice.Problem().empty());
  EXPECT_EQ(Saving(*host)["problem"], nullptr);
  EXPECT_NE(storage_test::ReadFile(data + "/prefs.json").find("\"level1\": 2"), std::string::npos);

  // And fails anew: the player is told again.
  fs::remove_all(data);
  storage_test::WriteFile(data, "not a folder either");
  host->prefs().SetInt("level1", 3);
  host->RunFrame();
  EXPECT_TRUE(notice.Visible());
  EXPECT_EQ(notice.Episodes(), 2);
  EXPECT_EQ(Saving(*host)["noticesShown"], 2);
}

// Runs `body` in a child that cannot read what root could (as root it becomes nobody), so a
// file of mode 000 is out of its reach. Returns the child's exit code, or 99.
int AsAnotherUser(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(90);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// A saved file the game could not use at start: the player is told, what could not be read
// is never written over, and the rest of the saved game goes on saving.
TEST(SavingTest, ASavedFileThatCannotBeUsedIsToldAndKept) {
  struct Case {
    const char* name;
    const char* file;
    std::function<void(const std::string&)> spoil;
    bool otherUser;
    const char* notice;
    const char* kept;  // the file's bytes afterwards, where it was, or under its .corrupt name
  };
  const std::string consent = R"({"decision": "consent"})";
  const auto write = [](const char* text) {
    return [text](const std::string& p) { storage_test::WriteFile(p, text); };
  };
  const Case cases[] = {
      {"consent.json of mode 000", "consent.json",
       [&](const std::string& p) {
         storage_test::WriteFile(p, consent);
         ::chmod(p.c_str(), 0);
       },
       true, "Progress could not be saved: consent.json could not be read", nullptr},
      {"consent.json a FIFO", "consent.json",
       [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false,
       "Progress could not be saved: consent.json could not be read", nullptr},
      {"consent.json a folder", "consent.json",
       [](const std::string& p) { fs::create_directory(p); }, false,
       "Progress could not be saved: consent.json could not be read", nullptr},
      {"consent.json not JSON", "consent.json", write("{\"decision\": "), false,
       "Progress could not be loaded: consent.json was damaged and is kept as "
       "consent.json.corrupt",
       "{\"decision\": "},
      {"prefs.json not JSON", "prefs.json", write("{\"ints\": {\"level1\": 3"), false,
       "Progress could not be loaded: prefs.json was damaged and is kept as prefs.json.corrupt",
       "{\"ints\": {\"level1\": 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storage_test::TempDir dir;
    // The folder stays open to everyone, so only the spoilt file is out of reach.
    ::chmod(dir.Path().c_str(), 0777);
    const std::string spoilt = dir.File(c.file);
    if (std::string(c.file) != "prefs.json")
      storage_test::WriteFile(dir.File("prefs.json"), R"({"ints": {"level1": 3}})");
    c.spoil(spoilt);
    const fs::file_type before = fs::symlink_status(spoilt).type();
    const auto play = [&]() -> int {
      auto host = Host(dir.Path());
      host->RunFrame();
      const Json saving = Saving(*host);
      if (saving["notice"] != c.notice) {
        ADD_FAILURE() << saving;
        return 1;
      }
      // Forgetting the answer would remove its file; an answer that was not read stays.
      FindSdks(host->world())->consent().Reset();
      host->prefs().SetInt("level2", 2);
      host->Run(SaveNotice::kShowSeconds + 0.5);
      if (host->saveNotice().Visible()) return 2;
      return 0;
    };
    EXPECT_EQ(c.otherUser ? AsAnotherUser(play) : play(), 0);
    // The rest of the saved game is written as usual.
    EXPECT_NE(storage_test::ReadFile(dir.File("prefs.json")).find("\"level2\": 2"),
              std::string::npos);
    if (c.kept) {
      EXPECT_EQ(storage_test::ReadFile(spoilt + ".corrupt"), c.kept);
    } else {
      ::chmod(spoilt.c_str(), 0644);
      EXPECT_EQ(fs::symlink_status(spoilt).type(), before);
      if (before == fs::file_type::regular) {
        EXPECT_EQ(storage_test::ReadFile(spoilt), consent);
      }
      EXPECT_FALSE(fs::exists(spoilt + ".corrupt"));
    }
  }
}

TEST(SavingTest, ASecondCopyOnTheFolderReadsItButNeverWrites) {
  storage_test::TempDir dir;
  const std::string prefs = dir.File("prefs.json");
  auto first = Host(dir.Path());
  first->prefs().SetInt("level1", 3);
  first->Flush();
  const std::string saved = storage_test::ReadFile(prefs);

  auto second = Host(dir.Path());
  EXPECT_TRUE(second->DataFolderInUse());
  EXPECT_FALSE(first->DataFolderInUse());
  EXPECT_EQ(second->prefs().GetInt("level1"), 3);
  second->prefs().SetInt("level1", 1);
  second->RunFrame();
  second->Flush();
  EXPECT_EQ(storage_test::ReadFile(prefs), saved);
  EXPECT_EQ(second->saveNotice().Text(),
            "Progress could not be saved: another copy of the game is using the same data folder");
  EXPECT_TRUE(second->saveNotice().Visible());
  SdkHub* sdks = FindSdks(second->world());
  ASSERT_NE(sdks, nullptr);
  sdks->consent().Reset();  // would write (remove) the decision file if it were its own
  EXPECT_TRUE(first->saveNotice().Problem().empty());

  // The first copy goes on saving, and once it has gone a new copy owns the folder and clears
  // what killed writers left (only names of the form the store makes).
  first->prefs().SetInt("level2", 2);
  first->Flush();
  EXPECT_NE(storage_test::ReadFile(prefs).find("level2"), std::string::npos);
  second.reset();
  first.reset();
  storage_test::WriteFile(prefs + ".tmp-Ab12Cd", "left by a crash");
  storage_test::WriteFile(prefs + ".tmp-mine.txt", "someone's own file");
  auto third = Host(dir.Path());
  EXPECT_FALSE(third->DataFolderInUse());
  EXPECT_FALSE(fs::exists(prefs + ".tmp-Ab12Cd"));
  EXPECT_TRUE(fs::exists(prefs + ".tmp-mine.txt"));
  EXPECT_EQ(third->prefs().GetInt("level2"), 2);
}

constexpr int kKeys = 60;

void Fill(PrefStore& store, int which) {
  for (int n = 0; n < kKeys; ++n) store.SetInt("level" + std::to_string(n), which * 1000 + n);
}

[[noreturn]] void WriteForever(const std::string& path, int which) {
  alarm(30);  // never outlive a parent that died before killing us
  FilePrefStore store(path, nullptr);
  for (int round = 0;; ++round) {
    Fill(store, which * 2 + round % 2);
    store.Flush();
  }
}

// Two writers that do not lock (as two copies of the game did before the folder lock): each
// write must still replace the file whole, so a third reader never sees it empty or broken.
TEST(SavingTest, TwoWritersNeverLeaveAReaderAHalfFile) {
  storage_test::TempDir dir;
  const std::string path = dir.File("prefs.json");
  {
    FilePrefStore store(path, nullptr);
    Fill(store, 0);
  }
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) WriteForever(path, w + 1);
  }
  int bad = 0, reads = 0;
  std::string first;
  for (; reads < 10000 && bad == 0; ++reads) {
    Log log;
    FilePrefStore reader(path, &log);
    const auto entries = reader.Entries();
    if (!log.Lines().empty() || entries.size() != kKeys) {
      ++bad;
      first = log.Lines().empty() ? std::to_string(entries.size()) + " keys"
                                  : log.Lines()[0].text;
    }
  }
  for (pid_t w : writers) {
    ::kill(w, SIGKILL);
    waitpid(w, nullptr, 0);
  }
  EXPECT_EQ(bad, 0) << "after " << reads << " reads: " << first;
  EXPECT_FALSE(fs::exists(path + ".corrupt"));
}

TEST(SavingTest, TheLockIsTheFoldersWhileItsHolderLives) {
  storage_test::TempDir dir;
  {
    DataFolderLock a(dir.Path());
    DataFolderLock b(dir.Path());
    EXPECT_EQ(a.state(), DataFolderLock::State::Held);
    EXPECT_EQ(b.state(), DataFolderLock::State::InUse);
    EXPECT_NE(b.problem().find(dir.Path()), std::string::npos) << b.problem();
  }
  DataFolderLock again(dir.Path());
  EXPECT_EQ(again.state(), DataFolderLock::State::Held);
  EXPECT_TRUE(fs::exists(DataFolderLock::LockFilePath(dir.Path())));
}

}  // namespace
}  // namespace bs
