/*
 * Passes each call on to an in-process table and ignores whether a setter changed anything, since
 * nothing is ever written; Tick, Flush and Problem keep the base class's empty defaults.
 */
#include "platform/storage/memory_pref_store.h"

namespace bs {

int MemoryPrefStore::GetInt(const std::string& key, int def) const {
  return table_.GetInt(key, def);
}

void MemoryPrefStore::SetInt(const std::string& key, int value) { table_.SetInt(key, value); }

float MemoryPrefStore::GetFloat(const std::string& key, float def) const {
  return table_.GetFloat(key, def);
}

void MemoryPrefStore::SetFloat(const std::string& key, float value) { table_.SetFloat(key, value); }

void MemoryPrefStore::DeleteAll() { table_.Clear(); }

std::map<std::string, PrefValue> MemoryPrefStore::Entries() const { return table_.Entries(); }

}  // namespace bs
