#include "platform/storage/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace bs {

std::string DataFolderLock::LockFilePath(const std::string& dir) {
  if (!dir.empty() && dir.back() == '/') return dir + "bankshot.lock";
  return dir + "/bankshot.lock";
}

DataFolderLock::DataFolderLock(const std::string& dir) {
#ifdef __EMSCRIPTEN__
  // In the browser the folder lives in the page's own memory file system, synced to
  // IndexedDB; flock there locks nothing another tab could see, so there is nothing to take.
  (void)dir;
  state_ = State::Held;
#else
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string path = LockFilePath(dir);
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) {
    problem_ = "cannot lock the data folder: " + path + ": " + std::strerror(errno);
    return;
  }
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    const bool inUse = errno == EWOULDBLOCK;
    problem_ = inUse ? "the data folder " + dir + " is in use by another copy of the game"
                     : "cannot lock the data folder: " + path + ": " + std::strerror(errno);
    state_ = inUse ? State::InUse : State::Unlockable;
    ::close(fd_);
    fd_ = -1;
    return;
  }
  state_ = State::Held;
#endif
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace bs
