#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/math/vec.h"

namespace bs {

enum class TextAlignment { Left, Center, Right };

// A label drawn in its object's UI rectangle, vertically centred. The component's enabled
// flag is its visibility.
class Text : public Component {
 public:
  std::string text;
  int fontSize = 40;  // reference units
  Color color{0.196f, 0.196f, 0.196f, 1.f};
  TextAlignment alignment = TextAlignment::Center;
};

const char* AlignmentName(TextAlignment a);

template <>
struct FieldCodec<TextAlignment> {  // "left", "center" or "right"
  static const char* TypeName() { return "alignment"; }
  static Json Get(const TextAlignment& v) { return AlignmentName(v); }
  static bool Set(TextAlignment& v, const Json& j, const LoadContext&, std::string& e);
};

}  // namespace bs
