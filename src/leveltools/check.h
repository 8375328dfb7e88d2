#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "leveltools/level_run.h"
#include "leveltools/players.h"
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

constexpr long kCounterBudget = 1500;  // candidate runs of one counter-search

struct CheckOptions {
  int jobs = 1;
  bool table = false;
  std::string solutionPath;  // empty: the stored one
  bool everySeed = false;    // all 20 seeds for every replay, enemy shots or not
  // Shortfalls that a level is known to owe, by kind ("window", "stale", ...): reported, not
  // failed, until they are paid; an owed kind the level no longer falls short of is a problem.
  std::vector<std::string> owed;
  // What the level's win must use ("box", "walk", "moving", "multi", "bank:N", "wait:T"):
  // each proven by a counter-search that finds no three-medal win without it.
  std::vector<std::string> needs;
  long counterBudget = kCounterBudget;
};

struct LevelCheck {
  LevelRef level;
  std::vector<std::string> problems;  // "level: object: what", one per problem
  std::vector<std::string> owedLines;  // shortfalls of an owed kind, reported only
  // Figures for the table.
  int enemies = 0, shots = 0, score = 0, medals = 0;
  std::vector<int> banks, thresholds;
  double narrowest = 0;        // degrees
  std::vector<double> windows;  // each shot's, degrees
  bool staleRecord = false;  // the file's thresholds, score or windows differ from the measure
  double randomKillShare = -1;  // with the table only
  PlayerFigures novice, randomPlayer;  // with the table only
  double seconds = 0;
  int runs = 0;
  std::vector<std::string> claims;  // "box: held (1500 runs)", one per claim
  Solution measured;  // the solution with its measured shots, score and windows
};

constexpr double kWindowStep = 0.01;
// A thumb's floor: every window this wide, with the stored aim at least half of it from
// either edge.
constexpr double kMinWindow = 0.6;
constexpr double kMinEdge = kMinWindow / 2;
constexpr double kWindowCap = 3.0;  // measured this far each side of the aim
// Chapter medians of the levels' narrowest windows; the first two chapters teach.
constexpr double kMinChapterMedian = 1.5;
constexpr double kMinTeachingMedian = 2.0;
// The pace of the display the replays run at: phones at 30, monitors up to 144 a second.
// The first is the base run's.
constexpr int kFrameTimeCount = 5;
extern const double kFrameTimes[kFrameTimeCount];
constexpr int kDisplayFrame = 2;  // 1/60 s: where events are moved one at a time
constexpr int kSeeds = 20;

// Replays of a solution at the other frame times and one frame earlier and later, then with
// every other seed where an enemy fired; what went wrong, at most `maxFailures` lines.
std::vector<std::string> ReplayVariants(const std::string& contentDir, const LevelRef& level,
                                        const std::vector<bs::InputEvent>& events,
                                        bool enemyFiredAtFirst, int jobs, int* runs,
                                        size_t maxFailures, bool everySeed = false);

LevelCheck CheckLevel(const std::string& contentDir, const LevelRef& level,
                      const CheckOptions& options);

// A JSON object of lists of strings by label, {"Level36": ["box"], ...}: the owed list and
// the levels' claims.
bool LoadLabelLists(const std::string& path, std::map<std::string, std::vector<std::string>>* out,
                      std::string* error);

inline bool LoadOwed(const std::string& path,
                     std::map<std::string, std::vector<std::string>>* out, std::string* error) {
  return LoadLabelLists(path, out, error);
}

// The chapter (1-8) of a designed level, 0 for any other.
int ChapterOf(const LevelRef& level);
// The curve the scripted players must draw, with the table: the novice wins less from chapter
// to chapter, never with three medals after chapter 2, in at most a quarter of the games of
// chapters 6-8 and never on level 80, and enemies' fire kills him in chapter 3 and after.
// Problems by label ("Level75: ...", "Chapter6: ..."), the kind "curve".
std::vector<std::string> CurveProblems(const std::vector<LevelCheck>& checks);

// Problems of whole chapters: the median of their levels' narrowest windows under the floor.
// Only chapters whose ten levels are all among `checks` are judged.
std::vector<std::string> ChapterProblems(const std::vector<LevelCheck>& checks);

}  // namespace lt
