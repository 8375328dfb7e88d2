#include "platform/storage/file_pref_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/services/json_text.h"
#include "platform/services/log.h"

namespace bs {
namespace {

using Json = nlohmann::json;

// A float is written as the shortest decimal that reads back (as a double,
// then narrowed, which is how the reader takes it) to the very same bits.
Json FloatToJson(float f) {
  if (!std::isfinite(f)) {
    // JSON has no NaN or infinity; keep the bits instead.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(bits));
    return text;
  }
  for (int digits = 1; digits <= 9; ++digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(f));
    const double d = std::strtod(text, nullptr);
    if (static_cast<float>(d) == f && std::signbit(d) == std::signbit(f)) return d;
  }
  return static_cast<double>(f);  // exact, just longer
}

bool FloatFromJson(const Json& v, float* out) {
  if (v.is_number()) {
    const double d = v.get<double>();
    // Anything that rounds to a finite float; the shortest text of the largest
    // float is itself a little above it.
    if (!(std::fabs(d) < 0x1.ffffffp127)) return false;
    *out = static_cast<float>(d);
    return true;
  }
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() != 10 || s.compare(0, 2, "0x") != 0) return false;
    char* end = nullptr;
    const unsigned long bits = std::strtoul(s.c_str() + 2, &end, 16);
    if (end != s.c_str() + s.size()) return false;
    const uint32_t b = static_cast<uint32_t>(bits);
    std::memcpy(out, &b, sizeof *out);
    return true;
  }
  return false;
}

bool IntFromJson(const Json& v, int* out) {
  if (!v.is_number_integer()) return false;
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    *out = static_cast<int>(u);
    return true;
  }
  const int64_t i = v.get<int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
  *out = static_cast<int>(i);
  return true;
}

// Reads the document into the table; on failure says what was wrong.
bool Decode(const Json& root, PrefTable* table, std::string* problem) {
  if (!root.is_object()) {
    *problem = "expected an object with \"ints\" and \"floats\"";
    return false;
  }
  PrefTable result;
  for (const char* section : {"ints", "floats"}) {
    auto it = root.find(section);
    if (it == root.end()) continue;
    if (!it->is_object()) {
      *problem = std::string("\"") + section + "\" is not an object";
      return false;
    }
    const bool floats = section[0] == 'f';
    for (const auto& [key, value] : it->items()) {
      // The ints are already in, so a float key found there is in both.
      if (floats && result.Entries().count(key)) {
        *problem = "key \"" + key + "\" is both an int and a float";
        return false;
      }
      if (floats) {
        float f;
        if (!FloatFromJson(value, &f)) {
          *problem = "floats." + key + " is not a 32-bit float: " + value.dump();
          return false;
        }
        result.SetFloat(key, f);
      } else {
        int i;
        if (!IntFromJson(value, &i)) {
          *problem = "ints." + key + " is not a 32-bit integer: " + value.dump();
          return false;
        }
        result.SetInt(key, i);
      }
    }
  }
  *table = std::move(result);
  return true;
}

std::string Encode(const PrefTable& table) {
  Json ints = Json::object();
  Json floats = Json::object();
  for (const auto& [key, value] : table.Entries()) {
    if (value.isFloat) {
      floats[key] = FloatToJson(value.f);
    } else {
      ints[key] = value.i;
    }
  }
  Json root = {{"ints", std::move(ints)}, {"floats", std::move(floats)}};
  // Keys come from game code; replace rather than throw on a stray invalid byte.
  return root.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces `path` with `text` so that a crash at any moment leaves either the
// old file or the new one, never a mix.
bool ReplaceFile(const std::string& path, const std::string& text, std::string* error) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot create folder " + folder.string() + ": " + ec.message();
    return false;
  }
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = Errno("cannot create " + temp);
    return false;
  }
  bool ok = WriteAll(fd, text);
  if (!ok) *error = Errno("write");
  if (ok && ::fsync(fd) != 0) {
    *error = Errno("fsync");
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    *error = Errno("close");
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = Errno("rename");
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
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

}  // namespace

FilePrefStore::FilePrefStore(std::string path, Log* log) : path_(std::move(path)), log_(log) {
  Load();
}

FilePrefStore::~FilePrefStore() {
  if (dirty_) WriteNow();
}

void FilePrefStore::Load() {
  std::string text, problem;
  bool missing = false;
  if (!ReadTextFile(path_, &text, &missing, &problem)) {
    if (!missing) SetAside(problem);
    return;
  }
  Json root;
  if (!ParseJsonText(text, &root, &problem) || !Decode(root, &table_, &problem)) {
    SetAside(problem);
  }
}

void FilePrefStore::SetAside(const std::string& problem) {
  std::string aside = path_ + ".corrupt";
  for (int n = 1; Exists(aside) && n < 10000; ++n) {
    aside = path_ + ".corrupt-" + std::to_string(n);
  }
  std::string line = "prefs: " + path_ + ": " + problem;
  if (std::rename(path_.c_str(), aside.c_str()) == 0) {
    line += "; moved aside to " + aside + ", using defaults";
  } else {
    line += "; could not move it aside (" + std::string(std::strerror(errno)) + "), using defaults";
  }
  if (log_) log_->Error(line);
}

void FilePrefStore::WriteNow() {
  ++writes_;
  written_ = true;
  lastWrite_ = now_;
  std::string error;
  if (ReplaceFile(path_, Encode(table_), &error)) {
    dirty_ = false;
    failing_ = false;
    return;
  }
  // Stay dirty so the next interval retries; say so once, not every half second.
  if (!failing_ && log_) log_->Error("prefs: cannot write " + path_ + ": " + error);
  failing_ = true;
}

int FilePrefStore::GetInt(const std::string& key, int def) const { return table_.GetInt(key, def); }

void FilePrefStore::SetInt(const std::string& key, int value) {
  if (table_.SetInt(key, value)) dirty_ = true;
}

float FilePrefStore::GetFloat(const std::string& key, float def) const {
  return table_.GetFloat(key, def);
}

void FilePrefStore::SetFloat(const std::string& key, float value) {
  if (table_.SetFloat(key, value)) dirty_ = true;
}

void FilePrefStore::DeleteAll() {
  if (table_.Clear()) dirty_ = true;
}

void FilePrefStore::Tick(double now) {
  now_ = now;
  if (!dirty_) return;
  // A clock that went backwards (a new run of the host) counts as time passed.
  if (!written_ || now - lastWrite_ >= kWriteInterval || now < lastWrite_) WriteNow();
}

void FilePrefStore::Flush() {
  if (dirty_) WriteNow();
}

std::map<std::string, PrefValue> FilePrefStore::Entries() const { return table_.Entries(); }

}  // namespace bs
