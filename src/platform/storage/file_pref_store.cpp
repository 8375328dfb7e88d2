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
#include "platform/services/text.h"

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

}  // namespace

FilePrefStore::FilePrefStore(std::string path, Log* log, SaveProblem readOnlyBecause)
    : file_(std::move(path), log, "prefs", std::move(readOnlyBecause)) {
  file_.Load([this](const std::string& text, std::string* problem) {
    Json root;
    return ParseJsonText(text, &root, problem) && Decode(root, &table_, problem);
  });
}

FilePrefStore::~FilePrefStore() { Flush(); }

std::string FilePrefStore::Text() const { return Encode(table_); }

SaveProblem FilePrefStore::Problem() const { return file_.Problem(); }

int FilePrefStore::GetInt(const std::string& key, int def) const { return table_.GetInt(key, def); }

void FilePrefStore::SetInt(const std::string& key, int value) {
  if (table_.SetInt(key, value)) file_.Changed();
}

float FilePrefStore::GetFloat(const std::string& key, float def) const {
  return table_.GetFloat(key, def);
}

void FilePrefStore::SetFloat(const std::string& key, float value) {
  if (table_.SetFloat(key, value)) file_.Changed();
}

void FilePrefStore::DeleteAll() {
  if (table_.Clear()) file_.Changed();
}

void FilePrefStore::Tick(double now) {
  file_.Tick(now, [this] { return Text(); });
}

void FilePrefStore::Flush() {
  file_.Flush([this] { return Text(); });
}

std::map<std::string, PrefValue> FilePrefStore::Entries() const { return table_.Entries(); }

}  // namespace bs
