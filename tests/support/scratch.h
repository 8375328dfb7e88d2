#pragma once
// Temporary files of the running test's own. ctest runs tests side by side and two checkouts
// may share one machine's temp folder, so no test writes to a fixed name there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace bs::test {

// A fresh folder (mkdtemp), removed with everything in it when this goes away.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix = "bankshot") {
    std::string base = ::testing::TempDir();
    if (base.empty() || base.back() != '/') base += '/';
    std::string pattern = base + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool ok() const { return !path_.empty(); }
  // Empty when the folder could not be made: set-ups ASSERT on ok().
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The running test's own folder, made at first use and removed when the test program ends.
// A failure to make it fails the test, and the path then names no folder, so writes fail too.
inline std::string Scratch() {
  static std::map<const ::testing::TestInfo*, std::unique_ptr<ScratchDir>> dirs;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  auto& dir = dirs[test];
  if (!dir) {
    std::string prefix = "bankshot";
    if (test)
      for (char c : "-" + std::string(test->name())) prefix += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    dir = std::make_unique<ScratchDir>(prefix);
    if (!dir->ok()) ADD_FAILURE() << "could not make a temporary folder in " << ::testing::TempDir();
  }
  return dir->ok() ? dir->path() : "/nonexistent-bankshot-scratch";
}

}  // namespace bs::test
