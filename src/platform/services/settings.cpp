/*
 * Reads a flat JSON object into a map of tagged values and answers typed lookups over it. The
 * getters share Find, which picks the one source in force, and then convert what it found by its
 * kind. Values from Set and from the environment arrive as plain text, so a number or a switch
 * among them is parsed at each lookup. Text that does not parse gives the caller's default,
 * without falling through to a weaker source.
 */
#include "platform/services/settings.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/services/json_text.h"
#include "platform/services/text.h"

namespace bs {
namespace {

// The casts matter: isspace is undefined for a negative char, which bytes past 0x7F can be. Text
// of spaces alone ends with b equal to e and gives an empty string.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The whole trimmed text must be a number: " 1.5 " gives 1.5, while "3px" stops strtod at the p
// and fails. The isfinite test turns away "inf", "nan" and overflow such as "1e999". *out is
// written only on success.
bool ParseNumber(const std::string& text, double* out) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool ParseBool(const std::string& text, bool* out) {
  const std::string t = Lower(Trim(text));
  if (t == "true" || t == "1" || t == "yes" || t == "on") {
    *out = true;
    return true;
  }
  if (t == "false" || t == "0" || t == "no" || t == "off") {
    *out = false;
    return true;
  }
  return false;
}

}  // namespace

std::string Settings::EnvName(const std::string& key) {
  std::string name = "BANKSHOT_";
  for (char c : key) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The 0x80 test keeps the result ASCII in any locale, so each byte of a multi-byte character
    // becomes its own '_'. Different keys can share a variable: "a.b" and "a_b" both give
    // BANKSHOT_A_B.
    name += std::isalnum(u) && u < 0x80 ? static_cast<char>(std::toupper(u)) : '_';
  }
  return name;
}

Settings Settings::Load(const std::string& path, std::vector<std::string>* errors) {
  Settings settings;
  auto report = [&](const std::string& line) {
    if (errors) errors->push_back(path + ": " + line);
  };
  std::string text, why;
  bool missing = false;
  if (!ReadTextFile(path, &text, &missing, &why, kMaxNamedFileBytes)) {
    if (!missing) report(why + "; using the default of every setting");
    return settings;
  }
  // Shared: the level tools start a host, and so read these settings, for every run.
  const std::shared_ptr<const nlohmann::json> parsed = ParseJsonTextShared(text, &why);
  if (!parsed) {
    report(why + "; using the default of every setting");
    return settings;
  }
  const nlohmann::json& root = *parsed;
  if (!root.is_object()) {
    report("expected a JSON object of settings; using the default of every setting");
    return settings;
  }
  for (const auto& [key, value] : root.items()) {
    Value v;
    if (value.is_string()) {
      v.kind = Value::Kind::String;
      v.text = value.get<std::string>();
    } else if (value.is_boolean()) {
      v.kind = Value::Kind::Bool;
      // text stays empty here; GetString makes the word from flag.
      v.flag = value.get<bool>();
    } else if (value.is_number()) {
      v.kind = Value::Kind::Number;
      v.number = value.get<double>();
      v.text = value.dump();  // a whole number stays "3", not "3.0"
    } else {
      report("setting '" + Excerpt(key) +
             "' must be a string, number or boolean; skipped, its default is used");
      continue;
    }
    settings.file_[key] = v;
  }
  return settings;
}

Settings Settings::Load(const std::string& path, std::string* error) {
  std::vector<std::string> errors;
  Settings settings = Load(path, &errors);
  if (error) {
    // Cleared first, so an empty *error afterwards means the load had nothing to report.
    error->clear();
    for (const std::string& e : errors) *error += (error->empty() ? "" : "; ") + e;
  }
  return settings;
}

// The kind stays String whatever the text looks like, so "1" set here reads as 1.0 through
// GetNumber and true through GetBool. The count moves even when the value is unchanged.
void Settings::Set(const std::string& key, const std::string& value) {
  Value v;
  v.text = value;
  set_[key] = v;
  ++generation_;
}

bool Settings::Find(const std::string& key, Value* out) const {
  if (auto it = set_.find(key); it != set_.end()) {
    *out = it->second;
    return true;
  }
  // Read at every call so an override set after loading still applies.
  // An empty variable counts as unset, so `BANKSHOT_X= cmd` falls back to the file.
  if (const char* env = std::getenv(EnvName(key).c_str()); env && *env) {
    out->kind = Value::Kind::String;
    out->text = env;
    return true;
  }
  if (auto it = file_.find(key); it != file_.end()) {
    *out = it->second;
    return true;
  }
  return false;
}

std::string Settings::GetString(const std::string& key, const std::string& def) const {
  Value v;
  if (!Find(key, &v)) return def;
  switch (v.kind) {
    case Value::Kind::String:
      return v.text;
    case Value::Kind::Bool:
      return v.flag ? "true" : "false";
    case Value::Kind::Number:
      return v.text;
  }
  return def;
}

double Settings::GetNumber(const std::string& key, double def) const {
  Value v;
  if (!Find(key, &v)) return def;
  switch (v.kind) {
    case Value::Kind::Number:
      return v.number;
    case Value::Kind::Bool:
      return v.flag ? 1.0 : 0.0;
    case Value::Kind::String: {
      double n = 0;
      return ParseNumber(v.text, &n) ? n : def;
    }
  }
  return def;
}

bool Settings::GetBool(const std::string& key, bool def) const {
  Value v;
  if (!Find(key, &v)) return def;
  switch (v.kind) {
    case Value::Kind::Bool:
      return v.flag;
    case Value::Kind::Number:
      return v.number != 0;
    case Value::Kind::String: {
      bool b = false;
      return ParseBool(v.text, &b) ? b : def;
    }
  }
  return def;
}

}  // namespace bs
