/*
 * Keeps ints and floats in one sorted map, so a key has one type at a time and setting it as the
 * other type replaces its value. Both setters go through Put, whose result tells a backend whether
 * there is something to write.
 */
#include "platform/storage/pref_table.h"

#include <cstring>

namespace bs {

int PrefTable::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isFloat ? it->second.i : def;
}

float PrefTable::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.isFloat ? it->second.f : def;
}

bool PrefTable::SetInt(const std::string& key, int value) {
  return Put(key, PrefValue{false, value, 0.f});
}

bool PrefTable::SetFloat(const std::string& key, float value) {
  return Put(key, PrefValue{true, 0, value});
}

bool PrefTable::Clear() {
  if (values_.empty()) return false;
  values_.clear();
  return true;
}

bool PrefTable::Same(const PrefValue& a, const PrefValue& b) {
  if (a.isFloat != b.isFloat) return false;
  if (!a.isFloat) return a.i == b.i;
  return std::memcmp(&a.f, &b.f, sizeof(float)) == 0;
}

// try_emplace leaves an existing entry alone, so the old value can still be compared: 3 over 3
// gives false, 3.0f over int 3 true.
bool PrefTable::Put(const std::string& key, const PrefValue& value) {
  auto [it, inserted] = values_.try_emplace(key, value);
  if (inserted) return true;
  if (Same(it->second, value)) return false;
  it->second = value;
  return true;
}

}  // namespace bs
