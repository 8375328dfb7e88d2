// Levels that place something on an off-screen destroyer, run through `bankshot sim` as a
// player's own level would be: whatever the destroyer takes, the game and its dump go on.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "support/run_command.h"
#include "support/scratch.h"

namespace bs::test {
namespace {

using Json = nlohmann::json;

// The pointer points into `dump`, so it lasts only as long as that document does. Null means
// nothing has this path, which is how the checks below see that an object is gone.
const Json* FindObject(const Json& dump, const std::string& path) {
  for (const Json& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

// Returns a copy of the fields. A missing object and a missing component both end in the same
// non-fatal failure and an empty object.
Json FieldsOf(const Json& dump, const std::string& path, const std::string& type) {
  if (const Json* o = FindObject(dump, path))
    for (const Json& c : (*o)["components"])
      if (c["type"] == type) return c["fields"];
  ADD_FAILURE() << "no " << type << " on " << path;
  return Json::object();
}

// A held press as a finger makes it: down, then up a tenth of a second later.
Json Press(double t, float x, float y) {
  // `Press(0.5, 3, 1)` gives a down at 0.5 s on (3, 1) and an up at 0.6 s with no position.
  // `Json::array` keeps the outer list an array, while the inner lists of key and value pairs
  // become objects.
  return Json::array(
      {{{"t", t}, {"type", "down"}, {"world", {x, y}}}, {{"t", t + 0.1}, {"type", "up"}}});
}

TEST(DestroyerPlacements, WhatADestroyerTakesLeavesNullsAndTheGameGoesOn) {
  Json twoPresses = Press(0.5, -5, -3.5);
  // Appended event by event, since pushing the whole array would nest it. The result is one flat
  // list at 0.5, 0.6, 1.5 and 1.6 s.
  for (const Json& e : Press(1.5, -5, -3.5)) twoPresses.push_back(e);
  const struct {
    const char* name;
    const char* overrides;
    const char* objects;
    Json presses;
    std::function<void(const Json& dump)> check;
  } cases[] = {
      {"an enemy, and another patrolling toward him",
       R"({"Enemy1#Enemy": {"speed": 0, "puntoA": "Enemy1", "puntoB": "Enemy1"},
           "Enemy2#Enemy": {"speed": 2, "puntoA": "Enemy2", "puntoB": "Enemy1"}})",
       R"([{"name": "Enemy1", "template": "Enemy", "position": [12, 0]},
           {"name": "Enemy2", "template": "Enemy", "position": [4, -2]}])",
       Press(0.5, 4, -2),
       [](const Json& d) {
         EXPECT_EQ(FindObject(d, "Enemy1"), nullptr);
         const Json sound = FieldsOf(d, "Main Camera", "SoundControl");
         // The removed enemy's slot stays as null instead of closing up, so the two enemies after
         // him keep their indexes.
         EXPECT_EQ(
             sound["enemies"],
             Json::parse(R"([null, "Enemy2/FirePoint/Fogonazo", "Guard/FirePoint/Fogonazo"])"));
         EXPECT_EQ(
             sound["enemyFogonazoAudio"],
             Json::parse(R"([null, "Enemy2/FirePoint/Fogonazo", "Guard/FirePoint/Fogonazo"])"));
         const Json patrol = FieldsOf(d, "Enemy2", "Enemy");
         // Enemy2 patrols between himself and Enemy1, so his waypoint and his current target both
         // referred to the removed object.
         EXPECT_EQ(patrol["puntoB"], nullptr);
         EXPECT_EQ(patrol["target"], nullptr);
         EXPECT_EQ(FieldsOf(d, "Main Camera", "GameControl")["disparos"], 1);
       }},
      {"an ammunition box, which has no body for the destroyer to meet", "{}",
       R"([{"name": "AmmoBox1", "template": "AmmoBox", "position": [-12, 0]}])", Press(0.5, 3, 1),
       [](const Json& d) {
         EXPECT_NE(FindObject(d, "AmmoBox1"), nullptr);
         EXPECT_EQ(FieldsOf(d, "Main Camera", "GameControl")["disparos"], 1);
       }},
      {"the player, whose hit area opens as he aims", R"({"Player": {"position": [0, 7.5]}})", "[]",
       Press(0.5, 3, 1),
       [](const Json& d) {
         EXPECT_EQ(FindObject(d, "Player"), nullptr);
         // The level and sound controllers outlive the player, so their references to him have to
         // read as null.
         EXPECT_EQ(FieldsOf(d, "Level", "LevelControl")["player"], nullptr);
         EXPECT_EQ(FieldsOf(d, "Main Camera", "SoundControl")["playerFogonazoAudio"], nullptr);
       }},
      {"a walking player, his pad pressed again once he is gone",
       R"({"Player": {"position": [-12, 0], "components": [{"type": "MoverPlayer", "speed": 4,
           "puntoA": "Path/A", "puntoB": "Path/B", "puntoC": "Path/C"}]}})",
       R"([{"name": "Path", "children": [{"name": "A", "position": [-7, -3.5]},
             {"name": "B", "position": [-7, 0]}, {"name": "C", "position": [-4, 1.5]}]},
           {"name": "Zona1", "position": [-5, -3.5], "layer": 2, "components": [
             {"type": "BoxCollider", "isTrigger": true, "size": [1.6, 1.6]},
             {"type": "ZonaPlayer", "movPlayer": "Player"}]}])",
       twoPresses,
       [](const Json& d) {
         EXPECT_EQ(FindObject(d, "Player"), nullptr);
         EXPECT_EQ(FieldsOf(d, "Zona1", "ZonaPlayer")["movPlayer"], nullptr);
         int pressed = 0;
         for (const Json& line : d["log"]) pressed += line["text"] == "pulsado zona 1";
         // The press at 1.5 s must be logged like the first, although `movPlayer` no longer has
         // anyone to move.
         EXPECT_EQ(pressed, 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string level = Scratch() + "/level.json", input = Scratch() + "/input.json",
                      dump = Scratch() + "/dump.json";
    // A guard out of everyone's way, so that no level is won before it starts.
    Json overrides = Json::parse(c.overrides), objects = Json::parse(c.objects);
    // With speed 0 and himself as both waypoints, he stays at (7, 3.5).
    overrides["Guard#Enemy"] = {{"speed", 0}, {"puntoA", "Guard"}, {"puntoB", "Guard"}};
    // Added after the case's own objects, which is why he comes last in the sound lists expected
    // above.
    objects.push_back({{"name", "Guard"}, {"template", "Enemy"}, {"position", {7, 3.5}}});
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // command reads it.
    std::ofstream(level) << Json{
        {"frame", "frames/level.json"},
        {"templates", {"templates/enemy.json", "templates/ammo.json"}},
        {"overrides", overrides},
        {"objects", objects}}.dump();
    std::ofstream(input) << Json{{"events", c.presses}}.dump();
    // Without this, a run that wrote no dump could be judged by one left from an earlier case.
    std::remove(dump.c_str());
    // Three seconds leave time for the latest event, the release at 1.6 s, to take effect.
    const CommandRun r = RunCommand(std::string(BANKSHOT_BINARY) + " sim " + level +
                                        " --seed 7 --seconds 3 --input " + input + " --content " +
                                        BANKSHOT_CONTENT_DIR + " --dump " + dump,
                                    Scratch() + "/sim");
    EXPECT_EQ(r.code, 0) << r.err;
    // With exceptions off, missing or broken text parses to a discarded value, which fails the
    // next expectation instead of throwing out of the loop.
    const Json d = Json::parse(Slurp(dump), nullptr, false);
    EXPECT_TRUE(d.is_object());
    // The checks index straight into the dump, so they run only on a parsed object from a
    // successful run. A failed case still lets the remaining ones run.
    if (r.code == 0 && d.is_object()) c.check(d);
  }
}

}  // namespace
}  // namespace bs::test
