/*
 * Translates BodyType to and from the words used for it in JSON, and declares the function that
 * registers the physics components.
 */
#pragma once
#include <string>

#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/services/json_text.h"

namespace bs {

// Scene data names body types by word.
template <>
struct FieldCodec<BodyType> {
  static const char* TypeName() { return "bodyType"; }
  static Json Get(const BodyType& v) {
    switch (v) {
      case BodyType::Kinematic:
        return "kinematic";
      case BodyType::Static:
        return "static";
      // Any value besides the two above is written as dynamic.
      default:
        return "dynamic";
    }
  }
  static bool Set(BodyType& v, const Json& j, const LoadContext&, std::string& e) {
    // Anything but a string becomes an empty word, matches no case and ends in the error branch,
    // which leaves v as it was.
    const std::string s = j.is_string() ? j.get<std::string>() : std::string();
    if (s == "dynamic") {
      v = BodyType::Dynamic;
    } else if (s == "kinematic") {
      v = BodyType::Kinematic;
    } else if (s == "static") {
      v = BodyType::Static;
    } else {
      e = "expected \"dynamic\", \"kinematic\" or \"static\", got " + JsonExcerpt(j);
      return false;
    }
    return true;
  }
};

// Rigidbody and BoxCollider.
void RegisterPhysicsComponents(Registry& registry);

}  // namespace bs
