#pragma once

#include <map>
#include <string>

#include "platform/storage/pref_store.h"

namespace bs {

// The values behind every store backend. Setters report whether anything
// changed, which is what decides whether a backend has something to write.
class PrefTable {
 public:
  int GetInt(const std::string& key, int def) const;
  float GetFloat(const std::string& key, float def) const;
  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);
  bool Clear();
  const std::map<std::string, PrefValue>& Entries() const { return values_; }

  // Same type and same value; floats compare by bits, so -0 differs from 0
  // and a NaN equals itself.
  static bool Same(const PrefValue& a, const PrefValue& b);

 private:
  bool Put(const std::string& key, const PrefValue& value);

  std::map<std::string, PrefValue> values_;
};

}  // namespace bs
