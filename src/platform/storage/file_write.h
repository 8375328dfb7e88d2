#pragma once

#include <string>

namespace bs {

// Replaces `path` with `text` so that a crash at any moment leaves either the old file or the
// new one, never a mix: the text goes to a temporary file of a name no other writer can
// pick (<file>.tmp-XXXXXX beside it), is synced, and is renamed over `path`; then the folder
// is synced. The folder is created when missing if `makeFolder`. On failure returns false
// with a line naming the file in *error and the bare reason ("No space left on device") in
// *reason.
bool ReplaceFileAtomically(const std::string& path, const std::string& text, int mode,
                           std::string* error, std::string* reason = nullptr,
                           bool makeFolder = true);

// Removes the temporaries of `path` that a killed writer left behind. Only safe for whoever
// holds the data folder's lock: another writer's temporary may be in flight otherwise.
void RemoveStaleTemporaries(const std::string& path);

// Writes `data` to `path` in place (a dump, a picture: the path may be a device or a pipe),
// and reports every failure, a full disk included, with a line naming the file. A regular
// file left half written is removed.
bool WriteWholeFile(const std::string& path, const std::string& data, std::string* error);

// A tool's output file (a solution, say): a regular file, or a new one, is replaced
// atomically, so a failure leaves the old file or none, never part of the new; anything else
// (a device, a pipe) is written in place. The error names the file and the system's reason.
bool WriteOutputFile(const std::string& path, const std::string& text, std::string* error);

// Writes `text` to standard output and flushes it. Standard output may be full, closed or a
// pipe nobody reads: the caller's exit code must say so. On failure *error is
// "cannot write to standard output: <reason>".
bool WriteStandardOutput(const std::string& text, std::string* error);

// The last part of a path, as the player is told of a file ("prefs.json").
std::string FileNameOf(const std::string& path);

}  // namespace bs
