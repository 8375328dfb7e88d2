#pragma once

#include <string>

#include "platform/storage/pref_store.h"
#include "platform/storage/pref_table.h"
#include "platform/storage/store_file.h"

namespace bs {

class Log;

// The store kept in one JSON file, {"ints":{...},"floats":{...}}, written as StoreFile
// says (coalesced, atomic, a corrupt file set aside), and on destruction when something
// changed.
class FilePrefStore : public PrefStore {
 public:
  static constexpr double kWriteInterval = StoreFile::kWriteInterval;

  // `log` (may be null) gets the error lines and must outlive the store,
  // whose destructor may still write.
  // With `readOnlyBecause` set the file is read but never written, moved or
  // replaced, and that is the store's Problem() from the start.
  FilePrefStore(std::string path, Log* log, SaveProblem readOnlyBecause = {});
  ~FilePrefStore() override;
  FilePrefStore(const FilePrefStore&) = delete;
  FilePrefStore& operator=(const FilePrefStore&) = delete;

  int GetInt(const std::string& key, int def = 0) const override;
  void SetInt(const std::string& key, int value) override;
  float GetFloat(const std::string& key, float def = 0.f) const override;
  void SetFloat(const std::string& key, float value) override;
  void DeleteAll() override;
  void Tick(double now) override;
  void Flush() override;
  std::map<std::string, PrefValue> Entries() const override;

  SaveProblem Problem() const override;
  // Set when the file was read but could not be understood, and so was moved aside.
  const SaveProblem& LoadProblem() const { return file_.LoadProblem(); }

  // Never write from now on; `problem` is what the player is told.
  void StopSaving(SaveProblem problem) { file_.StopSaving(std::move(problem)); }

  const std::string& Path() const { return file_.Path(); }
  // Files written since construction (successful or not), for tests and dumps.
  int WriteCount() const { return file_.WriteCount(); }

 private:
  std::string Text() const;

  PrefTable table_;
  StoreFile file_;
};

}  // namespace bs
