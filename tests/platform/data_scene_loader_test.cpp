/*
 * Feeds small JSON scenes to the scene loader and checks either the error text or the world that
 * comes out. A test writes its files into a ContentDir, or passes the text directly, loads it into
 * the world of a new HeadlessHost, and then reads the objects and their DataProbe fields by path.
 * The last tests go below the loader, to the JSON parser and its shared documents. Two things
 * outlive a single host: DataProbe::lookFor, which its test must clear again, and the parsed
 * texts, which the whole process shares.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <thread>

#include "data_test_support.h"
#include "platform/data/content.h"
#include "platform/data/scene_loader.h"
#include "platform/services/json_text.h"

namespace bs::datatest {
namespace {

// The label also becomes part of the test's name, so two labels must still differ once everything
// but letters and digits is turned into underscores.
struct ErrorCase {
  const char* what;
  const char* scene;
  const char* expected;  // the whole message after the content folder
};

// GoogleTest finds this overload by the argument's type and prints the label in its output instead
// of the bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

class SceneErrors : public ::testing::TestWithParam<ErrorCase> {};

// The same helper files are written for each case, so a case can refer to them from its scene text
// alone. A fault in an included file has to be reported under that file's name, not under t.json.
TEST_P(SceneErrors, NameFileObjectAndField) {
  ContentDir dir("errors");
  dir.Write("frames/level.json", R"({"objects": [{"name": "Cam", "tag": "MainCamera"}]})");
  // A frame that itself asks for a frame, which the loader refuses.
  dir.Write("frames/nested.json", R"({"frame": "frames/level.json"})");
  // Cut off in the middle of an object, so that reading it fails inside the include while t.json
  // itself is well formed.
  dir.Write("templates/broken.json", R"({"templates": [{"name": "X",)");
  dir.Write("templates/shots.json", R"({"templates": [{"name": "Shot"}]})");
  dir.Write("t.json", GetParam().scene);
  HeadlessHost host(OptionsFor(dir), RegisterForTests);
  std::string err;
  // Stops here if the scene loads, since there would be no message to compare below.
  ASSERT_FALSE(LoadSceneFile(host.world(), dir.path(), "t.json", &err)) << GetParam().what;
  const std::string expected = dir.path() + "/" + GetParam().expected;
  // Only the beginning is compared. Some expected texts end early, such as "t.json: broken JSON:
  // ", where the parser's own wording follows. A message shorter than expected fails the
  // comparison, as substr stops at its end.
  EXPECT_EQ(err.substr(0, expected.size()), expected) << err;
  // A scene with a fault brings nothing to life.
  for (Object* o : host.world().objects()) EXPECT_TRUE(o->destroyed()) << o->Path();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, SceneErrors, ::testing::Values(
  ErrorCase{"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
            R"(t.json: object "A": unknown component type "Nope")"},
  ErrorCase{"unknown field", R"({"objects": [{"name": "A", "children": [{"name": "B",
              "components": [{"type": "DataProbe", "rangoVision": 3}]}]}]})",
            R"(t.json: object "A/B", component DataProbe, field "rangoVision": unknown field)"},
  ErrorCase{"private field", R"({"objects": [{"name": "A", "components": [{"type": "DataProbe", "hidden": 3}]}]})",
            R"(t.json: object "A", component DataProbe, field "hidden": private field)"},
  ErrorCase{"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "DataProbe", "speed": "fast"}]}]})",
            R"(t.json: object "A", component DataProbe, field "speed": expected a number)"},
  ErrorCase{"int out of range", R"({"objects": [{"name": "A", "components": [{"type": "DataProbe", "count": 4294967296}]}]})",
            R"(t.json: object "A", component DataProbe, field "count": whole number out of range)"},
  ErrorCase{"short vector", R"({"objects": [{"name": "A", "components": [{"type": "DataProbe", "point": [1]}]}]})",
            R"(t.json: object "A", component DataProbe, field "point": expected [x, y])"},
  ErrorCase{"array element", R"({"objects": [{"name": "A", "components": [{"type": "DataProbe", "targets": ["A", 4]}]}]})",
            R"(t.json: object "A", component DataProbe, field "targets": [1]: expected an object path or null)"},
  ErrorCase{"missing object", R"({"objects": [{"name": "A", "components": [{"type": "DataProbe", "target": "A/Nowhere"}]}]})",
            R"(t.json: object "A", component DataProbe, field "target": no object "A/Nowhere")"},
  ErrorCase{"missing template", R"({"objects": [{"name": "A", "components": [{"type": "DataProbe", "target": "@Ghost"}]}]})",
            R"(t.json: object "A", component DataProbe, field "target": no template "Ghost")"},
  ErrorCase{"missing template part", R"({"templates": ["templates/shots.json"], "objects": [{"name": "A",
              "components": [{"type": "DataProbe", "target": "@Shot/Trail"}]}]})",
            R"(t.json: object "A", component DataProbe, field "target": template "Shot" has no part "Trail")"},
  ErrorCase{"component index", R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider"},
              {"type": "DataProbe", "box": "A#2"}]}]})",
            R"(t.json: object "A", component DataProbe, field "box": "A" has 1 BoxCollider, not 3)"},
  ErrorCase{"no component there", R"({"objects": [{"name": "A", "components": [{"type": "DataProbe", "box": "A"}]}]})",
            R"(t.json: object "A", component DataProbe, field "box": "A" has no BoxCollider)"},
  ErrorCase{"unknown clip", R"({"objects": [{"name": "A", "components": [{"type": "DataProbe", "clip": "boom"}]}]})",
            R"(t.json: object "A", component DataProbe, field "clip": no clip "boom")"},
  ErrorCase{"object key typo", R"({"objects": [{"name": "A", "postion": [1, 2]}]})",
            R"(t.json: object "A", "postion": unknown key)"},
  ErrorCase{"bad layer", R"({"objects": [{"name": "A", "layer": 32}]})",
            R"(t.json: object "A", "layer": expected a layer number 0..31)"},
  ErrorCase{"nameless", R"({"objects": [{"name": "A", "children": [{"tag": "x"}]}]})",
            R"(t.json: object "A", "children": an object has no "name")"},
  ErrorCase{"slash in name", R"({"objects": [{"name": "A/B"}]})",
            R"(t.json: "objects": "name" must be)"},
  ErrorCase{"top-level typo", R"({"object": []})", R"(t.json: "object": unknown key)"},
  ErrorCase{"broken json", "{\"objects\": [\n{\"name\": \"A\",, }]}", "t.json: broken JSON: "},
  ErrorCase{"missing frame", R"({"frame": "frames/none.json"})", "frames/none.json: file not found"},
  ErrorCase{"frame in a frame", R"({"frame": "frames/nested.json"})",
            R"(frames/nested.json: "frame": a frame cannot have this)"},
  ErrorCase{"broken template file", R"({"templates": ["templates/broken.json"]})",
            "templates/broken.json: broken JSON: "},
  ErrorCase{"template twice", R"({"templates": ["templates/shots.json", {"name": "Shot"}]})",
            R"(t.json: object "@Shot": template defined twice (first in )"},
  ErrorCase{"bad step", R"({"settings": {"fixedDeltaTime": 0}})",
            R"(t.json: "settings.fixedDeltaTime": expected seconds in [0.001, 1])"},
  ErrorCase{"bad layer pair", R"({"settings": {"layers": {"ignore": [[1, 40]]}}})",
            R"(t.json: "settings.layers": "ignore": expected pairs of layers 0..31)"},
  ErrorCase{"override of nothing", R"({"frame": "frames/level.json", "overrides": {"Cam/Lens": {"active": false}}})",
            R"(t.json: "overrides": "Cam/Lens": no object "Cam/Lens")"},
  ErrorCase{"override of a missing component", R"({"frame": "frames/level.json", "overrides": {"Cam#Camera": {}}})",
            R"(t.json: object "Cam": no component Camera to override)"},
  ErrorCase{"override field", R"({"frame": "frames/level.json", "overrides": {"Cam": {"components": [{"type": "DataProbe"}]},
              "Cam#DataProbe": {"flag": 1}}})",
            R"(t.json: object "Cam", component DataProbe, field "flag": expected true or false)"},
  ErrorCase{"binding to nothing", R"({"objects": [{"name": "B", "components": [{"type": "Button",
              "onClick": [{"target": "Nope", "component": "DataProbe", "operation": "Bump"}]}]}]})",
            R"(t.json: object "B", Button.onClick[0] Nope DataProbe.Bump: no object "Nope")"}
), [](const ::testing::TestParamInfo<ErrorCase>& info) {
  // GoogleTest allows only letters, digits and underscores in the names of parameterized tests, so
  // "top-level typo" becomes top_level_typo.
  std::string name = info.param.what;
  // The cast to unsigned char below is needed because isalnum is undefined for a negative char.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});
// clang-format on

TEST(SceneLoader, RefusesTreesTooDeepToBeScenes) {
  // The text is balanced and valid JSON, so depth is the one thing wrong with it. The root takes
  // two levels, its object and the "objects" array, and each nested object two more. After 63 of
  // them the depth is 2 + 2 * 63 = 128, and the brace of the 64th is one too deep, long before the
  // 5000 end.
  ContentDir dir("deep");
  HeadlessHost host(OptionsFor(dir), RegisterForTests);
  std::string scene = R"({"objects": [)", tail = "]}";
  for (int i = 0; i < 5000; ++i) {
    scene += R"({"name": "n", "children": [)";
    // Closers go in front, so the innermost object is closed first.
    tail = "]}" + tail;
  }
  std::string err;
  // No file called deep.json is written: the name passed with the text serves the message.
  EXPECT_FALSE(LoadSceneText(host.world(), dir.path(), "deep.json", scene + tail, &err));
  // The reader stops it before the loader sees it, and says where.
  EXPECT_NE(err.find("deep.json"), std::string::npos) << err.substr(0, 200);
  EXPECT_NE(err.find("nested deeper than 128 levels at line 1, column "), std::string::npos)
      << err.substr(0, 200);
}

TEST(SceneLoader, SetsEveryKindOfValueAndResolvesForwardReferences) {
  ContentDir dir("values");
  HeadlessHost host(OptionsFor(dir), RegisterForTests);
  // Content goes in before the scene, because the scene's "clip": "shot" has to find a clip of
  // that name.
  ASSERT_TRUE(LoadContent(host.world(), dir.path(), nullptr));
  // A comes first but refers to B, B/C and the second box of B, none of which has been read at
  // that point, so references can only be resolved once all objects exist. B is inactive, which
  // must not hide it from a reference or a path lookup.
  const char* scene = R"({
    "objects": [
      {"name": "A", "tag": "Player", "layer": 9, "position": [1, 2], "rotation": 90, "scale": [2, 3],
       "components": [{"type": "DataProbe", "count": 3, "speed": 2.5, "flag": true, "label": "hi",
                       "point": [1, -1], "axis": [0, 0, -1], "tint": [0.5, 0.5, 0.5], "turn": 45,
                       "target": "B/C", "targets": ["B", null, "B/C"], "box": "B#1", "clip": "shot",
                       "enabled": false}]},
      {"name": "B", "active": false,
       "components": [{"type": "BoxCollider"}, {"type": "BoxCollider", "size": [2, 2]}],
       "children": [{"name": "C", "position": [0, 1, 5]}]}
    ]})";
  std::string err;
  ASSERT_TRUE(LoadSceneText(host.world(), dir.path(), "v.json", scene, &err)) << err;
  World& w = host.world();
  Object* a = w.FindByPath("A");
  Object* b = w.FindByPath("B");
  ASSERT_TRUE(a && b);
  auto* p = a->GetComponent<DataProbe>();
  EXPECT_EQ(a->tag, "Player");
  EXPECT_EQ(a->layer, 9);
  // Two numbers are enough for a position or a scale. The missing z becomes 0 for the position
  // here and 1 for the scale below, so a flat scene is not scaled away in depth.
  EXPECT_EQ(a->localPosition, Vec3(1, 2, 0));
  // Degrees go through a quaternion and back, so they are compared with a tolerance, while plain
  // numbers must match exactly.
  EXPECT_NEAR(a->localRotation.ZDegrees(), 90.f, 1e-4);
  EXPECT_EQ(a->localScale, Vec3(2, 3, 1));
  EXPECT_FALSE(p->enabled);
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->speed, 2.5f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->point, Vec2(1, -1));
  EXPECT_EQ(p->axis, Vec3(0, 0, -1));
  // A colour of three numbers is opaque: alpha becomes 1.
  EXPECT_EQ(p->tint, (Color{0.5f, 0.5f, 0.5f, 1.f}));
  EXPECT_NEAR(p->turn.ZDegrees(), 45.f, 1e-4);
  EXPECT_EQ(p->target, b->FindChild("C"));
  // A null in the list keeps its place as a null pointer, so the entries after it keep their
  // index.
  EXPECT_EQ(p->targets, (std::vector<Object*>{b, nullptr, b->FindChild("C")}));
  // The number after # counts components of the field's type from zero, so "B#1" is the second
  // BoxCollider, the one of size 2 by 2.
  EXPECT_EQ(p->box, b->GetComponents<BoxCollider>()[1]);
  ASSERT_NE(p->clip, nullptr);
  EXPECT_EQ(p->clip->name, "shot");
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(b->FindChild("C")->localPosition, Vec3(0, 1, 5));
}

TEST(SceneLoader, EveryObjectExistsBeforeTheFirstCreationHook) {
  ContentDir dir("order");
  HeadlessHost host(OptionsFor(dir), RegisterForTests);
  // Static, and read by each DataProbe when it is created, which happens during the load. It
  // therefore has to be set before the scene is loaded. The probe on "First" notes which of these
  // names it finds at that moment, and "Last" comes later in the text.
  DataProbe::lookFor = {"First", "Last"};
  std::string err;
  ASSERT_TRUE(LoadSceneText(host.world(), dir.path(), "o.json", R"({"objects": [
      {"name": "First", "components": [{"type": "DataProbe"}]},
      {"name": "Last"}]})",
                            &err))
      << err;
  // Cleared as soon as the load is done, or probes created in later tests would go on looking for
  // these names.
  DataProbe::lookFor.clear();
  auto* p = Get<DataProbe>(host.world(), "First");
  EXPECT_EQ(p->seenAtCreate, (std::vector<std::string>{"First", "Last"}));
  std::vector<std::string> order;
  // The world lists objects in the order of the text.
  for (Object* o : host.world().objects()) order.push_back(o->name);
  EXPECT_EQ(order, (std::vector<std::string>{"First", "Last"}));
}

// The shared frame comes first, a level adds its own objects and changes frame objects by
// path; templates are copied with their own references pointing into the copy.
TEST(SceneLoader, FrameOverridesAndTemplates) {
  ContentDir dir("frame");
  // The frame sets both the time step and gravity, and the level sets only gravity. That shows
  // whether settings are merged one by one or replaced as a block.
  dir.Write("frames/level.json", R"({
    "settings": {"fixedDeltaTime": 0.01, "gravity": [0, -1]},
    "templates": ["templates/bullets.json"],
    "objects": [
      {"name": "MainCamera", "tag": "MainCamera", "components": [{"type": "DataProbe", "count": 15}]},
      {"name": "Player", "children": [{"name": "FirePoint", "position": [0, 1]}],
       "components": [{"type": "DataProbe", "target": "@Bullet"}]}
    ]})");
  // The template points at its own child and box through "@Bullet" paths, and at "Player", an
  // object of the scene. A copy has to treat the two differently.
  dir.Write("templates/bullets.json", R"({"templates": [
    {"name": "Bullet", "tag": "BalaPlayer",
     "components": [{"type": "BoxCollider"}, {"type": "DataProbe", "target": "@Bullet/Trail",
                     "box": "@Bullet", "targets": ["Player", "@Bullet/Trail"]}],
     "children": [{"name": "Trail"}]}]})");
  // Overrides reach four kinds of target: a child object, a component, an object that gains a
  // child, and a template. The bullets file is listed here as well as in the frame, and naming one
  // file twice is no error, unlike two definitions of the same name in the "template twice" case.
  dir.Write("levels/l1.json", R"({
    "frame": "frames/level.json",
    "settings": {"gravity": [0, 0], "layers": {"ignore": [[8, 9]]}},
    "templates": ["templates/bullets.json"],
    "objects": [{"name": "Enemy1", "components": [{"type": "DataProbe", "target": "Player/FirePoint"}]}],
    "overrides": {
      "Player/FirePoint": {"position": [0.5, 0.75]},
      "MainCamera#DataProbe": {"count": 3},
      "Player": {"children": [{"name": "Waypoint", "components": [{"type": "DataProbe", "target": "Enemy1"}]}]},
      "@Bullet#DataProbe": {"speed": 20}
    }})");
  HeadlessHost host(OptionsFor(dir), RegisterForTests);
  std::string err;
  ASSERT_TRUE(LoadSceneFile(host.world(), dir.path(), "levels/l1.json", &err)) << err;
  World& w = host.world();

  std::vector<std::string> order;
  for (Object* o : w.objects()) order.push_back(o->Path());
  // Children follow their parent, so Waypoint comes before Enemy1 although both were added by the
  // level. The template and its parts are not in the world's list.
  EXPECT_EQ(order, (std::vector<std::string>{"MainCamera", "Player", "Player/FirePoint",
                                             "Player/Waypoint", "Enemy1"}));
  EXPECT_EQ(w.FindByPath("Player/FirePoint")->localPosition, Vec3(0.5f, 0.75f, 0));
  EXPECT_EQ(Get<DataProbe>(w, "MainCamera")->count, 3);
  EXPECT_EQ(Get<DataProbe>(w, "Player/Waypoint")->target, w.FindByPath("Enemy1"));
  EXPECT_EQ(Get<DataProbe>(w, "Enemy1")->target, w.FindByPath("Player/FirePoint"));
  EXPECT_FLOAT_EQ(w.settings().fixedDeltaTime, 0.01f);  // from the frame
  EXPECT_EQ(w.settings().gravity, Vec2(0, 0));          // the level's own
  // Row 8 of the matrix has one bit per layer. The pair [8, 9] clears bit 9, and bit 8 stays set:
  // layer 8 no longer meets layer 9 but still meets itself.
  EXPECT_EQ(w.settings().collisionMatrix[8] & (1u << 9), 0u);
  EXPECT_NE(w.settings().collisionMatrix[8] & (1u << 8), 0u);

  Object* templ = w.FindTemplate("Bullet");
  ASSERT_NE(templ, nullptr);
  EXPECT_EQ(Get<DataProbe>(w, "Player")->target, templ);
  auto* tp = templ->GetComponent<DataProbe>();
  // The override of "@Bullet#DataProbe" changes the template itself, which is why the copy spawned
  // below starts with 20 as well.
  EXPECT_EQ(tp->speed, 20.f);
  EXPECT_EQ(tp->target, templ->FindChild("Trail"));

  Object* copy = w.Spawn(templ, {4, 5, 0}, Quat::FromZ(30));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Bullet(Clone)");
  EXPECT_EQ(copy->tag, "BalaPlayer");
  auto* cp = copy->GetComponent<DataProbe>();
  EXPECT_EQ(cp->speed, 20.f);
  EXPECT_EQ(cp->target, copy->FindChild("Trail"));
  EXPECT_EQ(cp->box, copy->GetComponent<BoxCollider>());
  // References into the template are moved to the matching part of the copy, while one to an
  // object of the scene is kept. So the first entry is still the scene's Player, and the second is
  // the copy's own Trail.
  EXPECT_EQ(cp->targets, (std::vector<Object*>{w.FindByPath("Player"), copy->FindChild("Trail")}));
  // The template itself keeps pointing at its own parts.
  EXPECT_EQ(tp->target, templ->FindChild("Trail"));
}

// Files are parsed once per text for the whole process (the level tools load one scene
// thousands of times): a second load sees the same scene, and a file edited in between is
// read as it is now, an include as much as the scene itself.
TEST(SceneLoader, LoadsAgainTheSameAndAnEditedFileAsItIsNow) {
  ContentDir dir("reload");
  // Rewrites only the frame. The text of the level stays the same, so a result remembered for the
  // level alone would hide the edit.
  auto level = [&](int count) {
    dir.Write("frames/level.json", R"({"objects": [{"name": "MainCamera", "components": [
      {"type": "DataProbe", "count": )" + std::to_string(count) + "}]}]}");
  };
  dir.Write("levels/l1.json", R"({"frame": "frames/level.json", "objects": [{"name": "E"}]})");
  // Each load gets a host of its own, so nothing but the process-wide parse can carry over. A
  // missing probe gives -1, which cannot be mistaken for any count written here.
  auto countAfterLoad = [&] {
    HeadlessHost host(OptionsFor(dir), RegisterForTests);
    std::string err;
    EXPECT_TRUE(LoadSceneFile(host.world(), dir.path(), "levels/l1.json", &err)) << err;
    auto* probe = Get<DataProbe>(host.world(), "MainCamera");
    return probe ? probe->count : -1;
  };
  level(4);
  EXPECT_EQ(countAfterLoad(), 4);
  // The second load of the same texts must give the same scene, so a load may not change the
  // parsed document it shares.
  EXPECT_EQ(countAfterLoad(), 4);
  level(9);
  EXPECT_EQ(countAfterLoad(), 9);
  // Breaks a file that has loaded well three times. The loader has to report the new text as
  // broken and not fall back on the earlier parse.
  dir.Write("levels/l1.json", R"({"frame": "frames/level.json", "objects": [)");
  HeadlessHost host(OptionsFor(dir), RegisterForTests);
  std::string err;
  EXPECT_FALSE(LoadSceneFile(host.world(), dir.path(), "levels/l1.json", &err));
  EXPECT_NE(err.find("broken JSON"), std::string::npos) << err;
}

TEST(SceneLoader, OverrideOfTheSecondComponentOfAType) {
  ContentDir dir("second");
  HeadlessHost host(OptionsFor(dir), RegisterForTests);
  std::string err;
  // "A#DataProbe#1" gives the type and then a zero-based index. "A" without a # addresses the
  // object itself, so both overrides apply side by side.
  ASSERT_TRUE(LoadSceneText(host.world(), dir.path(), "s.json", R"({
    "objects": [{"name": "A", "components": [{"type": "DataProbe"}, {"type": "DataProbe"}]}],
    "overrides": {"A#DataProbe#1": {"count": 2}, "A": {"tag": "Enemy", "active": false}}})",
                            &err))
      << err;
  Object* a = host.world().FindByPath("A");
  auto probes = a->GetComponents<DataProbe>();
  // The first probe keeps its default, so the index did not fall back to the first component of
  // the type.
  EXPECT_EQ(probes[0]->count, 0);
  EXPECT_EQ(probes[1]->count, 2);
  EXPECT_EQ(a->tag, "Enemy");
  EXPECT_FALSE(a->activeSelf());
}

}  // namespace
}  // namespace bs::datatest

namespace bs::datatest {
namespace {

TEST(SceneLoader, ObjectsPlacedFromTemplatesAreCopiesWithTheirOwnParts) {
  ContentDir dir("place");
  // "template" makes an object a copy under its own name. Its own keys add to what the template
  // gives: Guard1 gets Extra beside the copied Eye. Overrides come after the copying, so Guard2
  // can change a component it only has through the template.
  dir.Write("t.json", R"({
    "templates": [{"name": "Guard", "tag": "Enemy",
                   "components": [{"type": "DataProbe", "count": 4, "target": "@Guard/Eye"}],
                   "children": [{"name": "Eye", "position": [0, 0.5]}]}],
    "objects": [
      {"name": "Post"},
      {"name": "Guard1", "template": "Guard", "position": [3, 1],
       "children": [{"name": "Extra"}]},
      {"name": "Guard2", "template": "Guard", "position": [-3, 1]}
    ],
    "overrides": {"Guard2#DataProbe": {"count": 9, "target": "Post"}}})");
  HeadlessHost host(OptionsFor(dir), RegisterForTests);
  std::string err;
  ASSERT_TRUE(LoadSceneFile(host.world(), dir.path(), "t.json", &err)) << err;
  World& w = host.world();
  auto* g1 = Get<DataProbe>(w, "Guard1");
  auto* g2 = Get<DataProbe>(w, "Guard2");
  ASSERT_NE(g1, nullptr);
  ASSERT_NE(g2, nullptr);
  EXPECT_EQ(w.FindByPath("Guard1")->tag, "Enemy");
  EXPECT_EQ(g1->count, 4);
  EXPECT_EQ(g1->target, w.FindByPath("Guard1/Eye")) << "its own eye, not the template's";
  EXPECT_NE(w.FindByPath("Guard1/Extra"), nullptr);
  // The Eye sits at x 0 inside the template, so under Guard1 at x 3 its world position is 3.
  EXPECT_NEAR(w.FindByPath("Guard1/Eye")->Position().x, 3.f, 1e-6f);
  EXPECT_EQ(g2->count, 9);
  EXPECT_EQ(g2->target, w.FindByPath("Post"));
  // The 9 set on Guard2 must not reach the template, which shows that the copy has a component of
  // its own.
  EXPECT_EQ(w.FindTemplate("Guard")->GetComponent<DataProbe>()->count, 4);
  // Guard1 and Guard2 only. The template carries the tag too, but a search of the world does not
  // find it.
  EXPECT_EQ(w.FindAllWithTag("Enemy").size(), 2u);

  // An unknown name and a value that is not a name. Both messages have to mention the "template"
  // key.
  for (const char* bad : {R"({"objects": [{"name": "X", "template": "Nobody"}]})",
                          R"({"objects": [{"name": "X", "template": 3}]})"}) {
    dir.Write("bad.json", bad);
    HeadlessHost h2(OptionsFor(dir), RegisterForTests);
    EXPECT_FALSE(LoadSceneFile(h2.world(), dir.path(), "bad.json", &err));
    EXPECT_NE(err.find("\"template\""), std::string::npos) << err;
  }
}

// Threads keep tables of their own in front of the shared one; a text is still parsed once
// for the whole process, and an edited text or a broken one is never taken for another.
TEST(SharedParse, OneDocumentPerTextOnEveryThread) {
  const std::string text = R"({"objects": [], "comment": "shared parse test"})";
  std::string err;
  // Held until the end of the test. While this pointer keeps the document alive no other can take
  // its address, so comparing addresses below tells whether two calls gave the same document.
  const auto here = ParseJsonTextShared(text, &err);
  ASSERT_NE(here, nullptr) << err;
  std::shared_ptr<const Json> there, again;
  // The thread asks twice: once when it has not seen the text, and once when it has. Joining it
  // before the pointers are read avoids a race on them.
  std::thread([&] {
    there = ParseJsonTextShared(text, nullptr);
    again = ParseJsonTextShared(text, nullptr);
  }).join();
  EXPECT_EQ(there.get(), here.get());
  EXPECT_EQ(again.get(), here.get());
  EXPECT_EQ(ParseJsonTextShared(text, nullptr).get(), here.get());

  // A trailing space changes the text but not its meaning, so this has to be a separate document
  // with equal content.
  const auto edited = ParseJsonTextShared(text + " ", nullptr);
  ASSERT_NE(edited, nullptr);
  EXPECT_NE(edited.get(), here.get());
  EXPECT_EQ(*edited, *here);
  // Asked twice, with the message cleared in between: a failure must not be remembered as a
  // document, and the second call must explain itself again.
  for (int i = 0; i < 2; ++i) {
    err.clear();
    EXPECT_EQ(ParseJsonTextShared(R"({"objects": [)", &err), nullptr);
    EXPECT_FALSE(err.empty());
  }
}

// Arrays and objects in turn, `depth` deep, on a second line; and the column where the
// bracket one past the limit opens.
std::pair<std::string, int> NestedText(int depth) {
  // Builds the text from the outside in. A depth of 2 gives [{"k": 0}] on the second line, after
  // two spaces. If the depth does not pass the limit, the returned column stays 0.
  std::string open = "\n  ", close;
  int pastLimit = 0;
  for (int i = 0; i < depth; ++i) {
    // The line break is character 0, so the length so far equals the column of the next bracket.
    // With a limit of 128 that is 3 for the start, plus 64 times "[" and 64 times the six
    // characters of {"k": before it, so column 451.
    if (i == kMaxJsonDepth) pastLimit = static_cast<int>(open.size());  // 1-based, after "\n"
    open += i % 2 ? R"({"k": )" : "[";
    close = (i % 2 ? "}" : "]") + close;
  }
  return {open + "0" + close, pastLimit};
}

TEST(JsonText, NestingUpToTheLimitParsesOneLevelDeeperIsRefusedWhereItOpens) {
  Json doc;
  std::string err;
  EXPECT_TRUE(ParseJsonText(NestedText(kMaxJsonDepth).first, &doc, &err)) << err;
  const auto [deeper, column] = NestedText(kMaxJsonDepth + 1);
  EXPECT_FALSE(ParseJsonText(deeper, &doc, &err));
  // The 128 is written out here and in the test of deep scenes, so a change of kMaxJsonDepth has
  // to be followed in both.
  EXPECT_EQ(err, "arrays and objects nested deeper than 128 levels at line 2, column " +
                     std::to_string(column));
}

}  // namespace
}  // namespace bs::datatest
