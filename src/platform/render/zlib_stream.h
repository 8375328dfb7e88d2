// zlib streams in memory, through the same inflater that reads the atlas and the same deflater
// that writes PNGs: one code path on the desktop and in the browser, nothing fetched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bs {

// Deflated with its zlib header and Adler-32 check.
std::string ZlibCompress(std::string_view bytes);
// False when `bytes` is not a whole zlib stream, its check fails, or it inflates past
// `maxSize` (a small stream may claim gigabytes).
bool ZlibInflate(std::string_view bytes, size_t maxSize, std::string* out);

}  // namespace bs
