// Text: a signed-distance glyph atlas baked from an installed TrueType font,
// so one small texture draws crisp labels at every size.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bs {

// Metrics are in units of the bake size: multiply by the wanted text size in
// pixels. xoff and yoff place the quad's top-left corner relative to the pen
// on the baseline, y growing downwards (yoff is negative for a glyph that
// rises above the baseline); w and h are the quad's size, distance padding
// included. (u0, v0) is the quad's top-left corner in the atlas.
struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float xoff = 0, yoff = 0, w = 0, h = 0, advance = 0;
};

class Font {
 public:
  // Bakes printable ASCII and the Spanish letters and marks. On failure
  // returns false with an error naming the path, and the font stays empty.
  bool Load(const std::string& ttfPath, std::string* error);

  // The baked field, metrics and kerning in a file of their own, so a player
  // that has no TrueType file (the browser) loads only what is drawn.
  bool SaveBaked(const std::string& path, std::string* error) const;
  bool LoadBaked(const std::string& path, std::string* error);

  // The glyph of a code point, or null if it was not baked.
  const Glyph* Find(uint32_t codepoint) const;
  // Extra advance between two code points (usually zero or negative).
  float Kerning(uint32_t a, uint32_t b) const;
  float LineHeight() const { return lineHeight_; }
  float Ascent() const { return ascent_; }
  // Width in pixels of the widest line of `utf8` at `size` pixels; code
  // points that were not baked measure as '?'.
  float MeasureWidth(const std::string& utf8, float size) const;

  // Pixel height the glyphs were baked at, and how many of those pixels the
  // distance field spans on each side of an edge (the atlas holds 128 on the
  // edge, 0 and 255 at the span's ends): for the text shader's smoothing.
  static constexpr int kBakeSize = 40;
  static constexpr int kSpread = 5;

  int atlasWidth = 0, atlasHeight = 0;
  std::vector<uint8_t> sdf;  // one byte per pixel, top row first

 private:
  std::vector<std::pair<uint32_t, Glyph>> glyphs_;  // sorted by code point
  // Pairs of baked code points (first << 32 | second) whose kerning is not zero, sorted.
  std::vector<std::pair<uint64_t, float>> kerning_;
  float lineHeight_ = 0, ascent_ = 0;
};

// Next code point of UTF-8 text from byte `pos`, which moves past it.
// Malformed bytes decode as U+FFFD one byte at a time, so text never stalls.
uint32_t NextCodepoint(const std::string& utf8, size_t& pos);
std::vector<uint32_t> DecodeUtf8(const std::string& utf8);

// The code points every loaded font bakes.
const std::vector<uint32_t>& BakedCodepoints();

}  // namespace bs
