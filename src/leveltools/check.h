#pragma once
#include <functional>
#include <string>
#include <vector>

#include "leveltools/level_run.h"
#include "leveltools/solution.h"

namespace lt {

// The range of aim offsets around a shot that still wins: stepped outward in `step` degrees,
// one side then the other, until it is `need` wide or both sides fail; then, up to `cap` on
// each side, by doubling steps and halving back from the first failure.
struct Window {
  double lo = 0, hi = 0;  // offsets, lo <= 0 <= hi
  bool centreWins = false;
  int runs = 0;
  double Width() const { return hi - lo; }
};
Window FindWindow(const std::function<bool(double offset)>& wins, double step, double need,
                  double cap);
// The same window with up to `jobs` probes run at once (`wins` is then called from several
// threads, and for some offsets the search does not need); `runs` counts what it needed.
Window FindWindow(const std::function<bool(double offset)>& wins, double step, double need,
                  double cap, int jobs);

struct CheckOptions {
  int jobs = 1;
  bool table = false;
  std::string solutionPath;  // empty: the stored one
  bool everySeed = false;    // all 20 seeds for every replay, enemy shots or not
};

struct LevelCheck {
  LevelRef level;
  std::vector<std::string> problems;  // "level: object: what", one per problem
  // Figures for the table.
  int enemies = 0, shots = 0, score = 0, medals = 0;
  std::vector<int> banks, thresholds;
  double narrowest = 0;        // degrees
  double randomKillShare = -1;  // with the table only
  double seconds = 0;
  int runs = 0;
  Solution measured;  // the solution with its measured shots, score and windows
};

constexpr double kWindowStep = 0.01;
constexpr double kMinWindow = 0.3;
extern const double kFrameTimes[3];
constexpr int kSeeds = 20;

// Replays of a solution at the other frame times and one frame earlier and later, then with
// every other seed where an enemy fired; what went wrong, at most `maxFailures` lines.
std::vector<std::string> ReplayVariants(const std::string& contentDir, const LevelRef& level,
                                        const std::vector<bs::InputEvent>& events,
                                        bool enemyFiredAtFirst, int jobs, int* runs,
                                        size_t maxFailures, bool everySeed = false);

LevelCheck CheckLevel(const std::string& contentDir, const LevelRef& level,
                      const CheckOptions& options);

}  // namespace lt
