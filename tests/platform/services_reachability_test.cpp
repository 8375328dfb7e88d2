/*
 * Checks how a list of network interfaces becomes one reachability answer, and what can override
 * it. Without an override, the answer comes from classifying the machine's real interfaces. A
 * recognised word in the "network" setting replaces that answer, and the environment variable
 * BANKSHOT_NETWORK goes before the settings file.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/services/reachability.h"
#include "platform/services/settings.h"
#include "storage_test_support.h"

namespace bs {
namespace {

using NR = NetworkReachability;

// An interface that counts: up, running, not loopback and holding an address. The tests below
// spoil one property at a time.
NetInterface Usable(const char* name) { return {name, true, true, false, true}; }

TEST(ReachabilityTest, InterfacesAreClassified) {
  struct Case {
    const char* name;
    std::vector<NetInterface> interfaces;
    NR expected;
  };
  const NetInterface lo{"lo", true, true, true, true};
  NetInterface down = Usable("eth0");
  down.up = false;
  NetInterface notRunning = Usable("wlan0");
  notRunning.running = false;
  NetInterface noAddress = Usable("eth1");
  noAddress.hasIpAddress = false;
  const Case cases[] = {
      {"nothing", {}, NR::NotReachable},
      {"loopback only", {lo}, NR::NotReachable},
      {"wired", {lo, Usable("eth0")}, NR::ViaLocalAreaNetwork},
      {"down, not running or without address", {lo, down, notRunning, noAddress}, NR::NotReachable},
      {"modem", {lo, Usable("wwan0")}, NR::ViaCarrierDataNetwork},
      {"other modem names", {Usable("rmnet_data0"), Usable("ppp0")}, NR::ViaCarrierDataNetwork},
      {"local wins over modem", {Usable("rmnet0"), Usable("wlan0")}, NR::ViaLocalAreaNetwork},
      {"unusable local leaves the modem", {notRunning, Usable("ppp0")}, NR::ViaCarrierDataNetwork},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyInterfaces(c.interfaces), c.expected) << c.name;
}

TEST(ReachabilityTest, ListsTheMachinesRealInterfaces) {
  // Every Linux machine, container or not, has its loopback interface.
  bool loopback = false;
  for (const NetInterface& i : ListInterfaces()) loopback |= i.loopback && i.up;
  EXPECT_TRUE(loopback);
}

TEST(ReachabilityTest, TheNetworkSettingForcesTheAnswer) {
  // Worked out on the spot, so the expected value fits whatever network the test machine has.
  const NR real = ClassifyInterfaces(ListInterfaces());
  struct Case {
    std::optional<std::string> setting;
    NR expected;
  };
  const Case cases[] = {
      {"none", NR::NotReachable},
      {"carrier", NR::ViaCarrierDataNetwork},
      {"local", NR::ViaLocalAreaNetwork},
      {"Local", NR::ViaLocalAreaNetwork},
      {"auto", real},
      {std::nullopt, real},
      {"satellite", real},  // unknown words ask the machine
  };
  // The variable would win over each setting in the table, so it is removed for the whole test.
  storage_test::ScopedEnv noEnv("BANKSHOT_NETWORK", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting.value_or("(absent)"));
    Settings settings;
    // The absent case must leave the key unset, which is not the same as setting it to an empty
    // word.
    if (c.setting) settings.Set("network", *c.setting);
    Reachability reachability(&settings);
    EXPECT_EQ(reachability.Check(), c.expected);
  }
  // A null settings pointer is accepted and means asking the machine.
  EXPECT_EQ(Reachability(nullptr).Check(), real);
}

TEST(ReachabilityTest, EnvironmentOverridesTheSettingsFile) {
  storage_test::TempDir dir;
  storage_test::WriteFile(dir.File("settings.json"), R"({"network": "none"})");
  std::string error;
  const Settings settings = Settings::Load(dir.File("settings.json"), &error);
  ASSERT_EQ(error, "");
  // The same object answers both checks below, which shows that the environment is read at each
  // Check and not once at construction.
  const Reachability reachability(&settings);
  {
    storage_test::ScopedEnv env("BANKSHOT_NETWORK", std::nullopt);
    EXPECT_EQ(reachability.Check(), NR::NotReachable);
  }
  // Declared after the block above has ended, so the two changes to the variable do not overlap.
  storage_test::ScopedEnv env("BANKSHOT_NETWORK", "carrier");
  EXPECT_EQ(reachability.Check(), NR::ViaCarrierDataNetwork);
}

}  // namespace
}  // namespace bs
