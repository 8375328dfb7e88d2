// Saved and content files a player or a crash may leave behind, against every reader: none
// may crash, hang or grow an unbounded error line, and only what was read and failed to parse
// is moved aside; what could not be read at all is kept as it is and never written over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/data/content.h"
#include "platform/input/scripted_pointer.h"
#include "platform/services/json_text.h"
#include "platform/services/log.h"
#include "platform/services/settings.h"
#include "platform/services/text.h"
#include "platform/storage/file_pref_store.h"
#include "sdk_test_support.h"
#include "storage_test_support.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

std::string Joined(const std::vector<LogLine>& lines) {
  std::string out;
  for (const LogLine& l : lines) out += l.text + "\n";
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Each reader reads the file at `path` inside `dir` as the game would at start, tries to
// save something where it saves, and returns every error line it gave.
struct Reader {
  const char* name;
  const char* file;
  bool keepsSaves;  // moves a broken file aside and writes its own
  std::function<std::string(const std::string& dir, const std::string& path)> read;
};

const Reader kReaders[] = {
    {"preferences", "prefs.json", true,
     [](const std::string&, const std::string& path) {
       Log log;
       {
         FilePrefStore store(path, &log);
         store.SetInt("level1", 7);
         store.Flush();
       }
       return Joined(log.Lines());
     }},
    {"consent", "consent.json", true,
     [](const std::string&, const std::string& path) {
       sdk_test::SdkRig rig;
       ConsentSdk sdk(rig.worker, rig.screen, &rig.settings, &rig.net, &rig.log, path);
       sdk.Reset();  // forgetting the decision removes its file: a write of its own
       return Joined(rig.log.Lines());
     }},
    {"settings", "settings.json", false,
     [](const std::string&, const std::string& path) {
       std::vector<std::string> errors;
       Settings::Load(path, &errors);
       return Joined(errors);
     }},
    {"scene list", "scenes.json", false,
     [](const std::string& dir, const std::string&) {
       SceneList list;
       std::string error;
       return LoadSceneList(dir, &list, &error) ? std::string() : error;
     }},
    {"input script", "input.json", false,
     [](const std::string&, const std::string& path) {
       std::vector<InputEvent> events;
       std::string error;
       return LoadInputScript(path, &events, &error) ? std::string() : error;
     }},
};

std::string Nested(int depth) {
  return "{\"ints\": {\"level1\": " + std::string(depth, '[') + std::string(depth, ']') + "}}";
}

std::string LongValue() {
  std::string list = "[1";
  while (list.size() < 100000) list += ",1";
  return "{\"ints\": {\"level1\": " + list + "]}, \"decision\": " + list + "]}";
}

struct BadFile {
  const char* name;
  std::function<void(const std::string& path)> make;
  bool readable;        // its bytes can be read (then it is broken, not unreadable)
  const char* problem;  // in the error line
};

const BadFile kBadFiles[] = {
    {"50,000 levels deep", [](const std::string& p) { storage_test::WriteFile(p, Nested(50000)); },
     true, "nested deeper than 128 levels at line 1, column "},
    {"cut off", [](const std::string& p) { storage_test::WriteFile(p, "{\"ints\": {\"lev"); },
     true, "line 1"},
    {"a 100 KB value", [](const std::string& p) { storage_test::WriteFile(p, LongValue()); },
     true, ""},
    {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false,
     "it is a FIFO, not a regular file"},
    {"a folder", [](const std::string& p) { fs::create_directory(p); }, false,
     "it is a folder, not a regular file"},
};

TEST(BadFilesTest, EveryReaderReportsAndOnlyBrokenSavesAreMovedAside) {
  for (const Reader& reader : kReaders) {
    for (const BadFile& bad : kBadFiles) {
      SCOPED_TRACE(std::string(reader.name) + ", " + bad.name);
      storage_test::TempDir dir;
      const std::string path = dir.File(reader.file);
      bad.make(path);
      const fs::file_type before = fs::symlink_status(path).type();

      const std::string errors = reader.read(dir.Path(), path);

      ASSERT_FALSE(errors.empty());
      EXPECT_NE(errors.find(path), std::string::npos) << errors.substr(0, 300);
      EXPECT_NE(errors.find(bad.problem), std::string::npos) << errors.substr(0, 300);
      // A line quotes at most a cut of the data, however much of it there is.
      for (size_t at = 0, end; (end = errors.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LT(end - at, 400u) << errors.substr(at, 400);
      if (!reader.keepsSaves) continue;
      if (bad.readable) {
        EXPECT_TRUE(fs::exists(path + ".corrupt")) << errors;
      } else {
        // Kept exactly where and what it was, and nothing was written in its place.
        EXPECT_FALSE(fs::exists(path + ".corrupt")) << errors;
        EXPECT_EQ(fs::symlink_status(path).type(), before);
        EXPECT_NE(errors.find("left as it is"), std::string::npos) << errors;
      }
    }
  }
}

TEST(BadFilesTest, AValueInAnErrorLineIsCutAndSaysSo) {
  storage_test::TempDir dir;
  storage_test::WriteFile(dir.File("prefs.json"), LongValue());
  Log log;
  FilePrefStore store(dir.File("prefs.json"), &log);
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string line = log.Lines()[0].text;
  EXPECT_NE(line.find("ints.level1 is not a 32-bit integer: [1,1,1,"), std::string::npos) << line;
  EXPECT_NE(line.find(" bytes in all)"), std::string::npos) << line;
  EXPECT_LT(line.size(), 400u);
}

// Runs `body` in a child process that cannot read what root could: as root the child
// becomes nobody. Returns the child's exit code.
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

TEST(BadFilesTest, AFileThatCannotBeReadIsNeitherMovedNorOverwritten) {
  storage_test::TempDir dir;
  const std::string prefs = dir.File("prefs.json"), consent = dir.File("consent.json");
  const std::string saved = R"({"ints": {"level1": 3}, "floats": {}})";
  storage_test::WriteFile(prefs, saved);
  storage_test::WriteFile(consent, R"({"decision": "consent"})");
  ::chmod(prefs.c_str(), 0);
  ::chmod(consent.c_str(), 0);
  // The folder stays open to everyone, so only the files themselves are out of reach.
  ::chmod(dir.Path().c_str(), 0777);
  const int code = AsAnotherUser([&] {
    Log log;
    {
      FilePrefStore store(prefs, &log);
      store.SetInt("level1", 0);
      store.Flush();
      if (store.Problem().reason != "prefs.json could not be read") return 1;
      sdk_test::SdkRig rig;
      ConsentSdk sdk(rig.worker, rig.screen, &rig.settings, &rig.net, &log, consent);
      sdk.Reset();
    }
    const std::string lines = Joined(log.Lines());
    if (lines.find("Permission denied") == std::string::npos) return 2;
    if (lines.find("left as it is") == std::string::npos) return 3;
    return 0;
  });
  EXPECT_EQ(code, 0);
  ::chmod(prefs.c_str(), 0644);
  EXPECT_EQ(storage_test::ReadFile(prefs), saved);
  EXPECT_TRUE(fs::exists(consent));
  EXPECT_FALSE(fs::exists(prefs + ".corrupt"));
  EXPECT_FALSE(fs::exists(consent + ".corrupt"));
}

TEST(TextTest, InvalidBytesAreEscapedAndLongTextCut) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},  // é and € stay
      {"/data\xff/prefs.json", "/data\\xFF/prefs.json"},
      {"\xc3", "\\xC3"},                  // cut short
      {"\xc0\xaf", "\\xC0\\xAF"},         // overlong slash
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ValidUtf8(in), out) << in;

  EXPECT_EQ(Excerpt("short", 80), "short");
  const std::string cut = Excerpt(std::string(10, 'a') + "\xc3\xa9" + std::string(100, 'b'), 11);
  EXPECT_EQ(cut, std::string(10, 'a') + "... (112 bytes in all)");  // not half of the é
}

}  // namespace
}  // namespace bs
