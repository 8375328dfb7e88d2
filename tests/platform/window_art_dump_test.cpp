// `bankshot art-dump`: the art and sounds as files, or a clear refusal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include "support/scratch.h"

namespace {

int ArtDump(const std::string& args) {
  const int status = std::system(
      (std::string(BANKSHOT_BINARY) + " art-dump " + args + " >/dev/null 2>&1").c_str());
  // std::system returns a wait status, not the exit code, so it has to be unpacked; -1 means the
  // shell did not exit normally.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ArtDumpCommand, WritesTheAtlasGlyphsAndSoundsIntoANewFolder) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(bs::test::Scratch()) / "bankshot-art-dump" / "nested";
  // Removes both levels, so the command has to create the parent as well.
  fs::remove_all(dir.parent_path());
  ASSERT_EQ(ArtDump(dir.string()), 0);
  for (const char* f : {"atlas.png", "font.png", "shot.wav", "music.wav"})
    EXPECT_GT(fs::file_size(dir / f), 1000u) << f;
  // Exit code 2 marks a missing argument, 1 a folder that cannot be made.
  EXPECT_EQ(ArtDump(""), 2);
  EXPECT_EQ(ArtDump("/proc/no-such-folder"), 1);
}

}  // namespace
