/*
 * While apart, a read looks in held_ first and falls through to the base store unless cleared_
 * hides it, and a write goes to held_ alone. Otherwise calls pass straight to the base.
 */
#include "platform/storage/apart_pref_store.h"

namespace bs {

void ApartPrefStore::SetApart(bool apart) {
  // Tested before apart_ changes, so going back saves the held values; SetApart(true) while
  // already apart also saves them, then starts empty.
  if (apart_) last_ = held_;
  apart_ = apart;
  held_.clear();
  cleared_ = false;
}

int ApartPrefStore::GetInt(const std::string& key, int def) const {
  if (apart_) {
    auto it = held_.find(key);
    if (it != held_.end()) return it->second.isFloat ? def : it->second.i;
    if (cleared_) return def;
  }
  return base_->GetInt(key, def);
}

float ApartPrefStore::GetFloat(const std::string& key, float def) const {
  if (apart_) {
    auto it = held_.find(key);
    if (it != held_.end()) return it->second.isFloat ? it->second.f : def;
    if (cleared_) return def;
  }
  return base_->GetFloat(key, def);
}

void ApartPrefStore::SetInt(const std::string& key, int value) {
  if (!apart_) return base_->SetInt(key, value);
  held_[key] = {false, value, 0.f};
  if (heldHook_) heldHook_(key, held_[key]);
}

void ApartPrefStore::SetFloat(const std::string& key, float value) {
  if (!apart_) return base_->SetFloat(key, value);
  held_[key] = {true, 0, value};
  if (heldHook_) heldHook_(key, held_[key]);
}

void ApartPrefStore::DeleteAll() {
  if (!apart_) return base_->DeleteAll();
  held_.clear();
  // Later writes leave this set, so the base stays hidden until the next SetApart.
  cleared_ = true;
}

std::map<std::string, PrefValue> ApartPrefStore::Entries() const {
  std::map<std::string, PrefValue> all;
  if (!apart_ || !cleared_) all = base_->Entries();
  if (apart_)
    for (const auto& [k, v] : held_) all[k] = v;
  return all;
}

}  // namespace bs
