// The one place the program compiles the TrueType reader; static linkage
// keeps its symbols from meeting another copy elsewhere in the program.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/render/font.h"

namespace bs {

// Built on the first call and shared afterwards. The list is not in ascending order, since 0xB7
// comes after 0xFC, so code that searches by code point must sort first.
const std::vector<uint32_t>& BakedCodepoints() {
  static const std::vector<uint32_t> points = [] {
    std::vector<uint32_t> v;
    // Covers the printable ASCII range, from the space (32) to the tilde (126).
    for (uint32_t c = 32; c < 127; ++c) v.push_back(c);
    // Spanish: ¡ ¿ Á É Í Ñ Ó Ú Ü á é í ñ ó ú ü
    for (uint32_t c : {0xA1u, 0xBFu, 0xC1u, 0xC9u, 0xCDu, 0xD1u, 0xD3u, 0xDAu, 0xDCu, 0xE1u, 0xE9u,
                       0xEDu, 0xF1u, 0xF3u, 0xFAu, 0xFCu})
      v.push_back(c);
    v.push_back(0xB7u);  // the middle dot between a chapter's number and its name
    return v;
  }();
  return points;
}

namespace {

// One glyph's distance field before packing. Sizes, offsets and advance are in pixels at
// kBakeSize; w and h are 0 for a glyph with nothing to draw.
struct Bitmap {
  uint32_t codepoint;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  float advance = 0;
  std::vector<uint8_t> pixels;
};

// Gives the smallest power of two not below v: 261 becomes 512, 256 stays 256, and 0 gives 1.
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

}  // namespace

// Reads the font, renders a distance field per glyph, packs the fields into one image and collects
// the metrics. Results stay in locals until the end, so a failed load leaves the font as it was.
bool Font::Load(const std::string& ttfPath, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::ifstream in(ttfPath, std::ios::binary);
  if (!in) return fail("cannot open font file '" + ttfPath + "'");
  struct Face {
    // The library's stbtt_fontinfo points into these bytes instead of copying them, so they must
    // outlive the last stbtt call.
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info;
    float scale = 0;
  };
  auto face = std::make_unique<Face>();
  face->ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file has no data to inspect, so it takes the same -1 that the library returns for
  // something that is not a font.
  int offset = face->ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->ttf.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->ttf.data(), offset))
    return fail("font file '" + ttfPath + "' is not a TrueType font");
  face->scale = stbtt_ScaleForPixelHeight(&face->info, static_cast<float>(kBakeSize));

  std::vector<Bitmap> bitmaps;
  for (uint32_t cp : BakedCodepoints()) {
    int glyph = stbtt_FindGlyphIndex(&face->info, static_cast<int>(cp));
    if (glyph == 0) continue;  // the font lacks it; measured as '?' instead
    Bitmap b;
    b.codepoint = cp;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face->info, glyph, &advance, &bearing);
    b.advance = advance * face->scale;
    // The value is 128 on the outline and changes by 128 / kSpread per pixel, rising inwards. At
    // kSpread pixels outside it reaches 0, which is why kSpread is also the padding around the
    // glyph.
    unsigned char* px = stbtt_GetGlyphSDF(&face->info, face->scale, glyph, kSpread, 128,
                                          128.0f / kSpread, &b.w, &b.h, &b.xoff, &b.yoff);
    if (px) {
      b.pixels.assign(px, px + static_cast<size_t>(b.w) * b.h);
      stbtt_FreeSDF(px, nullptr);
    } else {
      b.w = b.h = 0;  // blank, like the space
    }
    bitmaps.push_back(std::move(b));
  }
  // MeasureWidth puts '?' in place of code points the font lacks, so a font without that glyph is
  // refused.
  if (std::none_of(bitmaps.begin(), bitmaps.end(),
                   [](const Bitmap& b) { return b.codepoint == '?'; }))
    return fail("font file '" + ttfPath + "' has no '?' glyph to stand in for missing ones");

  // Shelf packing, tallest first, one pixel apart.
  std::vector<size_t> order(bitmaps.size());
  // Sorts indexes and not the bitmaps themselves, so that at[i] still belongs to bitmaps[i].
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return bitmaps[a].h > bitmaps[b].h; });
  constexpr int kWidth = 512, kGap = 1;
  std::vector<std::pair<int, int>> at(bitmaps.size());
  int x = 0, y = 0, shelf = 0;
  for (size_t i : order) {
    const Bitmap& b = bitmaps[i];
    // Starts a new shelf when the glyph and its gap do not fit: at x = 490 a glyph 30 wide needs
    // 521 of 512. The shelf's tallest glyph sets how far y moves down.
    if (x + b.w + kGap > kWidth) {
      y += shelf + kGap;
      x = 0;
      shelf = 0;
    }
    at[i] = {x, y};
    x += b.w + kGap;
    shelf = std::max(shelf, b.h);
  }
  // y + shelf is the bottom of the last shelf; with y = 200 and shelf = 61 the image becomes 512
  // high. Pixels no glyph covers stay 0, the value for far outside.
  int width = kWidth, height = NextPow2(y + shelf);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0);
  std::vector<std::pair<uint32_t, Glyph>> glyphs;
  // Turns bake pixels into fractions of the font size, so metrics can be multiplied by the size
  // wanted: an advance of half of kBakeSize is stored as 0.5 and gives 10 at size 20.
  const float unit = 1.0f / kBakeSize;
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    const Bitmap& b = bitmaps[i];
    auto [gx, gy] = at[i];
    // A blank glyph has h = 0, so its empty pixel vector is not indexed.
    for (int row = 0; row < b.h; ++row)
      std::copy_n(&b.pixels[static_cast<size_t>(row) * b.w], b.w,
                  &pixels[static_cast<size_t>(gy + row) * width + gx]);
    Glyph g;
    g.u0 = static_cast<float>(gx) / width;
    g.v0 = static_cast<float>(gy) / height;
    g.u1 = static_cast<float>(gx + b.w) / width;
    g.v1 = static_cast<float>(gy + b.h) / height;
    g.xoff = b.xoff * unit;
    g.yoff = b.yoff * unit;
    g.w = b.w * unit;
    g.h = b.h * unit;
    g.advance = b.advance * unit;
    glyphs.emplace_back(b.codepoint, g);
  }
  // Find searches by halves and LoadBaked insists on rising code points, so this order is
  // required.
  std::sort(glyphs.begin(), glyphs.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  // Text only ever pairs baked code points, so their kerning is all there is to keep.
  std::vector<std::pair<uint64_t, float>> kerning;
  // Both loops run through sorted glyphs, so the keys, with the left code point in the high 32
  // bits, come out already sorted for the search in Kerning. Pairs with no adjustment are left
  // out, and Kerning answers 0 for them.
  for (const auto& [a, ga] : glyphs)
    for (const auto& [b, gb] : glyphs)
      if (int k = stbtt_GetCodepointKernAdvance(&face->info, static_cast<int>(a),
                                                static_cast<int>(b)))
        kerning.emplace_back(uint64_t{a} << 32 | b, k * face->scale * unit);

  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
  ascent_ = ascent * face->scale * unit;
  // The font's descent is normally negative, so subtracting it adds to the height: 900, -300 and a
  // gap of 0 make 1200 font units.
  lineHeight_ = (ascent - descent + gap) * face->scale * unit;
  atlasWidth = width;
  atlasHeight = height;
  sdf = std::move(pixels);
  glyphs_ = std::move(glyphs);
  kerning_ = std::move(kerning);
  return true;
}

namespace {

// Baked font file: magic, then little-endian 32-bit words and floats.
constexpr char kMagic[8] = {'B', 'S', 'F', 'O', 'N', 'T', '1', '\n'};

// Builds the file in memory with the low byte first whatever the machine's own order: 0x01020304
// is stored as 04 03 02 01.
struct Writer {
  std::string bytes;
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
  }
  // Copies the bit pattern, so a float comes back from the file exactly as it was.
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
};

// Mirrors Writer. Once a read runs short, ok stays false and U32 gives 0, so callers can read
// several values and test ok afterwards. The string is held by reference and must outlive the
// reader.
struct Reader {
  const std::string& bytes;
  size_t at = 0;
  bool ok = true;
  uint32_t U32() {
    // at does not pass the end of bytes, so the subtraction cannot wrap; it has to start within
    // the string as well.
    if (bytes.size() - at < 4) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended over the
    // higher bits.
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    at += 4;
    return v;
  }
  float F32() {
    uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
};

}  // namespace

// The order written here is the file format, and LoadBaked must read the same sequence. A change
// to it needs the same change there and a new magic, so that older files are refused.
bool Font::SaveBaked(const std::string& path, std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (glyphs_.empty()) return fail("no font baked, not writing " + path);
  Writer w;
  w.bytes.assign(kMagic, sizeof kMagic);
  w.U32(static_cast<uint32_t>(kBakeSize));
  w.U32(static_cast<uint32_t>(kSpread));
  w.F32(lineHeight_);
  w.F32(ascent_);
  w.U32(static_cast<uint32_t>(glyphs_.size()));
  for (const auto& [cp, g] : glyphs_) {
    w.U32(cp);
    for (float f : {g.u0, g.v0, g.u1, g.v1, g.xoff, g.yoff, g.w, g.h, g.advance}) w.F32(f);
  }
  w.U32(static_cast<uint32_t>(kerning_.size()));
  for (const auto& [pair, k] : kerning_) {
    w.U32(static_cast<uint32_t>(pair >> 32));
    w.U32(static_cast<uint32_t>(pair));
    w.F32(k);
  }
  w.U32(static_cast<uint32_t>(atlasWidth));
  w.U32(static_cast<uint32_t>(atlasHeight));
  // The distance field takes the rest of the file, one byte per pixel, and needs no length of its
  // own: width times height gives it.
  w.bytes.append(reinterpret_cast<const char*>(sdf.data()), sdf.size());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(w.bytes.data(), static_cast<std::streamsize>(w.bytes.size()));
  out.close();
  if (!out) return fail("could not write baked font to " + path);
  return true;
}

// Fills a separate Font and moves it over this one at the end, so a faulty file leaves the loaded
// font as it was.
bool Font::LoadBaked(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "baked font '" + path + "': " + why;
    return false;
  };
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return fail("cannot open it");
  // One read: a byte at a time is slow where the browser's file system sits under it.
  std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) return fail("cannot read it");
  if (bytes.size() < sizeof kMagic || bytes.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
    return fail("not a baked font file");
  Reader r{bytes, sizeof kMagic};
  // The tests run left to right, which keeps the two reads in file order. A file cut short here
  // gives 0 and is refused as a mismatch.
  if (r.U32() != static_cast<uint32_t>(kBakeSize) || r.U32() != static_cast<uint32_t>(kSpread))
    return fail("baked at another size; bake it again");
  Font f;
  f.lineHeight_ = r.F32();
  f.ascent_ = r.F32();
  // Counts are checked against the bytes left before anything is reserved.
  const uint32_t glyphCount = r.U32();
  // A glyph takes 40 bytes: 4 for the code point and 9 floats of 4. With 4000 bytes left, a count
  // of 100 passes and 101 fails.
  if (!r.ok || glyphCount > (bytes.size() - r.at) / 40) return fail("glyph table cut short");
  for (uint32_t i = 0; i < glyphCount; ++i) {
    const uint32_t cp = r.U32();
    Glyph g;
    for (float* f32 : {&g.u0, &g.v0, &g.u1, &g.v1, &g.xoff, &g.yoff, &g.w, &g.h, &g.advance})
      *f32 = r.F32();
    // Requires strictly rising code points, which rules out duplicates as well as a wrong order;
    // Find depends on it.
    if (!f.glyphs_.empty() && f.glyphs_.back().first >= cp) return fail("glyphs out of order");
    f.glyphs_.emplace_back(cp, g);
  }
  const uint32_t pairCount = r.U32();
  // A pair takes 12 bytes: two code points and a float.
  if (!r.ok || pairCount > (bytes.size() - r.at) / 12) return fail("kerning table cut short");
  for (uint32_t i = 0; i < pairCount; ++i) {
    // The two declarators are evaluated in order, so a gets the left code point, as SaveBaked
    // wrote it.
    const uint64_t a = r.U32(), b = r.U32();
    const uint64_t key = a << 32 | b;
    if (!f.kerning_.empty() && f.kerning_.back().first >= key) return fail("kerning out of order");
    f.kerning_.emplace_back(key, r.F32());
  }
  f.atlasWidth = static_cast<int>(r.U32());
  f.atlasHeight = static_cast<int>(r.U32());
  // The remaining bytes must match the image exactly, so extra data at the end is refused like
  // missing data.
  if (!r.ok || f.atlasWidth <= 0 || f.atlasHeight <= 0 || f.atlasWidth > 4096 ||
      f.atlasHeight > 4096 ||
      bytes.size() - r.at != static_cast<size_t>(f.atlasWidth) * f.atlasHeight)
    return fail("distance field does not match its size");
  if (!f.Find('?')) return fail("no '?' glyph to stand in for missing ones");
  f.sdf.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.at), bytes.end());
  *this = std::move(f);
  return true;
}

// Returns null for a code point that was not baked. The pointer leads into glyphs_, so it must not
// be kept across a later Load or LoadBaked.
const Glyph* Font::Find(uint32_t codepoint) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                             [](const auto& g, uint32_t cp) { return g.first < cp; });
  return it != glyphs_.end() && it->first == codepoint ? &it->second : nullptr;
}

// The order of the pair matters, since a fills the high half of the key: 'A' then 'V' is another
// entry than 'V' then 'A'.
float Font::Kerning(uint32_t a, uint32_t b) const {
  const uint64_t key = uint64_t{a} << 32 | b;
  auto it = std::lower_bound(kerning_.begin(), kerning_.end(), key,
                             [](const auto& k, uint64_t want) { return k.first < want; });
  return it != kerning_.end() && it->first == key ? it->second : 0;
}

// Gives the width of the widest line at the given size. Advances of 0.5 and 0.6 with a kerning of
// -0.05 add up to 1.05, which at size 20 is 21.
float Font::MeasureWidth(const std::string& utf8, float size) const {
  const Glyph* fallback = Find('?');
  if (!fallback) return 0;  // not loaded
  float widest = 0, line = 0;
  uint32_t prev = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    // Moves pos past the character it decodes, which is what brings the loop to its end.
    uint32_t cp = NextCodepoint(utf8, pos);
    if (cp == '\n') {
      widest = std::max(widest, line);
      line = 0;
      // Keeps the last character of one line from being kerned with the first of the next.
      prev = 0;
      continue;
    }
    const Glyph* g = Find(cp);
    if (!g) {
      g = fallback;
      cp = '?';
    }
    if (prev) line += Kerning(prev, cp);
    line += g->advance;
    prev = cp;
  }
  // The last line has no newline to close it, so it is compared here.
  return std::max(widest, line) * size;
}

}  // namespace bs
