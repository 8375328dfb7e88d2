/*
 * Gives storage tests a scratch folder, whole-file reading and writing, an inode lookup and a
 * scoped environment change. The file helpers raise no error of their own: a missing file reads as
 * empty text and a failed write goes unreported, so a test must check contents to notice.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include "support/scratch.h"

namespace bs::storage_test {

// A fresh folder per test, removed afterwards; tests may run in parallel.
class TempDir {
 public:
  TempDir() {
    if (!dir_.ok()) ADD_FAILURE() << "could not make a temporary folder";
  }
  bool ok() const { return dir_.ok(); }
  const std::string& Path() const { return dir_.path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }

 private:
  test::ScratchDir dir_{"bankshot-storage"};
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Returns 0 when stat fails, so two missing paths compare equal; check existence before comparing
// inodes.
inline ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // Read before Apply overwrites it. An unset variable leaves old_ empty, and the destructor
    // then unsets it again, while one set to "" is restored as "".
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    Apply(value);
  }
  ~ScopedEnv() { Apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace bs::storage_test
