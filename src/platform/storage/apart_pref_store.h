#pragma once

#include <functional>
#include <map>

#include "platform/storage/pref_store.h"

namespace bs {

// A store over another whose writes can be held apart: while apart, reads see the other
// store with the held values over it, writes (and a delete-all) are held, and going back
// drops them. A level played from a shared link plays this way, so nothing it does reaches
// the player's records or lifetime statistics.
class ApartPrefStore : public PrefStore {
 public:
  explicit ApartPrefStore(PrefStore* base) : base_(base) {}

  void SetApart(bool apart);
  // Told of every value held apart as it is written (a shared level's medal record, say).
  void SetHeldHook(std::function<void(const std::string&, const PrefValue&)> hook) {
    heldHook_ = std::move(hook);
  }
  bool apart() const { return apart_; }
  // What the game wrote while apart, sorted by key; and what it had written when it was
  // last apart, kept after going back.
  const std::map<std::string, PrefValue>& held() const { return held_; }
  const std::map<std::string, PrefValue>& lastHeld() const { return apart_ ? held_ : last_; }

  int GetInt(const std::string& key, int def = 0) const override;
  void SetInt(const std::string& key, int value) override;
  float GetFloat(const std::string& key, float def = 0.f) const override;
  void SetFloat(const std::string& key, float value) override;
  void DeleteAll() override;
  void Tick(double now) override { base_->Tick(now); }
  void Flush() override { base_->Flush(); }
  SaveProblem Problem() const override { return base_->Problem(); }
  std::map<std::string, PrefValue> Entries() const override;

 private:
  PrefStore* base_;
  bool apart_ = false;
  bool cleared_ = false;  // a delete-all while apart hides the base
  std::map<std::string, PrefValue> held_, last_;
  std::function<void(const std::string&, const PrefValue&)> heldHook_;
};

}  // namespace bs
