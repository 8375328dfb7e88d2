#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace bs {

// Arrays and objects may nest this deep in any file the game reads. Content needs a few
// dozen levels; the bound keeps every later walk of a document (copies, dumps, error
// messages) far from the end of the stack.
inline constexpr int kMaxJsonDepth = 128;

// Parses JSON text without relying on exceptions (the browser build may be
// compiled without exception catching). On failure returns false and puts the
// parser's message, with line and column, in *error. Nesting deeper than
// kMaxJsonDepth is an error too.
bool ParseJsonText(const std::string& text, nlohmann::json* out, std::string* error);

// The same, shared: a text parsed before (in this process, any thread) is not parsed again,
// so the level tools, which load one scene thousands of times, parse each file once. Keyed by
// the whole text, so an edited file is parsed anew. Null on failure, as above.
std::shared_ptr<const nlohmann::json> ParseJsonTextShared(const std::string& text,
                                                          std::string* error);

// Reads a whole file. Returns false if it cannot be opened or read; *missing is
// set when the reason is that the file does not exist. Anything but a regular
// file (a FIFO, a folder, a device) is refused without reading from it, since
// reading one may block for ever or never end. So is one over `maxBytes`.
bool ReadTextFile(const std::string& path, std::string* text, bool* missing, std::string* error,
                  std::size_t maxBytes = SIZE_MAX);

// The content folder's files and the files named on a command line (an input script, a
// solution) are never near this; a file that is must not be read into memory whole.
inline constexpr std::size_t kMaxNamedFileBytes = std::size_t{16} << 20;

// ReadTextFile for such a file, bounded by kMaxNamedFileBytes: the error names the path
// ("path: file not found", "path: cannot read: it is a device, not a regular file").
bool ReadNamedFile(const std::string& path, std::string* text, std::string* error);

// A value as JSON text for an error line: invalid bytes escaped and long text cut
// (see Excerpt), so a message never grows with the data it quotes.
std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxBytes = 80);

}  // namespace bs
