#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/pref_store.h"

namespace bs {

class Log;
class StoreFile;

// What the game's own additions keep between runs (tips seen, the vibration switch, drafts,
// shared levels' medals), apart from the preference keys so those stay exactly as they are:
// its own file beside prefs.json ({"ints":{...},"strings":{...}}), written the way the
// preferences are, under the same data folder lock, and emptied by the same erase-all.
// Without a path it lives in memory only.
class AdditionsStore {
 public:
  struct Value {
    bool isString = false;
    int i = 0;
    std::string s;
  };

  static constexpr double kWriteInterval = 0.5;
  // A text value longer than this is refused: one key must not make every save huge.
  static constexpr std::size_t kMaxStringBytes = 1 << 20;

  AdditionsStore();
  // `log` (may be null) must outlive the store, whose destructor may still write.
  AdditionsStore(std::string path, Log* log, SaveProblem readOnlyBecause = {});
  ~AdditionsStore();
  AdditionsStore(const AdditionsStore&) = delete;
  AdditionsStore& operator=(const AdditionsStore&) = delete;

  // Reading a key as the other type gives the default, as the preferences do.
  int GetInt(const std::string& key, int def = 0) const;
  void SetInt(const std::string& key, int value);
  std::string GetString(const std::string& key, const std::string& def = "") const;
  // False (and nothing kept) past kMaxStringBytes.
  bool SetString(const std::string& key, const std::string& value);
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  void Erase(const std::string& key);
  // Sorted; "draft." gives every draft's key.
  std::vector<std::string> KeysStartingWith(const std::string& prefix) const;
  void DeleteAll();

  void Tick(double now);
  void Flush();
  SaveProblem Problem() const;
  // Set when the file was read but could not be understood, and so was moved aside.
  SaveProblem LoadProblem() const;
  // No file: nothing is ever written.
  bool InMemory() const { return !file_; }
  int WriteCount() const;

  const std::map<std::string, Value>& Entries() const { return values_; }

 private:
  void Put(const std::string& key, Value v);
  std::string Text() const;

  std::map<std::string, Value> values_;
  std::unique_ptr<StoreFile> file_;
};

// The additions' file inside a data folder.
std::string AdditionsFilePath(const std::string& dir);

}  // namespace bs
