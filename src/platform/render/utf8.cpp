/*
 * Decodes UTF-8 into code points. Whatever NextCodepoint meets, it moves pos on by at least one
 * byte, so DecodeUtf8's loop ends; a malformed sequence yields U+FFFD and skips one byte, and
 * decoding resumes at the next.
 */
#include "platform/render/font.h"

namespace bs {

uint32_t NextCodepoint(const std::string& s, size_t& pos) {
  constexpr uint32_t kBad = 0xFFFD;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  int extra;
  uint32_t cp, min;
  if (b0 < 0x80) {
    ++pos;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kBad;
  }
  if (pos + extra >= s.size()) {  // cut short
    ++pos;
    return kBad;
  }
  for (int i = 1; i <= extra; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kBad;
    }
    // Each continuation byte adds six bits: for C3 A9, 0x03 shifted by six is 0xC0, and 0x29 makes
    // it 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not text.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kBad;
  }
  pos += extra + 1;
  return cp;
}

std::vector<uint32_t> DecodeUtf8(const std::string& utf8) {
  std::vector<uint32_t> out;
  size_t pos = 0;
  while (pos < utf8.size()) out.push_back(NextCodepoint(utf8, pos));
  return out;
}

}  // namespace bs
