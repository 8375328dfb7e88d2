// The game in a real window (Xvfb when there is no display): screenshots of the screens a
// player sees must show something, and something different on each.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "platform/core/scene.h"
#include "platform/data/content.h"
#include "window_test_support.h"
#include "support/run_command.h"
#include "support/scratch.h"

namespace bs::windowtest {
namespace {

// Four bytes per pixel, rows one after another. It has no pixels when the file could not be read.
struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

Image ReadPng(const std::string& path) {
  Image img;
  int n = 0;
  // The 4 asks for RGBA whatever channels the file has, which the index arithmetic in the helpers
  // below relies on.
  if (uint8_t* p = stbi_load(path.c_str(), &img.w, &img.h, &n, 4)) {
    img.rgba.assign(p, p + size_t(img.w) * img.h * 4);
    stbi_image_free(p);
  }
  return img;
}

using test::Slurp;

using PlayRun = test::CommandRun;

// The command goes through a shell, so env must be written as NAME=value and stand before the
// program. The tag names the output files, and runs sharing a tag share them.
PlayRun Play(const std::string& args, const std::string& tag, const std::string& env = "") {
  return test::RunCommand(env + " ALSOFT_DRIVERS=null " + BANKSHOT_BINARY + " play " + args,
                          test::Scratch() + "/bankshot-window-" + tag);
}

std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string p = test::Scratch() + "/" + name;
  // The temporary stream closes at the end of this statement, so the text is in the file before a
  // game is started on it.
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// Distinct colours, in steps of 8 per channel: a blank or single-colour frame has one or two.
size_t Colours(const Image& img) {
  // Packs the top five bits of each channel into one key and ignores alpha: (255, 16, 0) becomes
  // 31 << 10 | 2 << 5 | 0 = 31808.
  std::set<uint32_t> seen;
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
    seen.insert((img.rgba[i] >> 3) << 10 | (img.rgba[i + 1] >> 3) << 5 | img.rgba[i + 2] >> 3);
  return seen.size();
}

// Share of pixels whose red, green and blue differences add up to more than 24: a change of (8, 8,
// 8) is let pass, (10, 10, 10) counts. Images of unequal size count as wholly different. Both need
// pixels, as the result is divided by their number.
double DifferingFraction(const Image& a, const Image& b) {
  if (a.rgba.size() != b.rgba.size()) return 1.0;
  size_t differ = 0;
  for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
    if (std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
            std::abs(a.rgba[i + 2] - b.rgba[i + 2]) >
        24)
      ++differ;
  return double(differ) / (a.rgba.size() / 4);
}

class WindowScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = NoDisplayReason();
    if (!why.empty()) GTEST_SKIP() << "no window can be opened: " << why;
    std::string error;
    ASSERT_TRUE(LoadSceneList(BANKSHOT_CONTENT_DIR, &scenes, &error)) << error;
  }
  // Accepts a scene name or, if the text is all digits, an index. The digit check matters because
  // atoi turns a word into 0, which would pass an unknown name off as scene 0.
  bool Has(const std::string& scene) const {
    return scenes.ByName(scene) || (scene.find_first_not_of("0123456789") == std::string::npos &&
                                    scenes.ByIndex(std::atoi(scene.c_str())));
  }
  SceneList scenes;
};

TEST_F(WindowScreenshotTest, EveryScreenDrawsAndNoTwoLookAlike) {
  const std::string dataDir = test::Scratch() + "/bankshot-window-data";
  // Clears what an earlier run left and makes the folder, which must exist before the stream below
  // can create prefs.json in it.
  std::system(("rm -rf " + dataDir + " && mkdir -p " + dataDir).c_str());
  // Medals on the first levels, so the level-select screen shows gold and locks.
  std::ofstream(dataDir + "/prefs.json")
      << R"({"ints": {"level1": 3, "level2": 2, "level3": 1}, "floats": {}})";

  // One run of the game: the scene to start, the seconds until the picture, and the script, saved
  // data and environment it needs.
  struct Shot {
    const char* name;
    const char* scene;
    double after;
    const char* input;  // "" = none
    bool useData;
    const char* env = "";
  };
  // Scenes not in the scene list yet are named in the output.
  const Shot shots[] = {
      {"main-menu", "MainMenu", 1.5, "", false},
      {"level-select", "MainMenu", 1.5,
       R"({"events": [{"t": 0.5, "type": "click", "path": "Canvas/Home/Levels"}]})", true},
      {"level-aiming", "TestBank", 1.0,
       R"({"events": [{"t": 0.3, "type": "down", "world": [-2, 1]},
                      {"t": 0.6, "type": "move", "world": [-0.6, 4.2225]}]})",
       false},
      // The bullet flies on to its bounce limit before the level is won and the score counts.
      {"level-complete", "TestDirect", 9.0,
       R"({"events": [{"t": 0.3, "type": "down", "world": [6, -3]}, {"t": 0.8, "type": "up"}]})",
       false},
      // Six shots into the cover wall: no ammunition left and the enemy standing. No advert
      // comes, so the menu is what shows.
      {"level-failed", "TestBank", 10.0,
       R"({"events": [{"t": 0.3, "type": "tap", "world": [0, -3]},
                      {"t": 0.9, "type": "tap", "world": [0, -3]},
                      {"t": 1.5, "type": "tap", "world": [0, -3]},
                      {"t": 2.1, "type": "tap", "world": [0, -3]},
                      {"t": 2.7, "type": "tap", "world": [0, -3]},
                      {"t": 3.3, "type": "tap", "world": [0, -3]}]})",
       false, "BANKSHOT_ADVERTS_NOFILL=true"},
  };
  std::map<std::string, Image> images;
  std::vector<std::string> missing;
  for (const Shot& s : shots) {
    // A scene the content lacks is reported and not failed, but the check after the loop still
    // wants at least three pictures.
    if (!Has(s.scene)) {
      missing.push_back(std::string(s.name) + " (scene " + s.scene + ")");
      continue;
    }
    const std::string png = test::Scratch() + "/bankshot-" + s.name + ".png";
    // to_string writes 1.5 as 1.500000, a plain decimal, the only form --after takes. The fixed
    // seed keeps the pictures the same from run to run.
    std::string args = std::string("--scene ") + s.scene + " --screenshot " + png + " --after " +
                       std::to_string(s.after) + " --seed 3";
    if (*s.input) args += " --input " + WriteTemp(std::string(s.name) + ".json", s.input);
    if (s.useData) args += " --data-dir " + dataDir;
    const PlayRun r = Play(args, s.name, s.env);
    ASSERT_EQ(r.code, 0) << s.name << ": " << r.err;
    const Image img = ReadPng(png);
    // No --size is passed, so this also pins the default window size.
    ASSERT_EQ(img.w, 1280) << s.name;
    ASSERT_EQ(img.h, 720) << s.name;
    EXPECT_GT(Colours(img), 40u) << s.name << " looks blank";
    // Compares with the shots already taken, so each pair is checked once. At 1280 x 720 the limit
    // is 0.002 * 921600, so at least 1844 pixels must differ.
    for (const auto& [other, seen] : images)
      EXPECT_GT(DifferingFraction(img, seen), 0.002) << s.name << " looks like " << other;
    images[s.name] = img;
  }
  for (const std::string& m : missing) std::printf("not in the scene list yet: %s\n", m.c_str());
  EXPECT_GE(images.size(), 3u);
}

// The press, the release at 0.5 and the picture at 0.7 all run on game time, so two separate
// processes must reach the same frame.
TEST_F(WindowScreenshotTest, SameScriptSameSeedSamePicture) {
  const std::string input =
      WriteTemp("again.json", R"({"events": [{"t": 0.2, "type": "down", "world": [6, -3]},
                                   {"t": 0.5, "type": "up"}]})");
  Image pics[2];
  for (int i = 0; i < 2; ++i) {
    // Each run needs its own file, or the second picture would overwrite the first.
    const std::string png = test::Scratch() + "/bankshot-again" + std::to_string(i) + ".png";
    const PlayRun r = Play("--scene TestDirect --screenshot " + png +
                               " --after 0.7 --seed 5 --size 640x360 --input " + input,
                           "again");
    ASSERT_EQ(r.code, 0) << r.err;
    pics[i] = ReadPng(png);
  }
  ASSERT_EQ(pics[0].w, 640);
  // Zero means no pixel is beyond the tolerance of DifferingFraction, which is slightly looser
  // than equal bytes.
  EXPECT_EQ(DifferingFraction(pics[0], pics[1]), 0.0);
}

// Exit code 2 is for arguments the parser turns down, 1 for a run that was accepted and then
// failed. The message must name the scene, file or option at fault.
TEST_F(WindowScreenshotTest, BadRunsSayWhatIsWrong) {
  struct Case {
    std::string args;
    int code;
    std::string says;
  };
  const Case cases[] = {
      {"--scene NoSuchScene --screenshot x.png --after 0", 1, "NoSuchScene"},
      {"--scene TestBank --screenshot x.png --after 0 --input /nonexistent/in.json", 1,
       "/nonexistent/in.json"},
      {"--screenshot x.png", 2, "--after"},
      {"--scene TestBank --screenshot /nonexistent/x.png --after 0", 1, "/nonexistent/x.png"},
  };
  for (const Case& c : cases) {
    const PlayRun r = Play(c.args, "bad");
    EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
}

// The window loads the sprites and glyphs made at build time; without them, or with them
// damaged, it says which file and why, makes them itself, and shows the very same picture.
TEST_F(WindowScreenshotTest, BakedArtMissingOrDamagedIsSaidAndMadeAgain) {
  const std::string baked = BANKSHOT_BAKED_DIR;
  auto shoot = [&](const std::string& dir, const std::string& tag, PlayRun* run) {
    const std::string png = test::Scratch() + "/bankshot-baked-" + tag + ".png";
    *run = Play("--scene MainMenu --screenshot " + png + " --after 0.5 --size 640x360", tag,
                dir.empty() ? "" : "BANKSHOT_BAKED_DIR=" + dir);
    return ReadPng(png);
  };
  PlayRun good;
  const Image want = shoot("", "good", &good);
  ASSERT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(good.err.find("instead"), std::string::npos) << good.err;
  ASSERT_GT(Colours(want), 40u);

  struct Case {
    const char* tag;
    const char* damage;  // a shell command run in a copy of the baked folder
    const char* file;
    const char* says;
  };
  const Case cases[] = {
      {"gone", "rm -f atlas.pixels atlas.json font.bin", "atlas.pixels", "cannot read it"},
      {"flipped", "printf XXXXXXXX | dd of=atlas.pixels bs=1 seek=2000000 conv=notrunc",
       "atlas.pixels", "damaged"},
      {"cut", "truncate -s 1000000 atlas.pixels", "atlas.pixels", "neither the image's pixels"},
      {"regions", "echo '{\"width\": 1024' > atlas.json", "atlas.json", "painting the sprites"},
      {"glyphs", "truncate -s 3000 font.bin", "font.bin", "baking the glyphs"},
  };
  for (const Case& c : cases) {
    const std::string dir = test::Scratch() + "/baked-" + c.tag;
    ASSERT_EQ(std::system(("rm -rf " + dir + " && cp -r " + baked + " " + dir + " && cd " + dir +
                           " && { " + c.damage + "; } 2>/dev/null")
                              .c_str()),
              0)
        << c.tag;
    PlayRun r;
    const Image got = shoot(dir, c.tag, &r);
    ASSERT_EQ(r.code, 0) << c.tag << ": " << r.err;
    EXPECT_NE(r.err.find(dir + "/" + c.file), std::string::npos) << c.tag << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.tag << ": " << r.err;
    EXPECT_EQ(DifferingFraction(got, want), 0.0) << c.tag;
    EXPECT_TRUE(got.rgba == want.rgba) << c.tag;
  }
}

// The start-up benchmark's way out: the first frame is said when it is up, and the game quits
// by itself as the close button quits it.
TEST_F(WindowScreenshotTest, QuitAfterSaysTheFirstFrameAndQuits) {
  const std::string dataDir = test::Scratch() + "/bankshot-window-quit";
  std::system(("rm -rf " + dataDir).c_str());
  const PlayRun r =
      Play("--scene MainMenu --size 320x180 --quit-after 0.5 --data-dir " + dataDir, "quit");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("first frame shown"), std::string::npos) << r.out;
  // Quitting writes the saved game, as the close button's quit does.
  EXPECT_NE(Slurp(dataDir + "/prefs.json").find("\"ints\""), std::string::npos);
}

}  // namespace
}  // namespace bs::windowtest
