#pragma once

#include <map>
#include <string>
#include <vector>

namespace bs {

// Configuration values: a flat JSON object (content/settings.json), each key
// overridable by the environment variable EnvName(key). Values set in code
// (command-line flags, tests) win over both. docs/settings.md has the rules.
class Settings {
 public:
  // A missing file gives empty settings and no error. A file that cannot be
  // read or is not a JSON object gives empty settings and an error naming the
  // file; a key whose value is not a string, number or boolean is skipped with
  // an error line of its own. Nothing here stops the game: defaults stand in.
  static Settings Load(const std::string& path, std::vector<std::string>* errors);
  // The same, with the error lines joined by "; ".
  static Settings Load(const std::string& path, std::string* error);

  std::string GetString(const std::string& key, const std::string& def) const;
  double GetNumber(const std::string& key, double def) const;
  bool GetBool(const std::string& key, bool def) const;
  void Set(const std::string& key, const std::string& value);
  // Counts Set calls: a reader that caches values reads again when it moves. The environment
  // is read once per reading then, not at every frame.
  unsigned generation() const { return generation_; }

  // "BANKSHOT_" + the key upper-cased, every other character than a letter or
  // digit turned into '_': "network.force" -> "BANKSHOT_NETWORK_FORCE".
  static std::string EnvName(const std::string& key);

 private:
  struct Value {
    enum class Kind { String, Number, Bool } kind = Kind::String;
    std::string text;
    double number = 0;
    bool flag = false;
  };

  // The value in force for a key: set in code, else environment, else file.
  bool Find(const std::string& key, Value* out) const;

  std::map<std::string, Value> file_;
  std::map<std::string, Value> set_;
  unsigned generation_ = 0;
};

}  // namespace bs
