#pragma once

#include <string>

#include "platform/storage/pref_store.h"
#include "platform/storage/pref_table.h"

namespace bs {

class Log;

// The store kept in one JSON file, {"ints":{...},"floats":{...}}.
//
// Writes are coalesced: while values keep changing the file is written at
// most once every kWriteInterval seconds of Tick time, and always on Flush()
// and destruction when something changed. Each write replaces the file
// atomically (ReplaceFileAtomically), so a crash leaves either the old or the
// new contents. A file that was read but cannot be understood is moved aside to
// <file>.corrupt (or .corrupt-N) with one error line, and the store starts from
// defaults. A file that cannot be read at all (no permission, an I/O error, not
// a regular file) is left as it is: the store starts from defaults and never
// writes, so the player's data is not replaced by them.
class FilePrefStore : public PrefStore {
 public:
  static constexpr double kWriteInterval = 0.5;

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
  const SaveProblem& LoadProblem() const { return loadProblem_; }

  // Never write from now on; `problem` is what the player is told.
  void StopSaving(SaveProblem problem);

  const std::string& Path() const { return path_; }
  // Files written since construction (successful or not), for tests and dumps.
  int WriteCount() const { return writes_; }

 private:
  void Load();
  void SetAside(const std::string& problem);
  void WriteNow();

  std::string path_;
  Log* log_;
  PrefTable table_;
  bool dirty_ = false;
  bool written_ = false;  // a write has happened, so lastWrite_ means something
  double lastWrite_ = 0;  // Tick time of the last write
  double now_ = 0;        // latest Tick time, stamped on forced writes
  bool failing_ = false;  // the last write failed; its error is already logged
  SaveProblem problem_;   // of the last failed write, or why writing stopped
  SaveProblem loadProblem_;
  bool stopped_ = false;
  int writes_ = 0;
};

}  // namespace bs
