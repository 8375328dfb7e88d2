#include "platform/storage/file_pref_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/services/json_text.h"
#include "platform/services/log.h"
#include "platform/services/text.h"
#include "platform/storage/file_write.h"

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
        *problem = "key \"" + Excerpt(key) + "\" is both an int and a float";
        return false;
      }
      if (floats) {
        float f;
        if (!FloatFromJson(value, &f)) {
          *problem = "floats." + Excerpt(key) + " is not a 32-bit float: " + JsonExcerpt(value);
          return false;
        }
        result.SetFloat(key, f);
      } else {
        int i;
        if (!IntFromJson(value, &i)) {
          *problem = "ints." + Excerpt(key) + " is not a 32-bit integer: " + JsonExcerpt(value);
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

}  // namespace

FilePrefStore::FilePrefStore(std::string path, Log* log, SaveProblem readOnlyBecause)
    : path_(std::move(path)), log_(log) {
  if (!readOnlyBecause.empty()) StopSaving(std::move(readOnlyBecause));
  Load();
}

FilePrefStore::~FilePrefStore() {
  if (dirty_) WriteNow();
}

void FilePrefStore::Load() {
  std::string text, problem;
  bool missing = false;
  if (!ReadTextFile(path_, &text, &missing, &problem)) {
    if (missing) return;
    // Not read is not corrupt: the file may be fine once the reason passes.
    const std::string line = "prefs: " + path_ + ": " + problem +
                             "; left as it is, playing from defaults without saving";
    if (log_) log_->Error(line);
    if (!stopped_) StopSaving({FileNameOf(path_) + " could not be read", line});
    return;
  }
  Json root;
  if (!ParseJsonText(text, &root, &problem) || !Decode(root, &table_, &problem)) {
    SetAside(problem);
  }
}

void FilePrefStore::SetAside(const std::string& problem) {
  if (stopped_) {
    // Not ours to move: whoever may write the folder deals with it.
    if (log_) log_->Error("prefs: " + path_ + ": " + problem + "; using defaults");
    return;
  }
  std::string aside = path_ + ".corrupt";
  for (int n = 1; Exists(aside) && n < 10000; ++n) {
    aside = path_ + ".corrupt-" + std::to_string(n);
  }
  std::string line = "prefs: " + path_ + ": " + problem;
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

void FilePrefStore::WriteNow() {
  if (stopped_) return;
  ++writes_;
  written_ = true;
  lastWrite_ = now_;
  std::string error, reason;
  if (ReplaceFileAtomically(path_, Encode(table_), 0644, &error, &reason)) {
    dirty_ = false;
    failing_ = false;
    problem_ = {};
    return;
  }
  // Stay dirty so the next interval retries; say so once, not every half second.
  const std::string line = "prefs: cannot save " + path_ + ": " + error;
  if (!failing_ && log_) log_->Error(line);
  failing_ = true;
  problem_ = {reason, line};
}

void FilePrefStore::StopSaving(SaveProblem problem) {
  stopped_ = true;
  problem_ = std::move(problem);
}

SaveProblem FilePrefStore::Problem() const { return problem_; }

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
