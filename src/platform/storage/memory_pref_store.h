#pragma once

#include "platform/storage/pref_store.h"
#include "platform/storage/pref_table.h"

namespace bs {

// A store that lives as long as the process: tests, sim runs, and the
// fallback when nothing lasting is wanted.
class MemoryPrefStore : public PrefStore {
 public:
  int GetInt(const std::string& key, int def = 0) const override;
  void SetInt(const std::string& key, int value) override;
  float GetFloat(const std::string& key, float def = 0.f) const override;
  void SetFloat(const std::string& key, float value) override;
  void DeleteAll() override;
  std::map<std::string, PrefValue> Entries() const override;

 private:
  PrefTable table_;
};

}  // namespace bs
