/*
 * Pins the order in which the data folder is chosen, and how the prefs file path is joined to it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/storage/user_data_dir.h"
#include "storage_test_support.h"

namespace bs {
namespace {

TEST(UserDataDirTest, FlagThenEnvironmentThenXdgThenHome) {
  using Opt = std::optional<std::string>;
  struct Case {
    const char* name;
    std::string flag;
    // nullopt removes the variable, while "" leaves it set but empty; the table expects both to
    // fall through to the next source.
    Opt dataDir, xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {"flag wins", "/flag", "/env", "/xdg", "/home/p", "/flag"},
      {"env var", "", "/env", "/xdg", "/home/p", "/env"},
      {"xdg", "", std::nullopt, "/xdg", "/home/p", "/xdg/bankshot"},
      {"home", "", std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/bankshot"},
      {"empty variables count as unset", "", "", "", "/home/p", "/home/p/.local/share/bankshot"},
      {"relative xdg is ignored", "", std::nullopt, "rel", "/home/p",
       "/home/p/.local/share/bankshot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three variables are fixed for each case, so the real environment cannot leak in; the
    // guards restore it at the end of every iteration.
    storage_test::ScopedEnv dataDir("BANKSHOT_DATA_DIR", c.dataDir);
    storage_test::ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    storage_test::ScopedEnv home("HOME", c.home);
    EXPECT_EQ(UserDataDir(c.flag), c.expected);
  }
}

TEST(UserDataDirTest, PrefsFileIsInsideTheFolder) {
  EXPECT_EQ(PrefsFilePath("/data/bankshot"), "/data/bankshot/prefs.json");
  // A trailing slash on the folder must not be doubled.
  EXPECT_EQ(PrefsFilePath("/data/bankshot/"), "/data/bankshot/prefs.json");
}

}  // namespace
}  // namespace bs
