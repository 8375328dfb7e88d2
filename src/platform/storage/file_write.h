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

// The last part of a path, as the player is told of a file ("prefs.json").
std::string FileNameOf(const std::string& path);

}  // namespace bs
