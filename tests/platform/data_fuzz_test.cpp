/*
 * Damages one scene text in 640 random ways and feeds each result to LoadSceneText. A load that
 * succeeds must give a world that can run three frames; one that fails must give a one-line error
 * that starts with a file name, and leave no live object behind. Mutate makes the damage, three
 * kinds on the raw text and one on the parsed tree, while the fixture files the scene refers to
 * stay intact. The intact scene is loaded first, so that later failures can be put down to the
 * mutations.
 */
#include <gtest/gtest.h>

#include <random>

#include "data_test_support.h"
#include "platform/data/content.h"
#include "platform/data/scene_loader.h"
#include "platform/host/demo_behaviours.h"
#include "platform/services/json_text.h"

namespace bs::datatest {
namespace {

// A scene that uses every part of the format: frame, templates, references, overrides.
const char* kScene = R"({
  "frame": "frames/level.json",
  "settings": {"fixedDeltaTime": 0.02, "gravity": [0, 0], "layers": {"ignore": [[8, 9]]}},
  "templates": ["templates/shots.json", {"name": "Spark", "components": [{"type": "DataProbe", "target": "@Spark"}]}],
  "objects": [
    {"name": "Ball", "position": [0, 1], "rotation": 15, "scale": [1, 1],
     "components": [{"type": "Rigidbody", "bodyType": "dynamic", "gravityScale": 0},
                    {"type": "BoxCollider", "size": [1, 1], "bounciness": 1},
                    {"type": "DataProbe", "count": 2, "target": "Cam", "targets": ["Ball", "@Shot/Tip"],
                     "box": "Ball", "clip": "shot", "tint": [1, 0, 0, 1], "turn": 90, "point": [1, 2]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}],
     "children": [{"name": "Go", "components": [{"type": "RectElement", "size": [100, 40]},
       {"type": "Button", "onClick": [{"target": "Ball", "component": "DataProbe", "operation": "Bump"}]}]}]}
  ],
  "overrides": {"Cam": {"position": [0, 0, -10]}, "Cam#DataProbe": {"label": "cam"}}
})";

// Supplies the two files kScene names. They hold Cam and the Shot template with its child Tip,
// which the scene's references and overrides need to resolve.
void WriteFixture(const ContentDir& dir) {
  dir.Write("frames/level.json", R"({"objects": [{"name": "Cam", "tag": "MainCamera",
    "components": [{"type": "Camera"}, {"type": "DataProbe"}]}]})");
  dir.Write("templates/shots.json", R"({"templates": [{"name": "Shot",
    "components": [{"type": "DataProbe", "target": "@Shot/Tip"}], "children": [{"name": "Tip"}]}]})");
}

// Gathers pointers to the node and its descendants, parents first, so the root is at position 0.
// Iterating a scalar yields the scalar itself, so without the is_structured check the recursion
// would not end. The pointers hold only while the tree is unchanged.
void CollectNodes(Json& j, std::vector<Json*>& out) {
  out.push_back(&j);
  if (j.is_structured())
    for (auto& c : j) CollectNodes(c, out);
}

std::string Mutate(const std::string& base, int kind, std::mt19937& rng) {
  // Returns 0 to n - 1. The distribution includes both ends, and n must be at least 1, because 0 -
  // 1 would wrap to the largest size_t.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  std::string s = base;
  switch (kind) {
    case 0: {  // byte flips
      const int flips = 1 + static_cast<int>(pick(4));
      // Mostly JSON punctuation, digits and the reference marks, so that many flips change
      // structure; the last two are a control character and a byte that is not valid UTF-8.
      const std::string alphabet = "{}[]\",:0123456789.-eE@#/ntfaxyz\\ \x01\xff";
      for (int i = 0; i < flips; ++i) s[pick(s.size())] = alphabet[pick(alphabet.size())];
      return s;
    }
    case 1: {  // a deleted run
      const size_t at = pick(s.size());
      // The run stays inside the text: with 5 characters left, pick gives 0 to 4 and 1 to 5 are
      // removed.
      return s.erase(at, 1 + pick(std::min<size_t>(40, s.size() - at)));
    }
    case 2: {  // truncation
      // Keeps 0 to size - 1 characters, so at least one is lost and the result may be empty.
      return s.substr(0, pick(s.size()));
    }
    default: {  // a node swapped for a value of another type
      Json doc;
      std::string err;
      ParseJsonText(base, &doc, &err);
      std::vector<Json*> nodes;
      CollectNodes(doc, nodes);
      // Among these are 4294967296, one past the 32-bit unsigned range, 1e39, too large for a
      // float, and a reference to a template the fixture does not define.
      static const Json kValues[] = {nullptr,
                                     true,
                                     0,
                                     -5,
                                     4294967296.0,
                                     1e39,
                                     "text",
                                     "@Ghost",
                                     "Ball#7",
                                     Json::array(),
                                     Json::array({1, 2}),
                                     Json::object(),
                                     Json{{"name", "Z"}},
                                     -0.0};
      // The root can be picked too, turning the whole document into a bare value.
      Json* target = nodes[pick(nodes.size())];
      *target = kValues[pick(std::size(kValues))];
      // The dump is well-formed JSON again, so this kind gets past the parser and tests the checks
      // on types and references.
      return doc.dump();
    }
  }
}

// Whatever the bytes, the loader answers with a scene or with one clean line naming a file.
TEST(SceneLoaderFuzz, MutatedScenesLoadOrFailCleanly) {
  ContentDir dir("fuzz");
  WriteFixture(dir);
  {
    HeadlessHost host(OptionsFor(dir), RegisterForTests);
    ASSERT_TRUE(LoadContent(host.world(), dir.path(), nullptr));
    std::string err;
    ASSERT_TRUE(LoadSceneText(host.world(), dir.path(), "fuzz.json", kScene, &err)) << err;
  }
  // The fixed seed makes the run repeatable, so a failing text comes up again.
  std::mt19937 rng(20240611);
  int loaded = 0, failed = 0;
  for (int i = 0; i < 640; ++i) {
    // i % 4 gives each kind of damage 160 of the 640 turns.
    const std::string text = Mutate(kScene, i % 4, rng);
    // A new host each time keeps objects of an earlier scene from affecting the checks below.
    HeadlessHost host(OptionsFor(dir), RegisterForTests);
    ASSERT_TRUE(LoadContent(host.world(), dir.path(), nullptr));
    std::string err;
    if (LoadSceneText(host.world(), dir.path(), "fuzz.json", text, &err)) {
      ++loaded;
      for (int f = 0; f < 3; ++f) host.RunFrame();  // and the scene it made can run
    } else {
      ++failed;
      // Names the file it was reading: the scene, or a frame or template file it named.
      EXPECT_TRUE(err.rfind("fuzz.json: ", 0) == 0 || err.rfind(dir.path() + "/", 0) == 0 ||
                  err.rfind("/", 0) == 0)
          << err;
      EXPECT_EQ(err.find('\n'), std::string::npos) << err;
      // After a failure objects may still be listed, but each must already be marked destroyed.
      for (Object* o : host.world().objects()) EXPECT_TRUE(o->destroyed()) << text;
    }
  }
  // Both outcomes must actually occur, or the mutations are not reaching the loader.
  EXPECT_GT(loaded, 10);
  EXPECT_GT(failed, 200);
}

}  // namespace
}  // namespace bs::datatest
