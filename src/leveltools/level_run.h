#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/scripted_pointer.h"
#include "platform/math/vec.h"

namespace bs {
class World;
}

namespace lt {

// A level as the tools name it: by build index, scene name or file path.
struct LevelRef {
  std::string sceneArg;  // what the headless host loads
  std::string file;      // absolute path of the scene file
  std::string stem;      // the file's name without ".json": its solution's name
  std::string label;     // for messages: the scene name, or the file's stem
  int buildIndex = -1;   // -1 when the scene list does not hold the file
};

bool ResolveLevel(const std::string& arg, const std::string& contentDir, LevelRef* out,
                  std::string* error);
// Level scenes of the list (1-80, 90-96) whose file has a stored solution, each file once;
// the level scenes without one go to `without` when it is given.
std::vector<LevelRef> LevelsWithSolutions(const std::string& contentDir,
                                          std::vector<LevelRef>* without = nullptr);
std::string SolutionPath(const std::string& contentDir, const LevelRef& level);

// What a counter-search takes away from a level before its first frame, to prove that a win
// needs it.
struct Variation {
  bool noBoxes = false;     // every ammunition box gone
  bool noPads = false;      // every walking pad gone: no walk
  bool stillParts = false;  // turning bars stand still, walls that go stay
  int bounceLimit = 0;      // above 0: the level's bounce limit is at most this
  bool Any() const { return noBoxes || noPads || stillParts || bounceLimit > 0; }
};

namespace detail {
void ApplyVariation(bs::World& w, const Variation& v);
}

struct RunSpec {
  uint64_t seed = 1;
  double frameDt = 0.02;
  std::vector<bs::InputEvent> events;
  // Hard stop; a run normally ends as soon as its outcome is decided.
  double maxSeconds = 30;
  // Runs on until the level controller itself has stored the medal record of the win.
  bool confirm = false;
  bool trace = false;  // record every bullet's path
  Variation variation;
};

enum class Outcome { Won, Lost, Undecided };
const char* OutcomeName(Outcome o);

struct BulletPath {
  int shot = -1;  // index of the player's shot, -1 for an enemy's bullet
  std::vector<bs::Vec2> points;
  std::vector<bs::Vec2> bounces;
  std::vector<bs::Vec2> kills;
};

struct RunResult {
  Outcome outcome = Outcome::Undecided;
  std::string loss;  // why it was lost: "player dead", "no ammo", "enemies left"
  int score = 0;
  int medals = 0;
  int storedMedals = -1;  // the level's medal record, when confirmed
  int kills = 0, killsNeeded = 0;
  int puntos = 0;
  int ammoLeft = 0;
  int shotsFired = 0;
  bool playerDead = false;
  bool killedByEnemy = false;  // the player died of an enemy's bullet
  bool enemyFired = false;  // an enemy shot: only then can the seed change anything
  double time = 0;
  std::vector<int> thresholds;
  std::vector<int> banksPerShot;  // bounces of each player bullet before its last kill
  std::vector<int> killsPerShot;
  std::vector<int> killed;  // the enemies that died, by their order in the scene
  std::vector<bs::Vec2> shotFrom;  // the player's position at each release
  std::vector<BulletPath> paths;   // with trace
  std::vector<std::string> logErrors;
  std::string error;  // the level could not be run at all
};

RunResult RunLevel(const std::string& contentDir, const LevelRef& level, const RunSpec& spec);

int MedalsFor(int score, const std::vector<int>& thresholds);

}  // namespace lt
