#pragma once
#include <functional>
#include <string>

#include "leveltools/level_run.h"
#include "leveltools/solution.h"

namespace lt {

struct SolveOptions {
  int maxShots = -1;  // -1: the level's ammunition
  int jobs = 1;
  double budget = 60;  // seconds of wall time
  int beam = 8;        // unfinished shot sequences carried to the next shot
  std::function<void(const std::string&)> progress;  // one line at a time
  // A counter-search: the level with something taken away, and the wins it must not find.
  // It ends at the first three-medal win (found) or when the candidates run out.
  bool counter = false;
  Variation variation;
  int maxKillsPerShot = 0;     // above 0: a bullet that kills more is no win
  double latestRelease = 0;    // above 0: every shot released before this time
  long candidateBudget = 0;    // above 0: at most this many runs, a whole batch cut to fit
};

struct SolveResult {
  bool found = false;
  Solution solution;
  long candidates = 0;  // simulated runs
  double seconds = 0;
  std::string error;
};

// Shot by shot: each shot's angles come from tracing its bounce path off the walls (the
// laser's own ray casts) and keeping the angles whose path passes near a living enemy or his
// patrol line, at a few release times where anything moves; the best unfinished sequences are
// carried to the next shot and replayed as they are. The best win is then turned to the middle
// of each shot's aim window.
SolveResult Solve(const std::string& contentDir, const LevelRef& level, const SolveOptions& o);

}  // namespace lt
