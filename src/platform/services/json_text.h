#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace bs {

// Parses JSON text without relying on exceptions (the browser build may be
// compiled without exception catching). On failure returns false and puts the
// parser's message, with line and column, in *error.
bool ParseJsonText(const std::string& text, nlohmann::json* out, std::string* error);

// Reads a whole file. Returns false if it cannot be opened or read; *missing is
// set when the reason is that the file does not exist.
bool ReadTextFile(const std::string& path, std::string* text, bool* missing, std::string* error);

}  // namespace bs
