// A newcomer's first minute headless, with held presses only: answered consent form, level 1
// chosen and won, Next. Then the same presses as one script through `bankshot sim`.
#include "support/first_minute.h"

#include <sys/wait.h>

#include <cstdlib>

namespace bs::test {
namespace {

TEST(FirstMinute, HeldPressesFromTheLoaderThroughLevelOneToLevelTwo) {
  FirstMinuteWalk walk;
  walk.Run();
  if (::testing::Test::HasFatalFailure()) return;
  const std::string data = UserDataDir(walk.dataDir);
  const bool level2 = !walk.level2ShotsFile.empty();
  ExpectLevel1WonAndLevel2Next(ReadJsonFile(PrefsFilePath(data)), "walk", level2);
  EXPECT_EQ(ReadJsonFile(ConsentFilePath(data))["decision"], "consent");
  EXPECT_TRUE(walk.host->scriptProblems().empty());

  // The same presses from a file, replayed by the binary into a saved game of its own.
  const std::string dir = MakeTempDir("first-minute-sim");
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir + "/walk.json") << walk.ScriptText();
  const double seconds = walk.world().NowPrecise() + 0.1;
  const std::string cmd = std::string(BANKSHOT_BINARY) + " sim Loader --seed 3 --seconds " +
                          std::to_string(seconds) + " --input " + dir + "/walk.json --data-dir " +
                          dir + "/data --dump " + dir + "/dump.json 2>" + dir + "/err.txt";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  const Json dump = ReadJsonFile(dir + "/dump.json");
  EXPECT_EQ(dump["scene"]["name"], "Level2");
  EXPECT_EQ(dump["scriptProblems"], Json::array());
  EXPECT_EQ(dump["sdks"]["consent"]["decision"], "consent");
  ExpectLevel1WonAndLevel2Next(ReadJsonFile(PrefsFilePath(UserDataDir(dir + "/data"))), "sim",
                               level2);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace bs::test
