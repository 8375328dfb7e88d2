/*
 * Maps text alignments to and from the lowercase names used in data.
 */
#include "platform/ui/text.h"

namespace bs {

const char* AlignmentName(TextAlignment a) {
  switch (a) {
    case TextAlignment::Left:
      return "left";
    case TextAlignment::Right:
      return "right";
    case TextAlignment::Center:
      break;
  }
  return "center";
}

bool FieldCodec<TextAlignment>::Set(TextAlignment& v, const Json& j, const LoadContext&,
                                    std::string& e) {
  // Comparing against AlignmentName keeps reading and writing to one spelling. Case matters, and
  // on failure v keeps its old value.
  for (TextAlignment a : {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right})
    if (j.is_string() && j.get<std::string>() == AlignmentName(a)) return v = a, true;
  e = "expected \"left\", \"center\" or \"right\"";
  return false;
}

}  // namespace bs
