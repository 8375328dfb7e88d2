/*
 * Keeps ints and strings in one sorted map and mirrors them to a JSON file. With a path, the
 * constructor has StoreFile load the text through Decode into the map. Edits change the map first
 * and then call Changed, while Tick and Flush hand StoreFile a callback that renders the map as it
 * stands when called. Without a path there is no StoreFile, and the same calls work on the map
 * alone.
 */
#include "platform/storage/additions_store.h"

#include <limits>

#include "platform/services/json_text.h"
#include "platform/services/text.h"
#include "platform/storage/store_file.h"

namespace bs {
namespace {

using Json = nlohmann::json;

// All or nothing: entries gather in a local map that replaces *out only at the end, so one bad
// entry leaves *out untouched. A missing section counts as empty, and other top-level keys are
// ignored, so Text does not carry them over.
bool Decode(const std::string& text, std::map<std::string, AdditionsStore::Value>* out,
            std::string* problem) {
  Json root;
  if (!ParseJsonText(text, &root, problem)) return false;
  if (!root.is_object()) {
    *problem = "expected an object with \"ints\" and \"strings\"";
    return false;
  }
  std::map<std::string, AdditionsStore::Value> result;
  for (const char* section : {"ints", "strings"}) {
    auto it = root.find(section);
    if (it == root.end()) continue;
    if (!it->is_object()) {
      *problem = std::string("\"") + section + "\" is not an object";
      return false;
    }
    const bool strings = section[0] == 's';
    for (const auto& [key, v] : it->items()) {
      if (result.count(key)) {
        *problem = "key \"" + Excerpt(key) + "\" is both an int and a string";
        return false;
      }
      AdditionsStore::Value value;
      if (strings) {
        if (!v.is_string() || v.get_ref<const std::string&>().size() > AdditionsStore::kMaxStringBytes) {
          *problem = "strings." + Excerpt(key) + " is not a string of at most 1 MB: " + JsonExcerpt(v);
          return false;
        }
        value.isString = true;
        value.s = v.get<std::string>();
      } else {
        // Unsigned values are compared on their own because 18446744073709551615 read as int64_t
        // would become -1 and pass the range check. 2147483648 is one too large, and 3.0 is
        // refused because it parses as a float.
        const bool fits = v.is_number_integer() &&
                          (v.is_number_unsigned()
                               ? v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max())
                               : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                     v.get<int64_t>() <= std::numeric_limits<int>::max());
        if (!fits) {
          *problem = "ints." + Excerpt(key) + " is not a 32-bit integer: " + JsonExcerpt(v);
          return false;
        }
        value.i = static_cast<int>(v.get<int64_t>());
      }
      result.emplace(key, std::move(value));
    }
  }
  *out = std::move(result);
  return true;
}

}  // namespace

AdditionsStore::AdditionsStore() = default;

AdditionsStore::AdditionsStore(std::string path, Log* log, SaveProblem readOnlyBecause)
    : file_(std::make_unique<StoreFile>(std::move(path), log, "additions",
                                        std::move(readOnlyBecause))) {
  file_->Load([this](const std::string& text, std::string* problem) {
    return Decode(text, &values_, problem);
  });
}

// The last write happens in the body because Text reads values_, which is still alive here.
AdditionsStore::~AdditionsStore() { Flush(); }

int AdditionsStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isString ? it->second.i : def;
}

std::string AdditionsStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.isString ? it->second.s : def;
}

void AdditionsStore::SetInt(const std::string& key, int value) {
  Value v;
  v.i = value;
  Put(key, std::move(v));
}

bool AdditionsStore::SetString(const std::string& key, const std::string& value) {
  if (value.size() > kMaxStringBytes) return false;
  Value v;
  v.isString = true;
  v.s = value;
  Put(key, std::move(v));
  return true;
}

void AdditionsStore::Put(const std::string& key, Value v) {
  auto [it, inserted] = values_.try_emplace(key, v);
  if (!inserted) {
    // The setters leave the other type's field at its default, so comparing all three finds only
    // real changes. An int 0 over an empty string still counts, since isString differs.
    const Value& old = it->second;
    // Writing an unchanged value writes nothing.
    if (old.isString == v.isString && old.i == v.i && old.s == v.s) return;
    it->second = std::move(v);
  }
  if (file_) file_->Changed();
}

void AdditionsStore::Erase(const std::string& key) {
  if (values_.erase(key) && file_) file_->Changed();
}

std::vector<std::string> AdditionsStore::KeysStartingWith(const std::string& prefix) const {
  std::vector<std::string> keys;
  // Keys sharing a prefix are neighbours in sorted order, so the walk can stop at the first
  // mismatch: "draft." takes "draft.1" and "draft.2" and ends at "tips".
  for (auto it = values_.lower_bound(prefix);
       it != values_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
    keys.push_back(it->first);
  return keys;
}

void AdditionsStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  if (file_) file_->Changed();
}

std::string AdditionsStore::Text() const {
  // Explicit objects, since a default Json is null and Decode would refuse an empty section
  // written that way.
  Json ints = Json::object(), strings = Json::object();
  for (const auto& [key, v] : values_) {
    if (v.isString)
      strings[key] = v.s;
    else
      ints[key] = v.i;
  }
  Json root = {{"ints", std::move(ints)}, {"strings", std::move(strings)}};
  // By default dump throws on invalid UTF-8; replace writes U+FFFD for such bytes, so a string
  // holding them reads back changed.
  return root.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

void AdditionsStore::Tick(double now) {
  if (file_) file_->Tick(now, [this] { return Text(); });
}

void AdditionsStore::Flush() {
  if (file_) file_->Flush([this] { return Text(); });
}

SaveProblem AdditionsStore::Problem() const { return file_ ? file_->Problem() : SaveProblem{}; }

SaveProblem AdditionsStore::LoadProblem() const {
  return file_ ? file_->LoadProblem() : SaveProblem{};
}

int AdditionsStore::WriteCount() const { return file_ ? file_->WriteCount() : 0; }

std::string AdditionsFilePath(const std::string& dir) { return dir + "/additions.json"; }

}  // namespace bs
