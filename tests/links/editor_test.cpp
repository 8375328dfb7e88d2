// The level editor played as a person plays it: every tool pressed and every piece dragged by
// held presses (down, then up a tenth of a second later) in the sim, the result read from the
// dump and from the draft the editor keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "links/level_link.h"
#include "links/level_scene.h"
#include "support/run_command.h"
#include "support/scratch.h"

namespace {

using bs::test::Scratch;
using Json = nlohmann::json;

// Where the editor's buttons are on the scripts' 1920 x 1080 screen (tools/gen_editor_scene.py).
std::map<std::string, std::pair<int, int>> Buttons() {
  const char* column[] = {"AddWall", "AddEnemy", "AddBox", "Delete", "TurnLeft", "TurnRight",
                          "Longer", "Shorter", "Thicker", "Thinner", "Patrol", "Speed"};
  const char* bar[] = {"Back", "Undo", "Redo", "AmmoDown", "AmmoUp", "BouncesDown", "BouncesUp",
                       "Reaction", "NextLook", "NextDraft", "Copy", "Try", "Prove", "Share"};
  std::map<std::string, std::pair<int, int>> at;
  for (int i = 0; i < 12; ++i) at[column[i]] = {960 + 672 + 192 * (i % 2), 540 + 470 - 144 * (i / 2)};
  for (int i = 0; i < 14; ++i) at[bar[i]] = {960 - 884 + 136 * i, 540 - 432};
  return at;
}

// A script of held presses and drags, half a second apart.
class Script {
 public:
  Script& Press(const std::string& button) {
    const auto [x, y] = Buttons().at(button);
    return Add("{\"t\": %.2f, \"type\": \"down\", \"screen\": [%d, %d]}", t_, x, y)
        .Add("{\"t\": %.2f, \"type\": \"up\"}", t_ + 0.1)
        .Wait();
  }
  Script& Drag(double fx, double fy, double tx, double ty) {
    Add("{\"t\": %.2f, \"type\": \"down\", \"world\": [%g, %g]}", t_, fx, fy);
    for (int i = 1; i <= 4; ++i)
      Add("{\"t\": %.2f, \"type\": \"move\", \"world\": [%g, %g]}", t_ + 0.05 * i,
          fx + (tx - fx) * i / 4, fy + (ty - fy) * i / 4);
    return Add("{\"t\": %.2f, \"type\": \"up\"}", t_ + 0.3).Wait();
  }
  Script& PressAt(int x, int y) {
    return Add("{\"t\": %.2f, \"type\": \"down\", \"screen\": [%d, %d]}", t_, x, y)
        .Add("{\"t\": %.2f, \"type\": \"up\"}", t_ + 0.1)
        .Wait();
  }
  Script& Shoot(double x, double y) {
    return Add("{\"t\": %.2f, \"type\": \"down\", \"world\": [%g, %g]}", t_, x, y)
        .Add("{\"t\": %.2f, \"type\": \"up\"}", t_ + 0.1)
        .Wait();
  }
  Script& Wait(double s = 0.5) {
    t_ += s;
    return *this;
  }
  std::string Text() const { return "{\"events\": [" + out_ + "]}"; }
  double end() const { return t_ + 0.5; }

 private:
  template <class... A>
  Script& Add(const char* f, A... a) {
    char b[160];
    std::snprintf(b, sizeof b, f, a...);
    out_ += (out_.empty() ? "" : ",\n") + std::string(b);
    return *this;
  }
  std::string out_;
  double t_ = 0.5;
};

Json Sim(const std::string& scene, const Script& s, const std::string& name, double extra = 0) {
  const std::string dir = Scratch(), in = dir + "/" + name + ".json";
  std::ofstream(in) << s.Text();
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.2f", s.end() + extra);
  const auto r = bs::test::RunCommand(std::string(BANKSHOT_BINARY) + " sim " + scene + " --input " + in +
                                          " --seconds " + secs + " --seed 1",
                                      dir + "/" + name);
  EXPECT_EQ(r.code, 0) << r.err;
  return Json::parse(r.out, nullptr, false);
}

Json EditorFields(const Json& dump) {
  for (const Json& o : dump["objects"])
    if (o["path"] == "Editor") return o["components"][0]["fields"];
  ADD_FAILURE() << "no editor in the dump";
  return Json::object();
}

links::Level Draft(const Json& fields) {
  links::LevelLink l;
  std::string err;
  EXPECT_TRUE(links::DecodeLevelLink(fields.value("draftLink", ""), &l, &err)) << err;
  return l.level;
}

TEST(Editor, PiecesArePlacedDraggedTurnedAndSizedByHeldPresses) {
  Script s;
  s.Press("AddWall").Press("Longer").Press("TurnLeft").Press("TurnLeft")
      .Press("AddEnemy").Drag(5, 0, 6, 2).Press("Patrol").Press("Speed").Press("Reaction")
      .Drag(-6, -3, -5, -2)
      .Press("AddBox").Drag(0, -3, 1.02, -3.98)
      .Press("AmmoUp").Press("BouncesDown").Press("NextLook");
  const Json f = EditorFields(Sim("Editor", s, "build"));
  EXPECT_EQ(f["walls"], 1);
  EXPECT_EQ(f["enemies"], 1);
  EXPECT_EQ(f["boxes"], 1);
  const links::Level l = Draft(f);
  ASSERT_EQ(l.walls.size(), 1u);
  EXPECT_EQ(l.walls[0].w, 40000);  // 3 units, one step longer
  EXPECT_EQ(l.walls[0].angle, 100000);
  ASSERT_EQ(l.enemies.size(), 1u);
  EXPECT_EQ(l.enemies[0].x, 60000);
  EXPECT_EQ(l.enemies[0].y, 20000);
  EXPECT_EQ(l.enemies[0].speed, 35000);  // patrol at the middle speed, then the next
  EXPECT_EQ(l.enemies[0].bx, 30000);
  EXPECT_EQ(l.enemies[0].react, 20000);
  EXPECT_EQ(l.playerX, -50000);
  EXPECT_EQ(l.playerY, -20000);
  ASSERT_EQ(l.boxes.size(), 1u);
  EXPECT_EQ(l.boxes[0].x, 10000);  // onto the 0.05 grid
  EXPECT_EQ(l.boxes[0].y, -40000);
  EXPECT_EQ(l.ammo, 4);
  EXPECT_EQ(l.bounces, 2);
  EXPECT_EQ(l.chapter, 2);
  EXPECT_EQ(links::LevelProblem(l), "");
}

TEST(Editor, UndoAndRedoStepThroughChangesAndTheDraftIsKept) {
  Script s;
  s.Press("AddWall").Press("AddEnemy").Drag(5, 0, 3, 3).Press("Undo").Press("Undo").Press("Redo");
  const Json d = Sim("Editor", s, "undo");
  const Json f = EditorFields(d);
  EXPECT_EQ(f["walls"], 1);
  EXPECT_EQ(f["enemies"], 1);
  const links::Level l = Draft(f);
  ASSERT_EQ(l.enemies.size(), 1u);
  EXPECT_EQ(l.enemies[0].x, 50000);  // the drag is undone, the enemy is back
  EXPECT_EQ(f["undoDepth"], 2);
  EXPECT_EQ(f["redoDepth"], 1);
  // The draft is in the additions store, slot 1; the next slot is a fresh level.
  EXPECT_EQ(d["additions"]["strings"]["draft.1"], f["draftLink"]);
  Script next;
  next.Press("AddWall").Press("NextDraft");
  const Json g = EditorFields(Sim("Editor", next, "slots"));
  EXPECT_EQ(g["draft"], 2);
  EXPECT_EQ(g["walls"], 0);
}

TEST(Editor, TheMainMenusCreateOpensItAndTryPlaysTheLevelThenComesBack) {
  // The main menu's Create, in its corner.
  Script open;
  open.Wait(1.0).PressAt(960 + 700, 540 - 420).Wait(2.0);
  const Json d = Sim("MainMenu", open, "create");
  EXPECT_EQ(d["scene"]["name"], "Editor");

  // An enemy in the open, tried: one shot at him wins, and the editor comes back.
  Script t;
  t.Press("AddEnemy").Press("Try").Wait(0.5).Shoot(5, 0).Wait(6.0);
  const Json after = Sim("Editor", t, "try");
  EXPECT_EQ(after["scene"]["name"], "Editor");
  EXPECT_EQ(EditorFields(after)["enemies"], 1);
  // The try was won: its record is the level played from a file's.
  EXPECT_EQ(after["prefs"]["ints"].value("level999", 0), 3) << after["prefs"].dump();
}

}  // namespace

namespace {

std::string StatusText(const Json& dump) {
  for (const Json& o : dump["objects"])
    if (o["path"] == "Canvas/Status") return o["components"][1]["fields"].value("text", "");
  return "";
}

TEST(Editor, ProveFindsAWinChecksItAndShareMakesALinkThatChecks) {
  Script s;
  s.Press("AddEnemy").Press("Share").Press("Prove").Wait(1.0).Press("Share");
  const Json d = Sim("Editor", s, "prove");
  const Json f = EditorFields(d);
  EXPECT_EQ(f["proofState"], 2) << StatusText(d);
  EXPECT_GT(f["candidatesTried"].get<int>(), 0);
  const std::string link = f.value("shareLink", "");
  ASSERT_FALSE(link.empty()) << StatusText(d);
  EXPECT_NE(StatusText(d).find("Link made"), std::string::npos) << StatusText(d);
  links::LevelLink l;
  std::string err;
  ASSERT_TRUE(links::DecodeLevelLink(link, &l, &err)) << err;
  // Thresholds from the win found: one enemy of 50 and two shots left over.
  EXPECT_EQ(l.level.thresholds, (std::array<int, 3>{50, 70, 90}));
  EXPECT_FALSE(l.proof.empty());
  const auto check = bs::test::RunCommand(std::string(BANKSHOT_BINARY) + " check '" + link + "' --jobs 2",
                                          Scratch() + "/check");
  EXPECT_EQ(check.code, 0) << check.out << check.err;
}

TEST(Editor, ALevelThatCannotBeProvenSaysWhyAndIsNotShared) {
  // The enemy dragged into the wall's middle.
  Script s;
  s.Press("AddWall").Press("Thicker").Press("Thicker").Press("AddEnemy").Drag(5, 0, 0, 0)
      .Press("Prove").Wait(1.0);
  EXPECT_EQ(StatusText(Sim("Editor", s, "refused")), "Not proven: Enemy1: overlaps Wall1 at the start");
  s.Press("Share");
  const Json d = Sim("Editor", s, "refuse");
  const Json f = EditorFields(d);
  EXPECT_EQ(f["proofState"], 3);
  EXPECT_EQ(f.value("shareLink", ""), "");
  EXPECT_NE(StatusText(d).find("Prove the level before sharing it"), std::string::npos) << StatusText(d);
}

}  // namespace

namespace {

TEST(Editor, CopyStartsFromALevelThePlayerHasOpened) {
  // A fresh player has level 1 open only; level 1 goes into a link.
  Script s;
  s.Press("Copy").Press("Copy");
  const Json f = EditorFields(Sim("Editor", s, "copy"));
  EXPECT_EQ(f["copyOf"], 1);
  links::Level level1;
  std::string err;
  ASSERT_TRUE(links::LevelFromScene(BANKSHOT_CONTENT_DIR, std::string(BANKSHOT_CONTENT_DIR) + "/levels/level01.json",
                                    &level1, nullptr, &err)) << err;
  EXPECT_TRUE(Draft(f) == level1);
}

}  // namespace
