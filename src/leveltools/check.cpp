/*
 * Decides whether a level is sound and its stored solution holds up. CheckLevel reads the starting
 * scene, tests the thresholds, plays the solution once, and builds on that run: ReplayVariants
 * repeats it at other paces and seeds, FindWindow measures how far a shot can be turned, and a
 * restricted search tries to refute what the win is said to need. A scene or solution that fails
 * ends the check early with partial figures. CurveProblems and ChapterProblems then work across
 * the finished LevelCheck records of many levels, which have to be gathered first.
 */
#include "leveltools/check.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "leveltools/level_info.h"
#include "leveltools/parallel.h"
#include "leveltools/solve.h"

namespace lt {

// The order matters. ReplayVariants leaves out the first entry unshifted, as the caller has
// already run it, and takes the pace for moving single events by the index kDisplayFrame, so an
// entry put in before 1/60 would change that pace.
const double kFrameTimes[kFrameTimeCount] = {1.0 / 50, 1.0 / 30, 1.0 / 60, 1.0 / 120, 1.0 / 144};

namespace {

// The search on whole steps: ask(k) says whether an offset of k steps still wins.
template <class Ask>
Window SearchWindow(Ask&& ask, double step, double need, double cap) {
  // The probe at zero is counted before it is made. If it loses, the window comes back as 0 to 0
  // with centreWins false, which is what sets it apart from a centre that wins with both
  // neighbours failing.
  Window w;
  w.runs = 1;
  if (!ask(0)) return w;
  w.centreWins = true;
  // Steps known to win to the left and to the right, as positive counts. lf and rf are set once
  // that side has met a failure, after which its count is final.
  int l = 0, r = 0;
  bool lf = false, rf = false;
  auto run = [&](int k) {
    ++w.runs;
    return ask(k);
  };
  // Every step counts until the window is wide enough: a hole there is a real fault.
  while ((!lf || !rf) && (l + r) * step < need - 1e-9) {
    // The right side moves when it is not ahead or when the left has ended, so the window grows
    // evenly: with a step of 0.01 and a need of 0.6 it stops at 30 steps each way. If one side
    // fails early, the other has to make up the rest. The 1e-9 above keeps a product a hair under
    // the need from costing one more probe.
    if (!rf && (r <= l || lf)) {
      if (run(r + 1)) ++r; else rf = true;
    } else if (!lf) {
      if (run(-(l + 1))) ++l; else lf = true;
    }
  }
  // Rounded to the nearest step, since a quotient such as 3.0 / 0.01 may land just under 300 and a
  // plain cast would lose a step.
  const int capSteps = static_cast<int>(std::lround(cap / step));
  for (int side : {1, -1}) {
    int& k = side > 0 ? r : l;
    // A side that failed in the fine walk already has its exact edge; going on would jump over
    // that failure.
    if (side > 0 ? rf : lf) continue;
    // The stride doubles after each win. From k = 30 with a cap of 300 the probes are 31, 33, 37,
    // 45, 61, 93, 157, 285 and 300, nine runs in place of 270.
    int g = 1;
    int fail = -1;
    while (k < capSteps) {
      const int next = std::min(capSteps, k + g);
      if (run(side * next)) {
        k = next;
        g *= 2;
      } else {
        fail = next;
        break;
      }
    }
    // Here k wins and fail loses, and halving keeps both true until they are neighbours. With 45
    // won and 61 lost the next probe is 53. When the cap was reached without a loss, fail is still
    // -1 and the loop is skipped.
    while (fail > k + 1) {
      const int mid = (k + fail) / 2;
      if (run(side * mid)) k = mid; else fail = mid;
    }
  }
  w.lo = -l * step;
  w.hi = r * step;
  return w;
}

}  // namespace

// Offsets are multiplied out from whole steps, not summed, so no rounding error builds up and a
// given k means the same offset here and in the threaded search.
Window FindWindow(const std::function<bool(double)>& wins, double step, double need, double cap) {
  return SearchWindow([&](int k) { return wins(k * step); }, step, need, cap);
}

Window FindWindow(const std::function<bool(double)>& wins, double step, double need, double cap,
                  int jobs) {
  if (jobs <= 1) return FindWindow(wins, step, need, cap);
  // Whenever an answer comes, the search is replayed on the answers known so far, guessing
  // that every probe not yet run still wins, and the first `jobs` probes it asks for are what
  // the threads run next. A probe's answer depends on its offset alone, so the search ends
  // with the window, and the count of runs, that one probe at a time finds; guesses past a
  // failure cost runs, not results.
  std::mutex mutex;
  // Used in both directions: the workers wait on it for a probe or the end, the searching thread
  // for a new answer. That is why notify_all is called, as notify_one could wake the wrong kind of
  // waiter.
  std::condition_variable changed;
  // This map, the two containers below, done and answers are touched by the threads only while
  // they hold the mutex.
  std::map<int, bool> known;
  std::set<int> started;  // queued or running
  std::deque<int> queue;
  bool done = false;
  long answers = 0;
  std::vector<std::thread> pool;
  for (int t = 0; t < jobs; ++t)
    pool.emplace_back([&] {
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        changed.wait(lock, [&] { return done || !queue.empty(); });
        if (done) return;
        const int k = queue.front();
        queue.pop_front();
        // The run itself is made without the lock, or the threads would take turns. Meanwhile k is
        // out of the queue but still in started, so it can't be queued a second time.
        lock.unlock();
        const bool a = wins(k * step);
        lock.lock();
        known[k] = a;
        ++answers;
        changed.notify_all();
      }
    });
  std::unique_lock<std::mutex> lock(mutex);
  Window w;
  for (;;) {
    std::vector<int> ask;
    // With four jobs and nothing known, the first replay asks for 0, 1, -1 and 2. If -1 then turns
    // out to lose, the next replay goes on to the right alone and drops the guesses on the left.
    w = SearchWindow(
        [&](int k) {
          if (auto it = known.find(k); it != known.end()) return it->second;
          if (ask.size() < static_cast<size_t>(jobs) &&
              std::find(ask.begin(), ask.end(), k) == ask.end())
            ask.push_back(k);
          return true;
        },
        step, need, cap);
    // An empty list means that the replay met known answers alone, so w holds no guess and is the
    // result.
    if (ask.empty()) break;
    // What is queued and no longer wanted gives way; what runs finishes.
    for (int k : queue) started.erase(k);
    queue.clear();
    // The insertion fails for a probe that is still running, which needs no second run. One taken
    // off the queue just above was also erased from started, so it can be queued again if it is
    // still wanted.
    for (int k : ask)
      if (started.insert(k).second) queue.push_back(k);
    changed.notify_all();
    // The lock has been held since the replay began, so no answer can arrive unseen between the
    // two. What was asked for is now queued or running, so the wait is sure to end.
    const long seen = answers;
    changed.wait(lock, [&] { return answers != seen; });
  }
  // Workers test done before the queue, so leftover guesses are not run. The lock has to be
  // released before the joins, because a worker still inside a run needs it to store its answer.
  done = true;
  changed.notify_all();
  lock.unlock();
  for (std::thread& t : pool) t.join();
  return w;
}

namespace {

// The format must take exactly one double; text past 63 characters is cut off.
std::string Fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// The reciprocal is rounded, since 1 / dt can fall just short of a whole number and a cast would
// then name a pace one lower.
std::string FrameName(double dt) { return "1/" + std::to_string(static_cast<int>(std::lround(1 / dt))); }

std::string Describe(const RunResult& r) {
  if (!r.error.empty()) return r.error;
  if (r.outcome == Outcome::Won)
    return "won with " + std::to_string(r.score) + " points, " + std::to_string(r.medals) + " medal(s)";
  if (r.outcome == Outcome::Lost) return std::string("lost (") + r.loss + ")";
  return std::string("undecided");
}

}  // namespace

// Works in two passes. The first makes 14 runs (five paces by three shifts, less the one already
// made) plus two for each event when there are several: 22 for a solution of four events. The
// second adds 19 seeds for each pairing of pace and shift in which an enemy fired, or for every
// such pairing with everySeed.
std::vector<std::string> ReplayVariants(const std::string& contentDir, const LevelRef& level,
                                        const std::vector<bs::InputEvent>& events,
                                        bool enemyFiredAtFirst, int jobs, int* runs,
                                        size_t maxFailures, bool everySeed) {
  auto threeMedals = [](const RunResult& r) {
    return r.error.empty() && r.outcome == Outcome::Won && r.medals == 3;
  };
  // Frame times and one-frame shifts, seed 1 first; other seeds only where an enemy fired,
  // since the seed reaches play only through the spread of enemies' shots.
  // `only` >= 0 moves that one event alone (at 1/60 s, a display's pace): a press or a
  // release a frame off, the hold a frame longer or shorter.
  struct Variant {
    double dt;
    int shift;
    uint64_t seed;
    int only = -1;
    // Filled in by runVariant. The lists are complete before the threads start and each thread
    // writes to its own element, so no lock is needed.
    RunResult r;
  };
  std::vector<Variant> vs;
  for (double dt : kFrameTimes)
    for (int shift : {0, -1, 1})
      if (!(dt == kFrameTimes[0] && shift == 0)) vs.push_back({dt, shift, 1, -1, {}});
  // A single event moved alone would repeat the shift of the whole list at 1/60 s, which is
  // already in.
  if (events.size() > 1)
    for (size_t e = 0; e < events.size(); ++e)
      for (int shift : {-1, 1})
        vs.push_back({kFrameTimes[kDisplayFrame], shift, 1, static_cast<int>(e), {}});
  std::atomic<int> n{0};
  auto runVariant = [&](Variant& v) {
    RunSpec s;
    s.seed = v.seed;
    s.frameDt = v.dt;
    if (v.only < 0) {
      s.events = ShiftEvents(events, v.shift * v.dt);
    } else {
      // Works on a copy, as other threads read the same events. The time is held at zero or later,
      // and the list is sorted again because one moved event may pass its neighbour; the stable
      // sort leaves events with equal times in their given order.
      s.events = events;
      s.events[v.only].t = std::max(0.0, s.events[v.only].t + v.shift * v.dt);
      std::stable_sort(s.events.begin(), s.events.end(),
                       [](const bs::InputEvent& a, const bs::InputEvent& b) { return a.t < b.t; });
    }
    v.r = RunLevel(contentDir, level, s);
    ++n;
  };
  // This pass has to finish before the seeds are chosen, since they depend on which of its runs
  // saw an enemy fire.
  ParallelFor(vs.size(), jobs, [&](size_t i) { runVariant(vs[i]); });
  std::vector<Variant> seeded;
  auto needsSeeds = [&](double dt, int shift, bool fired) {
    if (!fired && !everySeed) return;
    for (uint64_t s = 2; s <= kSeeds; ++s) seeded.push_back({dt, shift, s, -1, {}});
  };
  // The unshifted run at the first pace is not in vs, so whether an enemy fired in it comes from
  // the caller.
  needsSeeds(kFrameTimes[0], 0, enemyFiredAtFirst);
  for (const Variant& v : vs)
    if (v.only < 0) needsSeeds(v.dt, v.shift, v.r.enemyFired);
  ParallelFor(seeded.size(), jobs, [&](size_t i) { runVariant(seeded[i]); });
  std::vector<std::string> failures;
  // Read in list order after the threads are done, so the lines don't depend on which run ended
  // first. The limit cuts the lines reported, not the runs made.
  for (const auto* list : {&vs, &seeded})
    for (const Variant& v : *list)
      if (!threeMedals(v.r) && failures.size() < maxFailures)
        failures.push_back(Describe(v.r) + " at seed " + std::to_string(v.seed) + ", frame time " +
                           FrameName(v.dt) +
                           (v.only >= 0 ? ", event " + std::to_string(v.only + 1) + " alone one frame " +
                                              (v.shift < 0 ? "earlier" : "later")
                            : v.shift == 0 ? ""
                            : v.shift < 0  ? ", events one frame earlier"
                                           : ", events one frame later"));
  if (runs) *runs = n;
  return failures;
}

LevelCheck CheckLevel(const std::string& contentDir, const LevelRef& level,
                      const CheckOptions& opt) {
  const auto t0 = std::chrono::steady_clock::now();
  LevelCheck out;
  out.level = level;
  // Atomic because window probes and random shots are counted from several threads.
  std::atomic<int> runs{0};
  const std::string L = level.label + ": ";
  // owed holds the kinds that may fall short, owing those that really did. finish compares the
  // two.
  std::set<std::string> owed(opt.owed.begin(), opt.owed.end()), owing;
  // A problem of a kind the level is known to owe is reported apart and fails nothing.
  auto problemOf = [&](const std::string& kind, const std::string& object, const std::string& what) {
    if (owed.count(kind)) {
      owing.insert(kind);
      out.owedLines.push_back(L + object + ": " + what + " (owed: " + kind + ")");
    } else {
      out.problems.push_back(L + object + ": " + what);
    }
  };
  auto problem = [&](const std::string& object, const std::string& what) {
    problemOf("", object, what);
  };
  auto finish = [&]() {
    // An owed kind that nothing has reported becomes a problem of its own, so the owed list can't
    // outlive the shortfall it excuses.
    for (const std::string& k : owed)
      // Claims are judged only where they were given; the curve by the whole run.
      if (!owing.count(k) && k != "curve" && (k != "claim" || !opt.needs.empty()))
        out.problems.push_back(L + "owed: " + k + " is no longer short; take it off the owed list");
    out.runs = runs;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
  };

  // ---- The scene as it starts.
  LevelProbe probe(contentDir, level);
  // A reference into the probe, which therefore has to live as long as the rest of this function
  // uses it.
  const LevelInfo& in = probe.info();
  if (!in.error.empty()) {
    problem("scene", in.error);
    return finish();
  }
  for (const std::string& e : in.logErrors) problem("log", e);
  if (in.levelControls != 1)
    problem("LevelControl", std::to_string(in.levelControls) + " in the scene, not one");
  if (!in.player) problem("Player", "no object tagged Player");
  else {
    if (!in.apuntar) problem("Player", "no Apuntar (aiming)");
    if (!in.playerDamage) problem("Player", "no PlayerDamage");
  }
  out.enemies = static_cast<int>(in.enemies.size());
  out.thresholds = in.thresholds;
  // The comparison is strict: a waypoint exactly on the inner face of a wall counts as outside.
  auto insideArena = [&](bs::Vec2 p) {
    return p.x > in.minX && p.x < in.maxX && p.y > in.minY && p.y < in.maxY;
  };
  for (size_t i = 0; i < in.enemies.size(); ++i) {
    const EnemyInfo& e = in.enemies[i];
    if (!Inside(e.box, in.minX, in.maxX, in.minY, in.maxY))
      problem(e.path, "outside the walls");
    for (const Box& s : in.solids)
      if (Overlap(e.box, s)) problem(e.path, "overlaps " + s.path + " at the start");
    if (in.player && Overlap(e.box, in.playerBox)) problem(e.path, "overlaps the player at the start");
    // Starting at i + 1 reports an overlapping pair once, under the enemy that comes first.
    for (size_t j = i + 1; j < in.enemies.size(); ++j)
      if (Overlap(e.box, in.enemies[j].box)) problem(e.path, "overlaps " + in.enemies[j].path + " at the start");
    for (const auto& [p, name] : {std::pair{e.a, e.aPath}, std::pair{e.b, e.bPath}})
      if (!insideArena(p)) problem(e.path, "waypoint " + (name.empty() ? "(none)" : name) + " outside the arena");
    // A kinematic enemy walks through walls: its swept box must meet none.
    const float len = std::hypot(e.b.x - e.a.x, e.b.y - e.a.y);
    if (e.speed > 0 && len > 1e-4f) {
      Box moving = e.box;
      // Turns the box so that its own up axis points along the patrol. For a patrol straight to
      // the right atan2 gives 0, the angle becomes -90, and up points right.
      moving.angle = std::atan2(e.b.y - e.a.y, e.b.x - e.a.x) * 57.29578f - 90.f;
      std::string crossed;
      // Places the box at most 0.05 units apart, both ends included: a patrol of 1.02 units gives
      // 21 intervals and 22 placements. The length test above guarantees at least one interval, so
      // the division by n holds.
      const int n = static_cast<int>(std::ceil(len / 0.05f));
      for (int k = 0; k <= n && crossed.empty(); ++k) {
        const float t = static_cast<float>(k) / n;
        moving.centre = {e.a.x + (e.b.x - e.a.x) * t, e.a.y + (e.b.y - e.a.y) * t};
        for (const Box& s : in.solids)
          if (!s.moving && Overlap(moving, s)) {
            crossed = s.path;
            break;
          }
      }
      if (!crossed.empty())
        problem(e.path, "patrol from " + e.aPath + " to " + e.bPath + " crosses " + crossed);
    }
  }
  for (const auto& [name, p] : in.walkPoints)
    if (!insideArena(p)) problem(name, "walking waypoint outside the arena");

  // ---- Thresholds.
  const std::vector<int>& th = in.thresholds;
  // Each threshold is tested alone and against the one before, so 300, 300, 500 reports the
  // second: equal values count as not rising. Without a LevelControl the list is empty and nothing
  // is tested.
  for (size_t k = 0; k < th.size(); ++k) {
    const std::string m = "pointsToMedalla" + std::to_string(k + 1);
    if (th[k] <= 0 || th[k] % 10 != 0)
      problem("LevelControl", m + " is " + std::to_string(th[k]) + ", not a positive multiple of 10");
    if (k > 0 && th[k] <= th[k - 1])
      problem("LevelControl", m + " is " + std::to_string(th[k]) + ", not above " + std::to_string(th[k - 1]));
  }
  if (!th.empty() && th[0] > in.BasePoints())
    problem("LevelControl", "pointsToMedalla1 is " + std::to_string(th[0]) +
                                ", above the " + std::to_string(in.BasePoints()) +
                                " points of the enemies: a win without shots left would not earn it");

  // ---- The solution.
  const std::string path = opt.solutionPath.empty() ? SolutionPath(contentDir, level) : opt.solutionPath;
  Solution sol;
  std::string err;
  if (!LoadSolution(path, &sol, &err)) {
    problem("solution", err);
    return finish();
  }
  out.shots = static_cast<int>(sol.shots.size());
  auto threeMedals = [&](const RunResult& r) {
    return r.error.empty() && r.outcome == Outcome::Won && r.medals == 3;
  };

  // The run that the later stages build on: they take its firing points, its kills and banks per
  // shot and whether an enemy fired. It alone is also held to the stored medal record, not just to
  // the medals it earned.
  RunSpec base;
  base.events = sol.events;
  base.confirm = true;
  RunResult canon = RunLevel(contentDir, level, base);
  ++runs;
  if (!threeMedals(canon) || canon.storedMedals != 3) {
    problem("solution", Describe(canon) + (canon.storedMedals >= 0 && canon.outcome == Outcome::Won
                                               ? ", medal record " + std::to_string(canon.storedMedals)
                                               : "") + ", not three medals");
    // Names the likely cause when the solution wins but its score is below the highest threshold.
    if (canon.outcome == Outcome::Won && !th.empty() && th.back() > canon.score)
      problem("LevelControl", "pointsToMedalla3 is " + std::to_string(th.back()) +
                                  ", above the solution's score of " + std::to_string(canon.score));
    out.score = canon.score;
    return finish();
  }
  // Errors met while the solution plays (a binding that fails when a menu opens, say).
  for (size_t i = in.logErrors.size(); i < canon.logErrors.size(); ++i)
    problem("log", canon.logErrors[i] + " (while the solution plays)");
  out.score = canon.score;
  out.medals = canon.medals;
  out.banks = canon.banksPerShot;

  int variantRuns = 0;
  for (const std::string& f : ReplayVariants(contentDir, level, sol.events, canon.enemyFired,
                                             opt.jobs, &variantRuns, 4, opt.everySeed))
    problemOf("replay", "solution", f);
  runs += variantRuns;

  // ---- Aim windows, one shot at a time with the others unchanged.
  out.measured = sol;
  out.measured.score = canon.score;
  out.measured.medals = canon.medals;
  out.measured.thresholds = th;
  const size_t nShots = sol.shots.size();
  // Sized beforehand so that each thread writes its own slot. A shot that the base run has no
  // firing point for keeps the default window of width 0 and is reported below as too narrow.
  std::vector<Window> windows(nShots);
  // Always to the cap: the floor asks for room on both sides, and chapters for their medians.
  const double cap = kWindowCap;
  // Threads are nested here, shots outside and probes inside, so the inner search gets a number
  // worked out from both the jobs and the shots.
  const int windowJobs = SharedJobs(opt.jobs, nShots);
  ParallelFor(nShots, opt.jobs, [&](size_t i) {
    if (i >= canon.shotFrom.size()) return;
    const bs::Vec2 from = canon.shotFrom[i];
    windows[i] = FindWindow(
        [&](double off) {
          // The unturned shot is the base run, which is known to win, so it costs no run.
          if (off == 0) return true;
          RunSpec s;
          s.events = TurnShot(sol.events, i, from, off);
          ++runs;
          return threeMedals(RunLevel(contentDir, level, s));
        },
        kWindowStep, kMinWindow, cap, windowJobs);
  });
  // Higher than any real width, so the first shot replaces it. It is set back to 0 further down if
  // there are no shots.
  out.narrowest = 1e9;
  const std::vector<Shot>& stored = sol.shots;
  if (!sol.thresholds.empty() && sol.thresholds != th) out.staleRecord = true;
  if (sol.hasScore && sol.score != canon.score) out.staleRecord = true;
  for (size_t i = 0; i < nShots; ++i) {
    Shot& sh = out.measured.shots[i];
    if (i < canon.shotFrom.size()) sh.from = canon.shotFrom[i];
    sh.angle = AngleOf(sh.from, sh.aim);
    // Offsets become absolute angles: an aim of 40.00 with offsets -0.35 and 0.42 gives 39.65 to
    // 40.42. Its width of 0.77 meets the floor of 0.6, and its nearer edge, 0.35 away, meets the
    // 0.3.
    sh.windowLo = sh.angle + windows[i].lo;
    sh.windowHi = sh.angle + windows[i].hi;
    if (i < canon.banksPerShot.size()) sh.banks = canon.banksPerShot[i], sh.kills = canon.killsPerShot[i];
    for (const ZoneInfo& z : in.zones) {
      Box pt;
      pt.centre = sh.aim;
      // The point is tested as a box without size. The negative slack makes a point exactly on the
      // pad's edge count as on the pad.
      if (Overlap(pt, z.box, -1e-6f)) sh.zone = z.path;
    }
    const double width = windows[i].Width();
    out.windows.push_back(width);
    out.narrowest = std::min(out.narrowest, width);
    const std::string span = " (" + Fmt("%.2f", sh.windowLo) + " to " + Fmt("%.2f", sh.windowHi) +
                             ", aim " + Fmt("%.2f", sh.angle) + ")";
    if (width + 1e-9 < kMinWindow)
      problemOf("window", "shot " + std::to_string(i + 1),
                "aim window " + Fmt("%.2f", width) + "\xC2\xB0" + span + ", under " +
                    Fmt("%.1f", kMinWindow) + "\xC2\xB0");
    else if (std::min(-windows[i].lo, windows[i].hi) + 1e-9 < kMinEdge)
      problemOf("window", "shot " + std::to_string(i + 1),
                "aim " + Fmt("%.2f", std::min(-windows[i].lo, windows[i].hi)) +
                    "\xC2\xB0 from the edge of its window" + span + ", under " +
                    Fmt("%.1f", kMinEdge) + "\xC2\xB0: turn it to the middle");
    // A stored edge may differ by one search step of 0.01 plus rounding: 39.65 against 39.66
    // passes, 39.67 is stale.
    if (i < stored.size() && stored[i].hasWindow &&
        (std::fabs(stored[i].windowLo - sh.windowLo) > 0.011 || std::fabs(stored[i].windowHi - sh.windowHi) > 0.011))
      out.staleRecord = true;
  }
  if (out.staleRecord)
    problemOf("stale", "solution",
              "its score, thresholds or windows differ from the level's and this check's; "
              "rewrite them with check --rewrite");
  if (nShots == 0) out.narrowest = 0;

  // ---- What the win must use: the stored one uses it, and without it none is found.
  for (const std::string& claim : opt.needs) {
    // Split at the first colon: "bank:2" gives the kind "bank" and the argument "2", while "box"
    // gives the whole text and an empty argument.
    const std::string kind = claim.substr(0, claim.find(':'));
    const std::string arg = claim.find(':') == std::string::npos ? "" : claim.substr(claim.find(':') + 1);
    SolveOptions so;
    so.counter = true;
    so.jobs = opt.jobs;
    so.budget = 1e9;  // the candidates bound it, so every machine searches the same
    so.candidateBudget = opt.counterBudget;
    std::string uses;  // why the stored win does not use it, if it does not
    int maxKills = 0, maxBanks = 0;
    for (int k : canon.killsPerShot) maxKills = std::max(maxKills, k);
    for (int b : canon.banksPerShot) maxBanks = std::max(maxBanks, b);
    double lastRelease = 0;
    for (const Shot& sh : sol.shots) lastRelease = std::max(lastRelease, sh.up);
    char* end = nullptr;
    const double num = arg.empty() ? 0 : std::strtod(arg.c_str(), &end);
    // The number has to fill the whole argument and be above zero, so "2x" and "0" are turned
    // down. Such a bank or wait claim then falls through to the unknown ones.
    const bool numOk = !arg.empty() && end && *end == 0 && num > 0;
    if (kind == "box") {
      so.variation.noBoxes = true;
      // Shots fired plus shots left can exceed the starting ammunition only if some was gained:
      // with 3 at the start, 4 fired and 0 left prove it.
      if (canon.shotsFired + canon.ammoLeft <= in.ammo) uses = "it gains no ammunition";
    } else if (kind == "walk") {
      so.variation.noPads = true;
      // Relies on the zones filled in while the windows were measured, so this stage has to stay
      // after that one.
      if (std::none_of(out.measured.shots.begin(), out.measured.shots.end(),
                       [](const Shot& s) { return !s.zone.empty(); }))
        uses = "it presses no pad";
    } else if (kind == "moving") {
      so.variation.stillParts = true;
    } else if (kind == "multi") {
      so.maxKillsPerShot = 1;
      if (maxKills < 2) uses = "no bullet of it kills two";
    } else if (kind == "bank" && numOk && num == std::floor(num)) {
      so.variation.bounceLimit = static_cast<int>(num);
      if (maxBanks < num) uses = "no bullet of it banks " + arg + " times";
    } else if (kind == "wait" && numOk) {
      so.latestRelease = num;
      if (lastRelease < num) uses = "every shot of it comes before " + arg + " s";
    } else {
      problem("needs", "unknown claim \"" + claim + "\"");
      continue;
    }
    // The stored win itself already refutes the claim, so the costly search is skipped.
    if (!uses.empty()) {
      problemOf("claim", "needs " + claim, "the stored win does not use it: " + uses);
      continue;
    }
    const SolveResult cs = Solve(contentDir, level, so);
    runs += static_cast<int>(cs.candidates);
    if (!cs.error.empty()) {
      problem("needs " + claim, cs.error);
    } else if (cs.found) {
      std::string how;
      for (const Shot& sh : cs.solution.shots)
        how += " (" + Fmt("%.2f", sh.aim.x) + ", " + Fmt("%.2f", sh.aim.y) + ") at " + Fmt("%.2f", sh.up) + " s";
      problemOf("claim", "needs " + claim,
                "a three-medal win without it: " + std::to_string(cs.solution.score) + " points," + how);
    } else {
      // The search is bounded, so this says that nothing was found in that many runs, not that no
      // such win exists. The count is given with it for that reason.
      out.claims.push_back(claim + ": no three-medal win without it in " +
                           std::to_string(cs.candidates) + " runs");
    }
  }

  // ---- How forgiving the level is to a shot in the dark.
  if (opt.table && in.player) {
    constexpr int kSamples = 100;
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    // The angles are drawn from a fixed seed before the threads start, so repeated checks fire the
    // same hundred shots whatever the order of the runs.
    std::vector<double> angles(kSamples);
    for (double& a : angles) a = angle(rng);
    std::atomic<int> hits{0};
    ParallelFor(kSamples, opt.jobs, [&](size_t i) {
      const double r = angles[i] * M_PI / 180.0;
      Shot s;
      s.down = 0.1;
      s.up = 0.1 + kHold;
      s.aim = {in.playerPos.x + static_cast<float>(std::cos(r) * 3),
               in.playerPos.y + static_cast<float>(std::sin(r) * 3)};
      RunSpec spec;
      spec.events = EventsForShots({s});
      spec.maxSeconds = 8;
      RunResult res = RunLevel(contentDir, level, spec);
      ++runs;
      // Judged by the first bullet alone; an empty list means that none was fired, which counts as
      // a miss.
      if (!res.killsPerShot.empty() && res.killsPerShot[0] > 0) ++hits;
    });
    out.randomKillShare = hits / static_cast<double>(kSamples);
    out.novice = PlayGames(contentDir, level, PlayerStyle::Novice, kScriptedGames, opt.jobs);
    out.randomPlayer = PlayGames(contentDir, level, PlayerStyle::Random, kScriptedGames, opt.jobs);
    runs += static_cast<int>(out.novice.runs + out.randomPlayer.runs);
  }
  return finish();
}

bool LoadLabelLists(const std::string& path,
                    std::map<std::string, std::vector<std::string>>* out, std::string* err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return *err = path + ": cannot read it", false;
  std::stringstream ss;
  ss << in.rdbuf();
  // Exceptions are turned off here: text that doesn't parse gives a value that is not an object,
  // and the next test reports it.
  const Json doc = Json::parse(ss.str(), nullptr, false);
  if (!doc.is_object()) return *err = path + ": not a JSON object of levels", false;
  // Lists are added to what out already holds. A label with an empty list makes no entry, and
  // entries read before an error stay in.
  for (const auto& [label, kinds] : doc.items()) {
    if (label == "comment") continue;
    if (!kinds.is_array()) return *err = path + ": \"" + label + "\": not a list of kinds", false;
    for (const auto& k : kinds) {
      if (!k.is_string()) return *err = path + ": \"" + label + "\": a kind that is not a string", false;
      (*out)[label].push_back(k.get<std::string>());
    }
  }
  return true;
}

int ChapterOf(const LevelRef& level) {
  const int i = level.buildIndex;
  // Ten levels to a chapter, counted from 1: index 10 gives 1, 11 gives 2 and 80 gives 8.
  return i >= 1 && i <= 80 ? (i - 1) / 10 + 1 : 0;
}

std::vector<std::string> CurveProblems(const std::vector<LevelCheck>& checks) {
  std::vector<std::string> out;
  std::map<int, std::pair<int, int>> wins;    // chapter: wins, games
  std::map<int, std::pair<int, int>> deaths;  // chapter: by enemy fire, games
  std::map<int, int> levels;
  for (const LevelCheck& c : checks) {
    const int ch = ChapterOf(c.level);
    // Levels that played no games are left out; they would otherwise count toward the ten and
    // divide by zero in the share.
    if (ch == 0 || c.novice.games == 0) continue;
    const std::string L = c.level.label + ": novice: ";
    const double share = c.novice.Share(c.novice.wins);
    if (ch > 2 && c.novice.threeMedals > 0)
      out.push_back(L + "three medals in " + std::to_string(c.novice.threeMedals) + " of " +
                    std::to_string(c.novice.games) + " games");
    if (ch >= 6 && share > 0.25 + 1e-9)
      out.push_back(L + "wins " + Fmt("%.0f", share * 100) + " % of games, over 25 %");
    if (c.level.buildIndex == 80 && c.novice.wins > 0)
      out.push_back(L + "wins " + std::to_string(c.novice.wins) + " of " +
                    std::to_string(c.novice.games) + " games of the finale");
    wins[ch].first += c.novice.wins;
    wins[ch].second += c.novice.games;
    deaths[ch].first += c.novice.enemyDeaths;
    deaths[ch].second += c.novice.games;
    ++levels[ch];
  }
  // A share can't exceed 1, so starting from 2 lets the first chapter pass whatever it is.
  double last = 2;
  int lastCh = 0;
  for (const auto& [ch, wg] : wins) {
    // An incomplete chapter is passed over without updating last and lastCh, so the one after it
    // isn't compared across the gap.
    if (levels[ch] != 10) continue;
    const double share = static_cast<double>(wg.first) / wg.second;
    // An equal share is reported too, 20 % after 20 % for example, but a chapter at zero is not:
    // there is nothing further to fall to.
    if (lastCh == ch - 1 && share >= last - 1e-9 && share > 0)
      out.push_back("Chapter" + std::to_string(ch) + ": novice: wins " + Fmt("%.0f", share * 100) +
                    " % of games, not less than chapter " + std::to_string(lastCh) + "'s " +
                    Fmt("%.0f", last * 100) + " %");
    if (ch >= 3 && deaths[ch].first == 0)
      out.push_back("Chapter" + std::to_string(ch) + ": novice: never killed by an enemy");
    last = share;
    lastCh = ch;
  }
  return out;
}

std::vector<std::string> ChapterProblems(const std::vector<LevelCheck>& checks) {
  std::map<int, std::vector<double>> narrowest;
  // A level whose solution couldn't be loaded has no shots and adds nothing, which leaves its
  // chapter short of ten and unjudged.
  for (const LevelCheck& c : checks)
    if (const int ch = ChapterOf(c.level); ch > 0 && c.shots > 0) narrowest[ch].push_back(c.narrowest);
  std::vector<std::string> out;
  for (auto& [ch, ws] : narrowest) {
    if (ws.size() != 10) continue;
    std::sort(ws.begin(), ws.end());
    // With ten sorted values the median is the mean of the fifth and the sixth, so up to four very
    // narrow levels don't pull it down by themselves.
    const double median = (ws[4] + ws[5]) / 2;
    const double floor = ch <= 2 ? kMinTeachingMedian : kMinChapterMedian;
    if (median + 1e-9 < floor)
      out.push_back("Chapter" + std::to_string(ch) + ": windows: median " + Fmt("%.2f", median) +
                    "\xC2\xB0, under " + Fmt("%.1f", floor) + "\xC2\xB0");
  }
  return out;
}

}  // namespace lt
