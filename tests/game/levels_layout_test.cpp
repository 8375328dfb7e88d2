// The designed levels (content/levels/levelNN.json) are eighty puzzles, not eighty copies: no
// two share their walls, their enemies and the gunman's place, nor do so once one is mirrored
// or moved about the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bs::test {
namespace {

using Json = nlohmann::json;

// Walls and enemies share this type so that SameSet can compare either list.
struct Piece {
  float x, y, a, w, h;  // place, turn, size (0 for enemies)
};

// What identifies a level for the comparison. Its file name serves only for messages.
struct Layout {
  std::string file;
  std::vector<Piece> walls, enemies;
  float px = -6, py = -3;  // the frame's player place
};

// Reads one number of an array and gives the fallback when the value is no array, is too short or
// holds something else at that place, so incomplete level data does not throw here.
float Num(const Json& v, size_t i, float fallback = 0) {
  return v.is_array() && v.size() > i && v[i].is_number() ? v[i].get<float>() : fallback;
}

Layout Read(const Json& scene, const std::string& file) {
  Layout l;
  l.file = file;
  const Json& ov = scene.value("overrides", Json::object());
  if (ov.contains("Player") && ov["Player"].contains("position")) {
    l.px = Num(ov["Player"]["position"], 0);
    l.py = Num(ov["Player"]["position"], 1);
  }
  for (const Json& o : scene.value("objects", Json::array())) {
    const Json pos = o.value("position", Json::array({0, 0}));
    const float a = o.value("rotation", 0.f);
    // The block under the HUD is in every level and does not mirror with the room.
    if (o.value("name", "") == "HudBay") continue;
    if (o.value("template", "") == "Enemy") {
      l.enemies.push_back({Num(pos, 0), Num(pos, 1), a, 0, 0});
      continue;
    }
    for (const Json& c : o.value("components", Json::array()))
      if (c.value("type", "") == "BoxCollider" && !c.value("isTrigger", false)) {
        const Json size = c.value("size", Json::array({1, 1}));
        l.walls.push_back({Num(pos, 0), Num(pos, 1), a, Num(size, 0, 1), Num(size, 1, 1)});
      }
  }
  return l;
}

// Every piece of one list has a partner in the other within `tol` units (and degrees).
bool SameSet(std::vector<Piece> a, std::vector<Piece> b, float tol) {
  // With equal counts and each partner used once, matching a against b is enough; the reverse need
  // not be checked.
  if (a.size() != b.size()) return false;
  for (const Piece& p : a) {
    // Takes the first partner that fits, whatever the order of the lists. Turns are compared
    // modulo 180 degrees, since a box turned by half a circle covers the same area: 170 and -10
    // match. Their tolerance is ten times the other, so 0.25 units go with 2.5 degrees.
    auto it = std::find_if(b.begin(), b.end(), [&](const Piece& q) {
      return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol &&
             std::fabs(p.w - q.w) <= tol && std::fabs(p.h - q.h) <= tol &&
             std::fabs(std::remainder(p.a - q.a, 180.f)) <= tol * 10;
    });
    if (it == b.end()) return false;
    // Removes the partner so that two pieces cannot both claim it. The list is a copy, so the
    // caller's layout is untouched.
    b.erase(it);
  }
  return true;
}

// Two levels share a layout when the walls, the enemies and the gunman all stand where the
// other level has them, give or take a quarter of a unit.
bool SameLayout(const Layout& a, const Layout& b) {
  constexpr float kTol = 0.25f;
  return std::fabs(a.px - b.px) <= kTol && std::fabs(a.py - b.py) <= kTol &&
         SameSet(a.walls, b.walls, kTol) && SameSet(a.enemies, b.enemies, kTol);
}

// The layout mirrored left-right and/or top-bottom, then moved so the gunman stands at (x, y).
Layout Moved(const Layout& l, bool mirrorX, bool mirrorY, float x, float y) {
  const float sx = mirrorX ? -1.f : 1.f, sy = mirrorY ? -1.f : 1.f;
  const float dx = x - sx * l.px, dy = y - sy * l.py;
  Layout m = l;
  for (auto* list : {&m.walls, &m.enemies})
    for (Piece& p : *list) {
      p.x = sx * p.x + dx;
      p.y = sy * p.y + dy;
      if (mirrorX != mirrorY) p.a = -p.a;  // one mirror turns every angle the other way
    }
  m.px = x;
  m.py = y;
  return m;
}

// The same shape: one level, mirrored or not and moved so the gunmen meet, lays its walls and
// enemies where the other has them, give or take half a unit.
bool SameShape(const Layout& a, const Layout& b) {
  constexpr float kTol = 0.5f;
  for (bool mx : {false, true})
    for (bool my : {false, true}) {
      const Layout m = Moved(b, mx, my, a.px, a.py);
      if (SameSet(a.walls, m.walls, kTol) && SameSet(a.enemies, m.enemies, kTol)) return true;
    }
  return false;
}

// Reads the level files of the content folder in name order.
std::vector<Layout> DesignedLevels() {
  std::vector<Layout> out;
  const std::filesystem::path dir = std::filesystem::path(BANKSHOT_CONTENT_DIR) / "levels";
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // rfind with position 0 tests for a prefix only.
    if (name.rfind("level", 0) == 0 && e.path().extension() == ".json") files.push_back(e.path());
  }
  // Directory iteration has no defined order; sorting keeps the order of failure messages the same
  // between runs.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f);
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value.
    const Json scene = Json::parse(in, nullptr, false);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. A broken
    // file fails the test while the others are still compared.
    EXPECT_FALSE(scene.is_discarded()) << f;
    if (!scene.is_discarded()) out.push_back(Read(scene, f.filename().string()));
  }
  return out;
}

TEST(LevelLayouts, NoTwoDesignedLevelsShareOne) {
  const std::vector<Layout> levels = DesignedLevels();
  ASSERT_GE(levels.size(), 10u);
  for (size_t i = 0; i < levels.size(); ++i)
    for (size_t j = i + 1; j < levels.size(); ++j)
      EXPECT_FALSE(SameLayout(levels[i], levels[j]) || SameShape(levels[i], levels[j]))
          << levels[i].file << " and " << levels[j].file << " share a layout, or its shape";
}

TEST(LevelLayouts, AMirroredOrMovedCopyHasTheSameShape) {
  const Json base = Json::parse(R"({
    "overrides": {"Player": {"position": [-7, 2]}},
    "objects": [
      {"name": "Wall1", "position": [0, 1], "rotation": 30, "components": [{"type": "BoxCollider", "size": [0.5, 6]}]},
      {"name": "Enemy1", "template": "Enemy", "position": [6, 2.5], "rotation": -90},
      {"name": "Enemy2", "template": "Enemy", "position": [2, -3], "rotation": 20}]})");
  const Layout a = Read(base, "a");
  // Mirrored left-right about x = 0: every x and angle turned over.
  Json mirrored = base;
  mirrored["overrides"]["Player"]["position"] = Json::array({7, 2});
  mirrored["objects"][0]["position"] = Json::array({0, 1});
  mirrored["objects"][0]["rotation"] = -30;
  mirrored["objects"][1]["position"] = Json::array({-6, 2.5});
  mirrored["objects"][1]["rotation"] = 90;
  mirrored["objects"][2]["position"] = Json::array({-2, -3});
  mirrored["objects"][2]["rotation"] = -20;
  EXPECT_TRUE(SameShape(a, Read(mirrored, "m")));
  EXPECT_FALSE(SameLayout(a, Read(mirrored, "m")));
  // Everything one unit down: the same shape, not the same layout.
  Json moved = base;
  moved["overrides"]["Player"]["position"] = Json::array({-7, 1});
  moved["objects"][0]["position"] = Json::array({0, 0});
  moved["objects"][1]["position"] = Json::array({6, 1.5});
  moved["objects"][2]["position"] = Json::array({2, -4});
  EXPECT_TRUE(SameShape(a, Read(moved, "s")));
  EXPECT_FALSE(SameLayout(a, Read(moved, "s")));
  // Mirrored, but the wall left as it was: the slant tells them apart.
  Json slanted = mirrored;
  slanted["objects"][0]["rotation"] = 30;
  EXPECT_FALSE(SameShape(a, Read(slanted, "t")));
  // Moved, but an enemy left behind.
  Json left = moved;
  left["objects"][2]["position"] = Json::array({2, -3});
  EXPECT_FALSE(SameShape(a, Read(left, "u")));
}

// Guards the comparison itself: if SameLayout never found a match, the test above would pass for
// any content.
TEST(LevelLayouts, TheComparisonSeesWallsEnemiesAndThePlayer) {
  const Json base = Json::parse(R"({
    "overrides": {"Player": {"position": [-7, 2]}},
    "objects": [
      {"name": "Wall1", "position": [0, 1], "components": [{"type": "BoxCollider", "size": [0.5, 6]}]},
      {"name": "Zone", "position": [3, 3], "components": [{"type": "BoxCollider", "isTrigger": true}]},
      {"name": "Enemy1", "template": "Enemy", "position": [6, 2.5], "rotation": -90},
      {"name": "Enemy2", "template": "Enemy", "position": [2, -3]}]})");
  const Layout a = Read(base, "a");
  ASSERT_EQ(a.walls.size(), 1u);  // the trigger is no wall
  ASSERT_EQ(a.enemies.size(), 2u);

  // One edit to the base scene, given as a JSON pointer and a new value, and whether the layout
  // still counts as the same.
  struct Case {
    const char* change;
    const char* pointer;
    Json value;
    bool same;
  };
  const Case cases[] = {
      {"nothing", "/objects/0/name", "Wall1", true},
      {"enemies listed the other way round", "/objects/2/name", "Enemy1", true},
      {"a wall nudged by a hair", "/objects/0/position", Json::array({0.1, 1}), true},
      {"the player moved", "/overrides/Player/position", Json::array({-4, 2}), false},
      {"a wall longer", "/objects/0/components/0/size", Json::array({0.5, 4}), false},
      {"a wall turned", "/objects/0/rotation", 45, false},
      {"an enemy moved", "/objects/3/position", Json::array({2, 0}), false},
  };
  for (const Case& c : cases) {
    Json changed = base;
    // A missing last key is created by the write, which is how the first wall gets a rotation that
    // the base does not have.
    changed[Json::json_pointer(c.pointer)] = c.value;
    // A single pointer write cannot express a swap, so that case writes an unchanged name and
    // exchanges the two enemies here.
    if (std::string(c.change) == "enemies listed the other way round")
      std::swap(changed["objects"][2], changed["objects"][3]);
    EXPECT_EQ(SameLayout(a, Read(changed, "b")), c.same) << c.change;
  }
  Json extra = base;
  // The copy of the second enemy lands at index 4 and is then moved to a place of its own, so the
  // levels differ in the number of enemies.
  extra["objects"].push_back(base["objects"][3]);
  extra["objects"][4]["position"] = Json::array({-2, -3});
  EXPECT_FALSE(SameLayout(a, Read(extra, "c"))) << "one enemy more";
}

}  // namespace
}  // namespace bs::test
