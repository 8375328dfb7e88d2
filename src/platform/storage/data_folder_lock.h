#pragma once

#include <string>

namespace bs {

// An advisory lock on a data folder (the file bankshot.lock inside it), held for as long as
// the object lives, so two copies of the game never write one player's data at once. The
// lock goes with the process, however it ends; the file itself stays.
class DataFolderLock {
 public:
  enum class State {
    Held,       // ours: this process may write the folder
    InUse,      // another process holds it
    Unlockable  // no lock could be made here (say, the folder cannot be created)
  };

  explicit DataFolderLock(const std::string& dir);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  State state() const { return state_; }
  // Why it is not Held, as a line naming the folder.
  const std::string& problem() const { return problem_; }

  static std::string LockFilePath(const std::string& dir);

 private:
  State state_ = State::Unlockable;
  std::string problem_;
  int fd_ = -1;
};

}  // namespace bs
