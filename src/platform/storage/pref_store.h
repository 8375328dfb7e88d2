#pragma once

#include <map>
#include <string>

namespace bs {

// Why the store cannot save just now; an empty reason means it can (or has nothing to do).
struct SaveProblem {
  std::string reason;  // short, for the player: "No space left on device"
  std::string detail;  // one line for the developer, naming the file
  // The saved game itself could not be read, so nothing may be written over it.
  bool unread = false;
  bool empty() const { return reason.empty(); }
};

struct PrefValue {
  bool isFloat;
  int i;
  float f;
};

// The persistent key-value store: one namespace of keys, each holding an int
// or a float. Reading a key as the other type gives the caller's default.
class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual int GetInt(const std::string& key, int def = 0) const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual float GetFloat(const std::string& key, float def = 0.f) const = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual void DeleteAll() = 0;
  // Coalesced writing: called by the host every frame with the game clock (seconds).
  virtual void Tick(double now) {}
  // Forced write now (scene load and quit).
  virtual void Flush() {}
  // Set while the last write failed, or while the store may not write at all.
  virtual SaveProblem Problem() const { return {}; }
  // Sorted by key; for dumps.
  virtual std::map<std::string, PrefValue> Entries() const = 0;
};

}  // namespace bs
