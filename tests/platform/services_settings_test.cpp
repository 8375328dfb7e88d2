/*
 * Checks where a setting's value comes from and how it is read as text, number or boolean. A value
 * set in code beats the environment, which beats the file, which beats the default the caller
 * passes. The environment is consulted at each read, so a Settings object already loaded still
 * follows it. Faults in a file are reported through the error string, and reads then fall back to
 * defaults.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/services/settings.h"
#include "storage_test_support.h"

namespace bs {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // Each call overwrites the fixture's one settings file before loading it.
  Settings LoadText(const std::string& text, std::string* error) {
    storage_test::WriteFile(path, text);
    return Settings::Load(path, error);
  }
  // Must stay above path, whose initializer asks dir for a file name.
  storage_test::TempDir dir;
  std::string path = dir.File("settings.json");
};

TEST_F(SettingsTest, MissingFileIsEmptyWithoutError) {
  // Starts non-empty so that the check below proves Load clears it.
  std::string error = "untouched";
  Settings s = Settings::Load(dir.File("nope.json"), &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(s.GetString("adUnitId", "def"), "def");
}

TEST_F(SettingsTest, BrokenFilesAreReportedByName) {
  struct Case {
    const char* name;
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"bad json", "{\n  \"adUnitId\": \"x\",\n  oops\n}", "line 3"},
      {"not an object", "[\"adUnitId\"]", "expected a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    Settings s = LoadText(c.text, &error);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_EQ(s.GetString("adUnitId", "def"), "def");
  }
}

TEST_F(SettingsTest, ANestedValueIsSkippedAndTheRestKept) {
  std::string error;
  Settings s = LoadText(R"({"ads": {"unit": "x"}, "keyword": "juegos"})", &error);
  // The error names the offending key, but the load still keeps the other keys.
  EXPECT_NE(error.find("'ads'"), std::string::npos) << error;
  EXPECT_EQ(s.GetString("ads", "def"), "def");
  EXPECT_EQ(s.GetString("keyword", "def"), "juegos");
}

TEST_F(SettingsTest, ValuesReadAsEachType) {
  std::string error;
  Settings s = LoadText(R"({"adUnitId": "ca-app-pub-1", "delay": 0.75, "count": 3,
                            "debug": true, "word": "Yes", "junk": "abc"})",
                        &error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(s.GetString("adUnitId", ""), "ca-app-pub-1");
  // Numbers and booleans can also be read as text: 3 gives "3" and true gives "true".
  EXPECT_EQ(s.GetString("count", ""), "3");
  EXPECT_EQ(s.GetString("debug", ""), "true");
  EXPECT_EQ(s.GetString("missing", "def"), "def");
  EXPECT_EQ(s.GetNumber("delay", -1), 0.75);
  EXPECT_EQ(s.GetNumber("count", -1), 3);
  EXPECT_EQ(s.GetNumber("adUnitId", -1), -1);  // not a number: the default
  EXPECT_EQ(s.GetNumber("missing", -1), -1);
  EXPECT_TRUE(s.GetBool("debug", false));
  EXPECT_TRUE(s.GetBool("word", false));
  EXPECT_TRUE(s.GetBool("junk", true));  // not a boolean: the default
  EXPECT_FALSE(s.GetBool("junk", false));
}

TEST(SettingsEnvName, UpperCasesAndReplacesOtherCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"adUnitId", "BANKSHOT_ADUNITID"},           {"network", "BANKSHOT_NETWORK"},
      {"network.force", "BANKSHOT_NETWORK_FORCE"}, {"test-device id2", "BANKSHOT_TEST_DEVICE_ID2"},
      {"\xc3\xa9t\xc3\xa9", "BANKSHOT___T__"},  // non-ASCII letters are not alphanumerics here
  };
  // The last case has two bytes per accented letter, and each byte becomes an underscore. After
  // the prefix BANKSHOT_ that gives two, then T, then two more.
  for (auto [key, env] : cases) EXPECT_EQ(Settings::EnvName(key), env) << key;
}

TEST_F(SettingsTest, EnvironmentOverridesTheFileAndCodeOverridesBoth) {
  struct Case {
    const char* name;
    const char* key;
    std::optional<std::string> env;  // value of Settings::EnvName(key)
    std::optional<std::string> set;  // Settings::Set in code
    std::string expected;
  };
  const Case cases[] = {
      {"file only", "adUnitId", std::nullopt, std::nullopt, "file-unit"},
      {"env beats file", "adUnitId", "env-unit", std::nullopt, "env-unit"},
      {"dotted key", "network.force", "local", std::nullopt, "local"},
      {"env for a key the file lacks", "consentTestDevice", "device-7", std::nullopt, "device-7"},
      {"empty env is unset", "adUnitId", "", std::nullopt, "file-unit"},
      {"code beats env", "adUnitId", "env-unit", "flag-unit", "flag-unit"},
      {"neither", "keyword", std::nullopt, std::nullopt, "def"},
  };
  std::string error;
  const std::string text = R"({"adUnitId": "file-unit", "network.force": "none"})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The variable lasts for one pass of the loop, so no case sees the one before it.
    storage_test::ScopedEnv env(Settings::EnvName(c.key), c.env);
    Settings s = LoadText(text, &error);
    // Set comes after the load, as the top layer: with file-unit in the file and env-unit in the
    // environment, flag-unit is read.
    if (c.set) s.Set(c.key, *c.set);
    EXPECT_EQ(s.GetString(c.key, "def"), c.expected);
  }
}

TEST_F(SettingsTest, OverridesAreReadAsTheAskedType) {
  std::string error;
  Settings s = LoadText(R"({"delay": 2, "debug": false})", &error);
  {
    storage_test::ScopedEnv env("BANKSHOT_DELAY", "0.25");
    EXPECT_EQ(s.GetNumber("delay", -1), 0.25);
  }
  {
    storage_test::ScopedEnv env("BANKSHOT_DELAY", "soon");
    // An override that is not a number yields the caller's default of -1; the file's 2 is not
    // tried.
    EXPECT_EQ(s.GetNumber("delay", -1), -1);
  }
  {
    storage_test::ScopedEnv env("BANKSHOT_DEBUG", "on");
    EXPECT_TRUE(s.GetBool("debug", false));
  }
  // No reload happens here: s is still the object loaded at the top.
  EXPECT_EQ(s.GetNumber("delay", -1), 2);  // back to the file once the variable is gone
  EXPECT_FALSE(s.GetBool("debug", true));
}

}  // namespace
}  // namespace bs
