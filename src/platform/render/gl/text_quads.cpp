/*
 * Breaks UTF-8 text into lines and turns their glyphs into quads for a draw list. AddText gets the
 * lines from LayoutLines, centres the block vertically by their number, then moves a pen along
 * each line by kerning and advance. Screen y grows upward, so each later line has a lower
 * baseline. Wrapping and alignment measure width through the same helper, so they agree on how
 * long a line is.
 */
#include "platform/render/gl/text_quads.h"

#include <algorithm>

namespace bs::gl {

namespace {

// Still null when the font has no '?' either, so callers must check.
const Glyph* GlyphOf(const Font& font, uint32_t cp) {
  const Glyph* g = font.Find(cp);
  return g ? g : font.Find('?');
}

float LineWidth(const Font& font, const std::string& line, float size) {
  return font.MeasureWidth(line, size);
}

// Greedy fill: words join the line until the next would pass maxWidth. An empty paragraph still
// yields one empty line, which keeps blank lines their height. Leading spaces vanish, because an
// empty line is replaced by the next word.
void WrapParagraph(const Font& font, const std::string& para, float size, float maxWidth,
                   std::vector<std::string>& out) {
  std::string line;
  size_t pos = 0;
  while (pos <= para.size()) {
    size_t space = para.find(' ', pos);
    if (space == std::string::npos) space = para.size();
    const std::string word = para.substr(pos, space - pos);
    const std::string candidate = line.empty() ? word : line + " " + word;
    // The empty test lets a word wider than maxWidth start a line, instead of pushing an empty one
    // before it.
    if (!line.empty() && LineWidth(font, candidate, size) > maxWidth) {
      out.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    pos = space + 1;
  }
  out.push_back(line);
}

}  // namespace

std::vector<std::string> LayoutLines(const Font& font, const std::string& utf8, float size,
                                     float maxWidth, bool wrap) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A trailing newline gives a last empty line: "a\n" becomes "a" and "".
  while (true) {
    size_t nl = utf8.find('\n', start);
    const std::string para =
        utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (wrap && maxWidth > 0.f)
      WrapParagraph(font, para, size, maxWidth, lines);
    else
      lines.push_back(para);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

void AddText(DrawList& out, const Font& font, const std::string& utf8, Rect rect,
             const TextStyle& style) {
  if (utf8.empty() || style.size <= 0.f || font.LineHeight() <= 0.f) return;
  const float s = style.size;
  const std::vector<std::string> lines = LayoutLines(font, utf8, s, rect.w, style.wrap);
  const float lineH = font.LineHeight() * s;
  // The block is centred on its cap-to-baseline span rather than the full line box, so
  // a single line sits visually in the middle of a button.
  const float ascent = font.Ascent() * s;
  const float capH = ascent * 0.72f;
  // LayoutLines returns at least one line, so the unsigned subtraction cannot wrap round.
  const float blockH = lineH * static_cast<float>(lines.size() - 1) + capH;
  // For one line with capH 20 in a rectangle 100 high at y = 0, the baseline is 50 + 10 - 20 = 40,
  // and the capitals span 40 to 60.
  float baseline = rect.y + rect.h * 0.5f + blockH * 0.5f - capH;
  // One screen pixel of edge ramp whatever the size.
  const float spreadPx = Font::kSpread * s / Font::kBakeSize;
  // Larger text gets a narrower ramp: a spread of 10 pixels gives 0.035, and 0.5 pixels would give
  // 0.7 but is held at 0.5. The inner floor avoids dividing by zero.
  const float smooth = std::clamp(0.35f / std::max(spreadPx, 1e-3f), 0.01f, 0.5f);

  for (const std::string& line : lines) {
    const float w = LineWidth(font, line, s);
    float pen = rect.x;
    if (style.alignment == TextAlignment::Center) pen = rect.x + (rect.w - w) * 0.5f;
    if (style.alignment == TextAlignment::Right) pen = rect.x + rect.w - w;
    uint32_t prev = 0;
    size_t pos = 0;
    while (pos < line.size()) {
      // Nothing else in the loop moves pos, so this call must advance it.
      const uint32_t cp = NextCodepoint(line, pos);
      const Glyph* g = GlyphOf(font, cp);
      if (!g) continue;
      if (prev) pen += font.Kerning(prev, cp) * s;
      prev = cp;
      if (g->w > 0.f && g->h > 0.f) {
        // yoff counts downward from the baseline, so a negative one puts the glyph's top above it.
        const float x0 = pen + g->xoff * s, y1 = baseline - g->yoff * s;
        const float x1 = x0 + g->w * s, y0 = y1 - g->h * s;
        const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const Vec2 uv[4] = {{g->u0, g->v1}, {g->u1, g->v1}, {g->u1, g->v0}, {g->u0, g->v0}};
        out.AddQuad(p, uv, style.color, true, smooth);
      }
      // Outside the size test, so that glyphs without a shape, such as a space, still move the
      // pen.
      pen += g->advance * s;
    }
    baseline -= lineH;
  }
}

}  // namespace bs::gl
