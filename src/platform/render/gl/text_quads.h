#pragma once
#include <string>
#include <vector>

#include "platform/render/font.h"
#include "platform/render/gl/draw_list.h"
#include "platform/ui/text.h"

namespace bs::gl {

struct TextStyle {
  float size = 40.f;  // pixels
  Color color;
  TextAlignment alignment = TextAlignment::Center;
  bool wrap = true;  // break lines at spaces to fit the rectangle's width
};

// Lines of `utf8` as drawn: split at newlines and, when wrapping, at the last space that
// keeps a line within `maxWidth` pixels (a word longer than that stands on its own line).
std::vector<std::string> LayoutLines(const Font& font, const std::string& utf8, float size,
                                     float maxWidth, bool wrap);

// The glyph quads of `utf8` inside `rect`, centred vertically and aligned horizontally.
// Code points the font lacks draw as '?'.
void AddText(DrawList& out, const Font& font, const std::string& utf8, Rect rect,
             const TextStyle& style);

}  // namespace bs::gl
