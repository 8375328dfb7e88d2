// What a scene may hold: numbers Box2D can place, and no more objects and colliders than a
// frame can step.
#include <gtest/gtest.h>

#include <string>

#include "data_test_support.h"
#include "platform/data/scene_loader.h"

namespace bs::datatest {
namespace {

// Gives the entries without the enclosing brackets, so a caller can append more after them. Names
// count from zero: Objects(2) yields {"name": "O0", "components": []}, {"name": "O1",
// "components": []}. The components text is repeated in each object as it stands.
std::string Objects(int count, const std::string& components = "") {
  std::string list;
  for (int i = 0; i < count; ++i)
    list += (i ? ", " : "") + std::string("{\"name\": \"O") + std::to_string(i) +
            "\", \"components\": [" + components + "]}";
  return list;
}

// Loads t.json; the error, or "" when it loaded.
std::string Load(ContentDir& dir, const std::string& scene, int frames = 0) {
  // Each call overwrites t.json and builds a new host, so no world is carried from one scene to
  // the next and one folder can serve a whole test.
  dir.Write("t.json", scene);
  HeadlessHost host(OptionsFor(dir), RegisterForTests);
  std::string err;
  if (!LoadSceneFile(host.world(), dir.path(), "t.json", &err)) {
    // After a refusal the world may still list objects, but each has to be marked destroyed. The
    // check does not stop the function, so the caller still gets the message to compare.
    for (Object* o : host.world().objects()) EXPECT_TRUE(o->destroyed()) << o->Path();
    // Cuts the content folder and the slash after it, which leaves "t.json: ...". A message that
    // does not begin with the folder comes back whole, so the comparison at the caller shows it.
    return err.substr(0, dir.path().size()) == dir.path() ? err.substr(dir.path().size() + 1) : err;
  }
  // With the default of 0 frames the scene is only loaded. A count makes the world step as well,
  // which a scene at the bounds has to withstand.
  for (int i = 0; i < frames; ++i) host.RunFrame();
  return "";
}

// Two kinds of refusal are checked: a single number beyond the range, quoted as it was read, and a
// number in range that lands outside once the parents' scales are applied, quoted as the resulting
// world vector.
TEST(SceneLimits, NumbersBeyondWhatBox2DCanPlaceAreRefusedByName) {
  const std::string range = " is out of range: a scene's numbers lie within -1000000 to 1000000";
  // The expected text is the whole message, so the printed form of numbers matters too: 3e6
  // appears as 3000000, but 1e7 as 1e+07. In the scaled cases the product is what counts: 2000
  // under a scale of 1000 is 2000000. The template case is refused although no copy of it is
  // placed.
  const struct {
    const char* what;
    std::string scene;
    std::string expected;
  } cases[] = {
      // clang-format off
      {"far away", R"({"objects": [{"name": "A", "position": [1e10, 1e10]}]})",
       R"(t.json: object "A", "position": 1e+10)" + range},
      {"far up", R"({"objects": [{"name": "A", "position": [0.5, 1e30]}]})",
       R"(t.json: object "A", "position": 1e+30)" + range},
      {"huge scale", R"({"objects": [{"name": "A", "scale": [1, -2e6]}]})",
       R"(t.json: object "A", "scale": -2000000)" + range},
      {"turned past counting", R"({"objects": [{"name": "A", "rotation": 1e30}]})",
       R"(t.json: object "A", "rotation": 1e+30)" + range},
      {"huge box", R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "size": [1e30, 1]}]}]})",
       R"(t.json: object "A", component BoxCollider, field "size": 1e+30)" + range},
      {"box far from its object", R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "offset": [0, 3e6]}]}]})",
       R"(t.json: object "A", component BoxCollider, field "offset": 3000000)" + range},
      {"speed", R"({"objects": [{"name": "A", "components": [{"type": "DataProbe", "speed": 1e7}]}]})",
       R"(t.json: object "A", component DataProbe, field "speed": 1e+07)" + range},
      {"point", R"({"objects": [{"name": "A", "components": [{"type": "DataProbe", "point": [0, -1e12]}]}]})",
       R"(t.json: object "A", component DataProbe, field "point": -1e+12)" + range},
      {"gravity", R"({"settings": {"gravity": [0, -1e9]}})",
       R"(t.json: "settings.gravity": -1e+09)" + range},
      {"moved by an override", R"({"objects": [{"name": "A"}], "overrides": {"A": {"position": [2e6, 0]}}})",
       R"(t.json: object "A", "position": 2000000)" + range},
      // Each number in range, carried out by a parent's scale.
      {"scaled parent", R"({"objects": [{"name": "P", "scale": [1000, 1000], "children": [{"name": "C", "position": [2000, 0]}]}]})",
       R"(t.json: object "P/C", "position": placed at [2000000, 0, 0] in the world, beyond 1000000)"},
      {"scales on scales", R"({"objects": [{"name": "P", "scale": [1000, 1], "children": [{"name": "C", "scale": [2000, 1]}]}]})",
       R"(t.json: object "P/C", "scale": scaled [2000000, 1, 1] in the world, beyond 1000000)"},
      {"scaled box", R"({"objects": [{"name": "P", "scale": [1000, 1000], "components": [{"type": "BoxCollider", "size": [1, 2000]}]}]})",
       R"(t.json: object "P", component BoxCollider, field "size": [1000, 2000000, 0] in the world, beyond 1000000)"},
      {"template part", R"({"templates": [{"name": "T", "scale": [1000, 1000], "children": [{"name": "C", "position": [0, 5000]}]}]})",
       R"(t.json: object "@T/C", "position": placed at [0, 5000000, 0] in the world, beyond 1000000)"},
      // clang-format on
  };
  ContentDir dir("limits-numbers");
  // The scene after this loop shows that the limit itself is allowed: "Far" sits at 1e6 directly,
  // and "C" reaches it as 1000 * 1000.
  for (const auto& c : cases) EXPECT_EQ(Load(dir, c.scene), c.expected) << c.what;

  // At the bounds a scene loads, and its bodies step and are looked through by rays.
  EXPECT_EQ(Load(dir, R"({"objects": [
      {"name": "Far", "position": [1e6, -1e6], "components": [{"type": "Rigidbody", "bodyType": "dynamic"},
        {"type": "BoxCollider", "size": [1e6, 1]}, {"type": "DataProbe", "speed": -1e6}]},
      {"name": "P", "scale": [1000, 1000], "children": [{"name": "C", "position": [1000, 1000],
        "components": [{"type": "BoxCollider"}]}]}]})",
                 5),
            "");
}

// Each limit is tried from both sides: a scene exactly at it loads, and the same scene with one
// entry more is refused.
TEST(SceneLimits, AScenePastItsObjectsOrCollidersIsRefused) {
  ContentDir dir("limits-count");
  const std::string box = R"({"type": "BoxCollider"})";
  EXPECT_EQ(Load(dir, "{\"objects\": [" + Objects(kMaxSceneObjects) + "]}"), "");
  const std::string tooMany = "more than " + std::to_string(kMaxSceneObjects) +
                              " objects in one scene (frame, templates and placed copies included)";
  EXPECT_EQ(Load(dir, "{\"objects\": [" + Objects(kMaxSceneObjects + 1) + "]}"),
            "t.json: " + tooMany);
  // A template's parts count, and so do those of each copy placed.
  const std::string templ = R"({"name": "T", "children": [{"name": "A"}, {"name": "B"}]})";
  std::string copies;
  // The template is three objects and each copy three more, so the loop adds copies while 3 + 3 *
  // copies stays within the limit. Were the limit 10, it would place two copies, 9 objects in all,
  // and a third would make 12. One further copy is therefore too many whatever the remainder.
  for (int i = 0; 3 * (i + 1) <= kMaxSceneObjects - 3; ++i)
    copies += (i ? ", " : "") + std::string("{\"name\": \"C") + std::to_string(i) +
              "\", \"template\": \"T\"}";
  EXPECT_EQ(Load(dir, "{\"templates\": [" + templ + "], \"objects\": [" + copies + "]}"), "");
  EXPECT_EQ(Load(dir, "{\"templates\": [" + templ + "], \"objects\": [" + copies +
                          ", {\"name\": \"X\", \"template\": \"T\"}]}"),
            "t.json: " + tooMany);

  // Each box sits on an object of its own, so the collider limit must stay below the object limit.
  // Otherwise the scenes here that are meant to load would hold too many objects.
  EXPECT_EQ(Load(dir, "{\"objects\": [" + Objects(kMaxSceneColliders, box) + "]}"), "");
  const std::string tooManyColliders = "more than " + std::to_string(kMaxSceneColliders) +
                                       " colliders in one scene (frame and placed copies included)";
  // Names start at O0, so the object numbered with the limit itself is the first one too many, and
  // the message names it.
  EXPECT_EQ(Load(dir, "{\"objects\": [" + Objects(kMaxSceneColliders + 1, box) + "]}"),
            "t.json: object \"O" + std::to_string(kMaxSceneColliders) + "\": " + tooManyColliders);
  // A template's colliders are in no world until it is copied.
  const std::string boxed = R"({"name": "T", "components": [{"type": "BoxCollider"}]})";
  EXPECT_EQ(Load(dir, "{\"templates\": [" + boxed + "], \"objects\": [" +
                          Objects(kMaxSceneColliders, box) + "]}"),
            "");
  // The same scene plus one copy of the template: the copy brings the one collider over the limit.
  // Here the message names no object.
  EXPECT_EQ(Load(dir, "{\"templates\": [" + boxed + "], \"objects\": [" +
                          Objects(kMaxSceneColliders, box) +
                          ", {\"name\": \"X\", \"template\": \"T\"}]}"),
            "t.json: " + tooManyColliders);
}

}  // namespace
}  // namespace bs::datatest
