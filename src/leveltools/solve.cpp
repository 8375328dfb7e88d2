#include "leveltools/solve.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "leveltools/check.h"
#include "leveltools/level_info.h"
#include "leveltools/parallel.h"

namespace lt {
namespace {

using Clock = std::chrono::steady_clock;

float SegmentDistance(bs::Vec2 p, bs::Vec2 a, bs::Vec2 b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float l2 = dx * dx + dy * dy;
  float t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.f;
  t = std::clamp(t, 0.f, 1.f);
  const float qx = a.x + dx * t - p.x, qy = a.y + dy * t - p.y;
  return std::sqrt(qx * qx + qy * qy);
}

// Distance between two segments (no crossing test needed beyond the ends for our use,
// except when they cross: then 0).
float SegmentsDistance(bs::Vec2 a, bs::Vec2 b, bs::Vec2 c, bs::Vec2 d) {
  auto cross = [](bs::Vec2 o, bs::Vec2 p, bs::Vec2 q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  const float d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
  if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0))) return 0.f;
  return std::min({SegmentDistance(c, a, b), SegmentDistance(d, a, b), SegmentDistance(a, c, d),
                   SegmentDistance(b, c, d)});
}

struct Node {
  std::vector<Shot> shots;
  RunResult res;
};

}  // namespace

SolveResult Solve(const std::string& contentDir, const LevelRef& level, const SolveOptions& o) {
  const auto t0 = Clock::now();
  SolveResult out;
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
  auto say = [&](const std::string& s) {
    if (o.progress) o.progress(s);
  };
  std::atomic<long> candidates{0};

  LevelProbe start(contentDir, level, {}, 0, o.variation);
  const LevelInfo info = start.info();
  if (!info.error.empty()) {
    out.error = info.error;
    return out;
  }
  const int ammo = std::clamp(info.ammo, 0, 6);
  // Boxes can pay for more shots than the level starts with; the controller keeps six at most.
  const int maxShots = o.maxShots > 0 ? std::min(o.maxShots, 6)
                                      : std::clamp(ammo + info.boxAmmo, 1, 6);
  bool dynamic = info.movingSolids || info.walking || o.latestRelease > 0;
  for (const EnemyInfo& e : info.enemies) dynamic = dynamic || e.speed > 0;

  auto run = [&](const std::vector<Shot>& shots, double extra) {
    RunSpec s;
    s.events = EventsForShots(shots);
    s.maxSeconds = (shots.empty() ? 0 : shots.back().up) + extra;
    s.variation = o.variation;
    ++candidates;
    return RunLevel(contentDir, level, s);
  };
  auto better = [](const RunResult& a, const RunResult& b) {  // a beats b as a win
    return a.score > b.score;
  };

  Node root;
  std::vector<Node> beam{root};
  bool haveBest = false;
  Node best;
  std::vector<Node> wins;
  int bestShots = 99;
  const int third = info.thresholds.size() == 3 ? info.thresholds[2] : 0;
  std::atomic<bool> counterWon{false};
  for (int stage = 1; stage <= maxShots && !beam.empty() && !counterWon; ++stage) {
    if (elapsed() > o.budget) break;
    if (o.candidateBudget > 0 && candidates >= o.candidateBudget) break;
    // A further shot costs 20 points: stop once a win can no longer be beaten that way.
    if (!o.counter && haveBest && stage > bestShots + 1) break;
    struct Cand {
      size_t node;
      Shot shot;
    };
    std::vector<Cand> cands;
    // Where to try from: each unfinished sequence at each release time, traced in parallel.
    std::vector<std::pair<size_t, double>> moments;
    for (size_t ni = 0; ni < beam.size(); ++ni) {
      const Node& n = beam[ni];
      const double earliest = n.shots.empty() ? 0.1 : n.shots.back().up + 0.2;
      auto at = [&](double t) {
        if (o.latestRelease <= 0 || t + kHold < o.latestRelease) moments.push_back({ni, t});
      };
      at(Round(earliest, 0.02));
      // Later times too where things move, or where a box may yet pay for the shot.
      if (dynamic || info.boxAmmo > 0)
        for (double d : {0.3, 0.6, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}) at(Round(earliest + d, 0.02));
      // Up to the moment itself where the shots must come before one.
      if (o.latestRelease > earliest + 3.6)
        for (double t = earliest + 4.0; t + kHold < o.latestRelease; t += 0.5) at(Round(t, 0.02));
    }
    std::vector<std::vector<Cand>> found(moments.size());
    ParallelFor(moments.size(), o.jobs, [&](size_t mi) {
      const auto [ni, t] = moments[mi];
      std::vector<Cand>& into = found[mi];
      LevelProbe probe(contentDir, level, EventsForShots(beam[ni].shots), t, o.variation);
      const LevelInfo& pin = probe.info();
      if (!pin.error.empty() || pin.enemies.empty()) return;
      if (pin.ammo <= 0 && pin.zones.empty()) return;  // nothing to fire yet
      const bs::Vec2 from = pin.playerPos;
      // Angles whose traced path passes near a living enemy or his patrol line.
      std::vector<uint64_t> nearAt(3600, 0);
      for (int ai = 0; ai < 3600; ++ai) {
        const double a = -180.0 + ai * 0.1;
        const auto tr = probe.TraceShot(a, std::max(pin.maxRebotes, 1));
        for (size_t sg = 0; sg + 1 < tr.points.size(); ++sg)
          for (size_t e = 0; e < pin.enemies.size() && e < 64; ++e) {
            const EnemyInfo& en = pin.enemies[e];
            const bs::Vec2 pa = en.speed > 0 ? en.a : en.pos, pb = en.speed > 0 ? en.b : en.pos;
            if (SegmentsDistance(tr.points[sg], tr.points[sg + 1], pa, pb) < 0.6f)
              nearAt[ai] |= uint64_t{1} << e;
          }
      }
      // One candidate per run of equal promise, more where the run is wide.
      for (int ai = 0; ai < 3600;) {
        if (!nearAt[ai]) {
          ++ai;
          continue;
        }
        int aj = ai;
        while (aj + 1 < 3600 && nearAt[aj + 1] == nearAt[ai]) ++aj;
        const double lo = -180.0 + ai * 0.1, hi = -180.0 + aj * 0.1;
        std::vector<double> picks{(lo + hi) / 2};
        for (double a = lo + 0.5; a < hi - 0.25; a += 1.0) picks.push_back(a);
        for (double a : picks) {
          Shot sh;
          sh.down = t;
          sh.up = Round(t + kHold, 1e-4);
          if (!AimPoint(pin, from, a, &sh.aim)) continue;
          into.push_back({ni, sh});
        }
        ai = aj + 1;
      }
      // Walking pads: a press starts the walk (and fires at the pad).
      for (const ZoneInfo& z : pin.zones) {
        Shot sh;
        sh.down = t;
        sh.up = Round(t + kHold, 1e-4);
        sh.aim = {static_cast<float>(Round(z.box.centre.x, 1e-4)),
                  static_cast<float>(Round(z.box.centre.y, 1e-4))};
        sh.zone = z.path;
        into.push_back({ni, sh});
      }
    });
    for (auto& f : found) cands.insert(cands.end(), f.begin(), f.end());
    if (o.candidateBudget > 0)
      cands.resize(std::min<size_t>(cands.size(), std::max<long>(0, o.candidateBudget - candidates)));
    std::vector<Node> results(cands.size());
    // A line every few seconds while a long batch runs, with the best win met so far in it.
    std::mutex progressMutex;
    double lastSaid = elapsed();
    int bestSoFar = haveBest ? best.res.score : -1;
    std::atomic<size_t> done{0};
    ParallelFor(cands.size(), o.jobs, [&](size_t i) {
      if (elapsed() > o.budget) return;
      if (o.counter && counterWon) return;
      Node nn;
      nn.shots = beam[cands[i].node].shots;
      nn.shots.push_back(cands[i].shot);
      nn.res = run(nn.shots, 8.0);
      if (o.maxKillsPerShot > 0)
        for (int k : nn.res.killsPerShot)
          if (k > o.maxKillsPerShot) nn.res.outcome = Outcome::Lost, nn.res.loss = "a multiple kill";
      const bool won = nn.res.outcome == Outcome::Won;
      if (o.counter && won && nn.res.medals == 3) counterWon = true;
      const int score = nn.res.score;
      results[i] = std::move(nn);
      ++done;
      std::lock_guard<std::mutex> lock(progressMutex);
      if (won) bestSoFar = std::max(bestSoFar, score);
      if (elapsed() - lastSaid >= 3.0) {
        lastSaid = elapsed();
        char line[200];
        std::snprintf(line, sizeof line, "%s: shot %d: %zu of %zu candidates, %ld tried in all, best %s, %.1f s",
                      level.label.c_str(), stage, done.load(), cands.size(), candidates.load(),
                      bestSoFar >= 0 ? std::to_string(bestSoFar).c_str() : "none yet", lastSaid);
        say(line);
      }
    });
    std::vector<Node> next;
    for (Node& n : results) {
      if (n.shots.empty() || !n.res.error.empty()) continue;
      if (n.res.loss == "a multiple kill") continue;
      // A release with no shot left fires nothing: a press only a walking pad may want.
      if (n.res.shotsFired < static_cast<int>(n.shots.size()) && n.shots.back().zone.empty()) continue;
      if (n.res.outcome == Outcome::Won) {
        wins.push_back(n);
        if (!haveBest || better(n.res, best.res)) {
          best = n;
          haveBest = true;
          bestShots = static_cast<int>(n.shots.size());
        }
        continue;
      }
      if (n.res.playerDead || n.res.ammoLeft <= 0) continue;
      next.push_back(std::move(n));
    }
    // Carry on the sequences that scored most, one per set of kills and points.
    std::sort(next.begin(), next.end(), [](const Node& a, const Node& b) {
      if (a.res.puntos != b.res.puntos) return a.res.puntos > b.res.puntos;
      if (a.res.ammoLeft != b.res.ammoLeft) return a.res.ammoLeft > b.res.ammoLeft;
      return a.shots.back().down < b.shots.back().down;
    });
    // Which enemies are down matters more than how many: at most two sequences per set of
    // dead enemies, so the beam keeps different ways forward.
    std::vector<Node> kept;
    std::map<std::vector<int>, int> perSet;
    for (Node& n : next) {
      if (static_cast<int>(kept.size()) >= o.beam) break;
      std::vector<int> set = n.res.killed;
      std::sort(set.begin(), set.end());
      // Where a walk opens the way, having pressed a pad is a way forward of its own: a press
      // that kills nothing ties with a wasted shot and must not be crowded out by one.
      if (info.walking &&
          std::any_of(n.shots.begin(), n.shots.end(), [](const Shot& s) { return !s.zone.empty(); }))
        set.push_back(-1);
      if (++perSet[set] > 2) continue;
      kept.push_back(std::move(n));
    }
    // Sequences that killed nothing are worth carrying only where a walk opens the way.
    if (!info.walking)
      kept.erase(std::remove_if(kept.begin(), kept.end(), [](const Node& n) { return n.res.puntos == 0; }),
                 kept.end());
    // A sequence that cannot beat the best win even if its next bullet killed every enemy left
    // in a row (points times 1, 2, 3, ...) is not worth a further shot.
    int maxBase = 0;
    for (const EnemyInfo& e : info.enemies) maxBase = std::max(maxBase, e.puntos);
    // A counter-search looks for three medals only, so the third threshold is the bar.
    if (haveBest || o.counter)
      kept.erase(std::remove_if(kept.begin(), kept.end(),
                                [&](const Node& n) {
                                  const int left = std::max(0, n.res.killsNeeded - n.res.kills);
                                  const int bound = n.res.puntos + maxBase * left * (left + 1) / 2 +
                                                    20 * std::max(0, n.res.ammoLeft - 1);
                                  return o.counter ? bound < third : bound <= best.res.score;
                                }),
                 kept.end());
    beam = std::move(kept);
    if (std::getenv("BANKSHOT_SOLVE_DEBUG"))
      for (const Node& n : beam) {
        std::string line = "  carried: " + std::to_string(n.res.puntos) + " points:";
        for (const Shot& s : n.shots)
          line += " [" + std::to_string(s.down) + " (" + std::to_string(s.aim.x) + ", " + std::to_string(s.aim.y) + ")]";
        say(line);
      }
    char line[200];
    std::snprintf(line, sizeof line, "%s: shot %d: %ld candidates, %zu carried on (most %d points), best %s, %.1f s",
                  level.label.c_str(), stage, candidates.load(), beam.size(),
                  beam.empty() ? 0 : beam.front().res.puntos,
                  haveBest ? (std::to_string(best.res.score) + " (" + std::to_string(best.res.medals) + " medals)").c_str()
                           : "none yet",
                  elapsed());
    say(line);
  }
  out.candidates = candidates;
  if (o.counter) {
    // Found means a three-medal win without what was taken away: the first met.
    out.seconds = elapsed();
    for (const Node& n : wins)
      if (n.res.medals == 3) {
        out.found = true;
        out.solution.shots = n.shots;
        out.solution.events = EventsForShots(n.shots);
        out.solution.score = n.res.score;
        out.solution.medals = 3;
        break;
      }
    return out;
  }
  if (!haveBest) {
    out.seconds = elapsed();
    return out;
  }

  // The different wins met, so a designer can see what else the level allows (and set the
  // medals between them): one per score and kills of each shot, best first.
  std::map<std::pair<int, std::vector<int>>, const Node*> distinct;
  for (const Node& n : wins) {
    auto& d = distinct[{n.res.score, n.res.killsPerShot}];
    if (!d) d = &n;
  }
  Json winList = Json::array();
  for (auto it = distinct.rbegin(); it != distinct.rend() && winList.size() < 12; ++it) {
    const RunResult& r = it->second->res;
    winList.push_back({{"score", r.score}, {"medals", r.medals}, {"shots", it->second->shots.size()},
                       {"kills", r.killsPerShot}, {"banks", r.banksPerShot}});
    std::string line = level.label + ": a win of " + std::to_string(r.score) + " points, kills";
    for (int k : r.killsPerShot) line += " " + std::to_string(k);
    line += ", banks";
    for (int b : r.banksPerShot) line += " " + std::to_string(b);
    say(line);
  }

  // Among the best-scoring wins, the one whose shots have the widest windows; each shot is
  // then turned to the middle of its window.
  std::vector<Node> top;
  for (const Node& n : wins)
    if (n.res.score == best.res.score) top.push_back(n);
  std::sort(top.begin(), top.end(),
            [](const Node& a, const Node& b) { return a.shots.size() < b.shots.size(); });
  if (top.size() > 6) top.resize(6);
  const int target = best.res.score;
  auto keepsScore = [&](const std::vector<Shot>& shots) {
    RunResult r = run(shots, 8.0);
    return r.outcome == Outcome::Won && r.score >= target;
  };
  struct Centred {
    std::vector<Shot> shots;
    double narrowest = 0;
  };
  std::vector<Centred> centred(top.size());
  // Each window's probes go side by side too: a few long searches would leave most threads idle.
  const int centringJobs = SharedJobs(o.jobs, top.size());
  ParallelFor(top.size(), o.jobs, [&](size_t ti) {
    std::vector<Shot> shots = top[ti].shots;
    double narrowest = 1e9;
    for (size_t i = 0; i < shots.size(); ++i) {
      if (!shots[i].zone.empty() || i >= top[ti].res.shotFrom.size()) continue;
      const bs::Vec2 from = top[ti].res.shotFrom[i];
      const double a0 = AngleOf(from, shots[i].aim);
      auto tryAt = [&](double off, std::vector<Shot>* into) {
        std::vector<Shot> s = shots;
        if (!AimPoint(start.info(), from, a0 + off, &s[i].aim)) return false;
        if (into) *into = s;
        return keepsScore(s);
      };
      const Window w = FindWindow([&](double off) { return off == 0 || tryAt(off, nullptr); },
                                  0.05, 0.0, 4.0, centringJobs);
      narrowest = std::min(narrowest, w.Width());
      std::vector<Shot> moved;
      if (w.Width() > 0.1 && tryAt((w.lo + w.hi) / 2, &moved)) shots = moved;
    }
    centred[ti] = {shots, narrowest};
  });
  // Ties (every window past the measure) go to the plainer shot: fewer banks. The first in
  // that order whose win holds at every frame time, shift and seed is the one.
  auto banks = [&](size_t i) {
    int b = 0;
    for (int k : top[i].res.banksPerShot) b += k;
    return b;
  };
  std::vector<size_t> order(centred.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (std::fabs(centred[a].narrowest - centred[b].narrowest) > 1e-9)
      return centred[a].narrowest > centred[b].narrowest;
    return banks(a) < banks(b);
  });
  auto holds = [&](const std::vector<Shot>& shots) {
    RunSpec first;
    first.events = EventsForShots(shots);
    const RunResult r = RunLevel(contentDir, level, first);
    int variantRuns = 0;
    const auto failures = ReplayVariants(contentDir, level, first.events, r.enemyFired, o.jobs,
                                         &variantRuns, 1);
    candidates += variantRuns + 1;
    if (!failures.empty()) say(level.label + ": a win set aside: " + failures.front());
    return failures.empty();
  };
  std::vector<Shot> chosen = centred.empty() ? best.shots : centred[order.front()].shots;
  bool held = false;
  for (size_t i : order)
    if (holds(centred[i].shots)) {
      chosen = centred[i].shots;
      held = true;
      break;
    }
  // Then lower scores, best first: a win a person can repeat beats a higher one by luck.
  if (!held) {
    std::vector<const Node*> rest;
    for (const Node& n : wins)
      if (n.res.score < target) rest.push_back(&n);
    std::stable_sort(rest.begin(), rest.end(),
                     [](const Node* a, const Node* b) { return a->res.score > b->res.score; });
    for (size_t i = 0; i < rest.size() && i < 12 && elapsed() < o.budget * 1.5; ++i)
      if (holds(rest[i]->shots)) {
        chosen = rest[i]->shots;
        held = true;
        say(level.label + ": kept a win of " + std::to_string(rest[i]->res.score) +
            " points that holds at every frame time and seed");
        break;
      }
  }
  if (!held) say(level.label + ": no win holds at every frame time and seed; keeping the best");

  // Measure the chosen solution as check does, to record its windows.
  Solution sol;
  sol.events = EventsForShots(chosen);
  sol.shots = chosen;
  std::string rel = level.file;
  const std::string prefix = contentDir + "/";
  if (rel.rfind(prefix, 0) == 0) rel = rel.substr(prefix.size());
  sol.level = rel;
  RunSpec spec;
  spec.events = sol.events;
  spec.confirm = true;
  RunResult fin = RunLevel(contentDir, level, spec);
  ++candidates;
  sol.score = fin.score;
  sol.medals = fin.medals;
  sol.thresholds = fin.thresholds;
  for (size_t i = 0; i < sol.shots.size(); ++i) {
    Shot& sh = sol.shots[i];
    if (i < fin.shotFrom.size()) sh.from = fin.shotFrom[i];
    sh.angle = AngleOf(sh.from, sh.aim);
    if (i < fin.banksPerShot.size()) sh.banks = fin.banksPerShot[i], sh.kills = fin.killsPerShot[i];
  }
  std::vector<Window> windows(sol.shots.size());
  const int windowJobs = SharedJobs(o.jobs, sol.shots.size());
  ParallelFor(sol.shots.size(), o.jobs, [&](size_t i) {
    const bs::Vec2 from = sol.shots[i].from;
    windows[i] = FindWindow(
        [&](double off) {
          if (off == 0) return fin.outcome == Outcome::Won && fin.medals == 3;
          RunSpec s;
          s.events = TurnShot(sol.events, i, from, off);
          ++candidates;
          const RunResult r = RunLevel(contentDir, level, s);
          return r.outcome == Outcome::Won && r.medals == 3;
        },
        kWindowStep, kMinWindow, 3.0, windowJobs);
  });
  for (size_t i = 0; i < sol.shots.size(); ++i) {
    sol.shots[i].windowLo = sol.shots[i].angle + windows[i].lo;
    sol.shots[i].windowHi = sol.shots[i].angle + windows[i].hi;
  }
  out.seconds = elapsed();
  out.candidates = candidates;
  sol.search = {{"tool", "bankshot solve"},
                {"candidates", out.candidates},
                {"seconds", Round(out.seconds, 0.01)},
                {"jobs", o.jobs},
                {"budget", o.budget},
                {"shotsSearched", maxShots},
                {"distinctWins", distinct.size()},
                {"wins", winList}};
  out.solution = sol;
  out.found = fin.outcome == Outcome::Won;
  return out;
}

}  // namespace lt
