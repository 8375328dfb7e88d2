// What the level tools read and write, and the threads they start.
#include <gtest/gtest.h>
#include <sched.h>

#include <nlohmann/json.hpp>
#include <string>

#include "leveltools/parallel.h"
#include "support/run_command.h"
#include "support/scratch.h"

namespace {

using bs::test::CommandRun;
using bs::test::RunCommand;
using bs::test::Scratch;
using bs::test::Slurp;
using Json = nlohmann::json;

const std::string kBin = BANKSHOT_BINARY;

cpu_set_t FirstCpus(const cpu_set_t& from, int n) {
  cpu_set_t out;
  CPU_ZERO(&out);
  for (int c = 0; c < CPU_SETSIZE && CPU_COUNT(&out) < n; ++c)
    if (CPU_ISSET(c, &from)) CPU_SET(c, &out);
  return out;
}

TEST(ToolThreads, TheDefaultIsTheCoresTheProcessMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const int allowed = CPU_COUNT(&all);
  EXPECT_EQ(lt::DefaultJobs(), allowed);
  // Fewer cores than the machine has, as `taskset` gives: this thread's mask, which the
  // commands it starts inherit.
  for (int n : {1, 2}) {
    if (n > allowed) break;
    const cpu_set_t some = FirstCpus(all, n);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    const int jobs = lt::DefaultJobs();
    const std::string out = Scratch() + "/s.json";
    const CommandRun r = RunCommand(kBin + " solve TestDirect --out " + out, Scratch() + "/solve");
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(jobs, n);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Json::parse(Slurp(out))["search"]["jobs"], n);
  }
}

}  // namespace
