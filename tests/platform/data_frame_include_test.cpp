// Frames made of parts: a frame's "include" list brings in files of frame objects.
#include <gtest/gtest.h>

#include "data_test_support.h"
#include "platform/data/scene_loader.h"

namespace bs::datatest {
namespace {

// Holds a part file that can't stand alone: its probe targets "Cam", which part.json does not
// define, so the reference resolves only if the including frame supplies that object.
class FrameInclude : public ::testing::Test {
 protected:
  ContentDir dir{"include"};
  void SetUp() override {
    dir.Write("frames/part.json", R"({"templates": [{"name": "Shot"}],
      "objects": [{"name": "Menu", "components": [{"type": "DataProbe", "target": "Cam",
                                                   "targets": ["@Shot"]}]}]})");
  }
  // Writes both texts, loads the scene into a new host and returns the error, or "" on success.
  // The scene text must name frames/level.json itself for the frame to be read. The World handed
  // out belongs to host_, so it lasts only until the next Load replaces that host.
  std::string Load(const std::string& frame, const std::string& scene, World** w = nullptr) {
    dir.Write("frames/level.json", frame);
    dir.Write("t.json", scene);
    host_ = std::make_unique<HeadlessHost>(OptionsFor(dir), RegisterForTests);
    std::string err;
    if (!LoadSceneFile(host_->world(), dir.path(), "t.json", &err)) return err;
    if (w) *w = &host_->world();
    return "";
  }
  std::unique_ptr<HeadlessHost> host_;
};

TEST_F(FrameInclude, PartsJoinAfterTheFrameAndBeforeTheScene) {
  World* w = nullptr;
  ASSERT_EQ(Load(R"({"include": ["frames/part.json"], "objects": [{"name": "Cam"}]})",
                 R"({"frame": "frames/level.json", "objects": [{"name": "Enemy"}],
                     "overrides": {"Menu#DataProbe": {"count": 4}}})",
                 &w),
            "");
  // Cam comes from the frame, Menu from the part and Enemy from the scene, so the list shows the
  // order in which the three were joined.
  std::vector<std::string> order;
  for (Object* o : w->objects()) order.push_back(o->name);
  EXPECT_EQ(order, (std::vector<std::string>{"Cam", "Menu", "Enemy"}));
  auto* probe = Get<DataProbe>(*w, "Menu");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->target, w->FindByPath("Cam"));  // parts see the frame's objects
  // The "@" prefix selects a template, so a template defined in a part is reachable too.
  EXPECT_EQ(probe->targets[0], w->FindTemplate("Shot"));
  EXPECT_EQ(probe->count, 4);  // and scenes override them like the frame's own
}

TEST_F(FrameInclude, FaultsNameThePart) {
  const std::string prefix = dir.path() + "/";
  // Valid JSON with an unknown component type, so the fault appears while the objects are built
  // and must still be traced to the part, not to the frame that included it.
  dir.Write("frames/bad.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
  dir.Write("frames/nesting.json", R"({"include": ["frames/part.json"]})");
  const std::string scene = R"({"frame": "frames/level.json"})";
  EXPECT_EQ(Load(R"({"include": ["frames/bad.json"]})", scene),
            prefix + R"(frames/bad.json: object "X": unknown component type "Nope")");
  EXPECT_EQ(Load(R"({"include": ["frames/missing.json"]})", scene),
            prefix + "frames/missing.json: file not found");
  // Here the part itself is sound and the list is at fault, so the error names the including
  // frame.
  EXPECT_EQ(Load(R"({"include": ["frames/part.json", "frames/part.json"]})", scene),
            prefix + R"(frames/level.json: "include": "frames/part.json" included twice)");
  // Includes go one level deep; the error names the part that tried to go further.
  EXPECT_EQ(Load(R"({"include": ["frames/nesting.json"]})", scene),
            prefix + R"(frames/nesting.json: "include": an included part cannot include others)");
  EXPECT_EQ(Load(R"({"include": "frames/part.json"})", scene),
            prefix + R"(frames/level.json: "include": expected an array of file names)");
  // The key belongs to frames only, so a scene that uses it gets the same answer as for a misspelt
  // key.
  EXPECT_EQ(Load(R"({})", R"({"frame": "frames/level.json", "include": ["frames/part.json"]})"),
            prefix + R"(t.json: "include": unknown key)");
}

}  // namespace
}  // namespace bs::datatest
