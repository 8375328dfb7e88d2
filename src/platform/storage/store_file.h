#pragma once

#include <functional>
#include <string>

#include "platform/storage/pref_store.h"

namespace bs {

class Log;

// The file half of a store: one file, written atomically (ReplaceFileAtomically) and at most
// once every kWriteInterval seconds of Tick time while values keep changing, and always on
// Flush. A file that was read but cannot be understood is moved aside to <file>.corrupt (or
// .corrupt-N) with one error line; one that cannot be read at all is left as it is and never
// written, so the player's data is not replaced by defaults. The store that owns it keeps the
// values and says how they read and write as text.
class StoreFile {
 public:
  static constexpr double kWriteInterval = 0.5;
  using Encode = std::function<std::string()>;
  // Takes the file's text; false with the problem when it cannot be understood.
  using Decode = std::function<bool(const std::string& text, std::string* problem)>;

  // `what` begins every log line ("prefs", "additions"). `log` may be null.
  StoreFile(std::string path, Log* log, std::string what, SaveProblem readOnlyBecause);

  void Load(const Decode& decode);
  void Changed() { dirty_ = true; }
  bool Dirty() const { return dirty_; }
  void Tick(double now, const Encode& encode);
  void Flush(const Encode& encode);
  void StopSaving(SaveProblem problem);
  SaveProblem Problem() const { return problem_; }
  // Set when the file was read but could not be understood, and so was moved aside.
  const SaveProblem& LoadProblem() const { return loadProblem_; }
  const std::string& Path() const { return path_; }
  int WriteCount() const { return writes_; }

 private:
  void SetAside(const std::string& problem);
  void WriteNow(const Encode& encode);

  std::string path_;
  Log* log_;
  std::string what_;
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
