#include "platform/storage/store_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/services/json_text.h"
#include "platform/services/log.h"
#include "platform/storage/file_write.h"

namespace bs {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

StoreFile::StoreFile(std::string path, Log* log, std::string what, SaveProblem readOnlyBecause)
    : path_(std::move(path)), log_(log), what_(std::move(what)) {
  if (!readOnlyBecause.empty()) StopSaving(std::move(readOnlyBecause));
}

void StoreFile::Load(const Decode& decode) {
  std::string text, problem;
  bool missing = false;
  if (!ReadTextFile(path_, &text, &missing, &problem)) {
    if (missing) return;
    // Not read is not corrupt: the file may be fine once the reason passes.
    const std::string line = what_ + ": " + path_ + ": " + problem +
                             "; left as it is, playing from defaults without saving";
    if (log_) log_->Error(line);
    if (!stopped_) StopSaving({FileNameOf(path_) + " could not be read", line});
    return;
  }
  if (!decode(text, &problem)) SetAside(problem);
}

void StoreFile::SetAside(const std::string& problem) {
  if (stopped_) {
    // Not ours to move: whoever may write the folder deals with it.
    if (log_) log_->Error(what_ + ": " + path_ + ": " + problem + "; using defaults");
    return;
  }
  std::string aside = path_ + ".corrupt";
  for (int n = 1; Exists(aside) && n < 10000; ++n) {
    aside = path_ + ".corrupt-" + std::to_string(n);
  }
  std::string line = what_ + ": " + path_ + ": " + problem;
  std::string told = FileNameOf(path_) + " was damaged";
  if (std::rename(path_.c_str(), aside.c_str()) == 0) {
    line += "; moved aside to " + aside + ", using defaults";
    told += " and is kept as " + FileNameOf(aside);
  } else {
    line += "; could not move it aside (" + std::string(std::strerror(errno)) + "), using defaults";
  }
  if (log_) log_->Error(line);
  loadProblem_ = {told, line};
}

void StoreFile::WriteNow(const Encode& encode) {
  if (stopped_) return;
  ++writes_;
  written_ = true;
  lastWrite_ = now_;
  std::string error, reason;
  if (ReplaceFileAtomically(path_, encode(), 0644, &error, &reason)) {
    dirty_ = false;
    failing_ = false;
    problem_ = {};
    return;
  }
  // Stay dirty so the next interval retries; say so once, not every half second.
  const std::string line = what_ + ": cannot save " + path_ + ": " + error;
  if (!failing_ && log_) log_->Error(line);
  failing_ = true;
  problem_ = {reason, line};
}

void StoreFile::StopSaving(SaveProblem problem) {
  stopped_ = true;
  problem_ = std::move(problem);
}

void StoreFile::Tick(double now, const Encode& encode) {
  now_ = now;
  if (!dirty_) return;
  // A clock that went backwards (a new run of the host) counts as time passed.
  if (!written_ || now - lastWrite_ >= kWriteInterval || now < lastWrite_) WriteNow(encode);
}

void StoreFile::Flush(const Encode& encode) {
  if (dirty_) WriteNow(encode);
}

}  // namespace bs
