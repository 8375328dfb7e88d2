#pragma once

#include <string>

namespace bs {

// Text that is safe to print, log or put in a JSON document: every byte that is not part of
// well-formed UTF-8 becomes the four characters "\xNN", so nothing downstream can choke on it
// and the byte can still be told.
std::string ValidUtf8(const std::string& text);

// At most about `maxBytes` of `text`, cut at a character boundary; a cut one ends in
// "... (N bytes in all)" so the reader knows there was more.
std::string Excerpt(const std::string& text, std::size_t maxBytes = 80);

}  // namespace bs
