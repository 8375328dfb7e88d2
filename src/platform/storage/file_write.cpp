/*
 * Writes whole texts to files or standard output, returning false with a line in *error on
 * failure. WriteOutputFile chooses between the two file writers: an existing target that is not a
 * regular file goes to WriteWholeFile, and the rest to ReplaceFileAtomically. Both send their
 * bytes through WriteAll, which leaves the cause in errno, so it must be read before another call
 * can change it.
 */
#include "platform/storage/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace bs {
namespace {

bool WriteAll(int fd, const char* p, std::size_t left) {
  // One write may take only part: if 4096 of 10000 bytes go out, p moves on by 4096 and the next
  // round offers the remaining 5904.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A zero return sets no errno, so EIO gives the callers a cause to report.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string TempPrefix(const std::string& path) { return path + ".tmp-"; }

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& text, int mode,
                           std::string* error, std::string* reason, bool makeFolder) {
  auto fail = [&](const std::string& what, const std::string& why) {
    if (error) *error = what + ": " + why;
    if (reason) *reason = why;
    return false;
  };
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "prefs.json" has no parent path, and an empty one could be neither created
  // nor opened for the sync below.
  if (folder.empty()) folder = ".";
  if (makeFolder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("cannot create folder " + folder.string(), ec.message());
  }

  std::string temp = TempPrefix(path) + "XXXXXX";
  // Fills in the six X's in place, so temp then holds the real name for the rename or unlink.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("cannot create a temporary file beside " + path, std::strerror(errno));
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // mkstemp makes the file private; saved data keeps the mode its writer asks for.
  ::fchmod(fd, static_cast<mode_t>(mode));
  std::string what, why;
  if (!WriteAll(fd, text.data(), text.size())) {
    what = "cannot write " + temp;
  } else if (::fsync(fd) != 0) {
    what = "cannot sync " + temp;
  }
  // Taken before close, which may overwrite errno.
  if (!what.empty()) why = std::strerror(errno);
  if (::close(fd) != 0 && what.empty()) what = "cannot close " + temp, why = std::strerror(errno);
  // Reached only with the data synced and closed, so path never names a partly written file.
  if (what.empty() && std::rename(temp.c_str(), path.c_str()) != 0)
    what = "cannot rename " + temp + " to " + path, why = std::strerror(errno);
  if (!what.empty()) {
    ::unlink(temp.c_str());
    return fail(what, why);
  }
  // Make the rename itself lasting. Some file systems refuse to sync a folder;
  // the file is already whole either way, so that is not an error.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

void RemoveStaleTemporaries(const std::string& path) {
  const std::filesystem::path p(path);
  // Must match TempPrefix: for "prefs.json" the prefix is 15 characters, so only 21-character
  // names qualify.
  const std::string prefix = p.filename().string() + ".tmp-";
  std::error_code ec;
  const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : ".";
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // mkstemp's six characters, nothing more: never a file someone else named.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      // Kept apart from ec, which would end the loop at the first file that cannot be removed.
      std::error_code removeError;
      std::filesystem::remove(it->path(), removeError);
    }
  }
}

bool WriteWholeFile(const std::string& path, const std::string& data, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = path + ": cannot create: " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, data.data(), data.size());
  // Saved before fstat and close can change it; it means something only when ok is false.
  int saved = errno;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (::close(fd) != 0 && ok) ok = false, saved = errno;
  if (!ok) {
    if (error) *error = path + ": cannot write: " + std::strerror(saved);
    // Half a file would pass for the whole; a device or a pipe is left alone.
    if (regular) ::unlink(path.c_str());
  }
  return ok;
}

bool WriteOutputFile(const std::string& path, const std::string& text, std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return WriteWholeFile(path, text, error);
  // A link is followed, as a plain write would: the rename replaces the file it names.
  std::string target = path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  std::string reason;
  // Only the bare reason is wanted, since the full error may name the temporary; a missing folder
  // is a failure here.
  if (ReplaceFileAtomically(target, text, 0644, nullptr, &reason, false)) return true;
  if (error) *error = path + ": cannot write: " + reason;
  return false;
}

bool WriteStandardOutput(const std::string& text, std::string* error) {
  // Text already buffered in cout must go out ahead of this.
  std::cout.flush();
  // Cleared so that an older error is not reported as the cause.
  errno = 0;
  const bool ok =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (!ok && error)
    *error = std::string("cannot write to standard output: ") +
             (errno ? std::strerror(errno) : "write failed");
  return ok;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace bs
