/*
 * Measures how a level treats imperfect players by playing seeded random games and adding up wins,
 * three-medal wins and deaths by enemy bullets. Each game grows shot by shot: a new LevelProbe
 * replays the shots so far, its view of the level picks the next press, and a last RunLevel over
 * the whole list decides the result. Games run on several threads, each filling its own slot, and
 * are summed after all have ended.
 */
#include "leveltools/players.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>

#include "leveltools/level_info.h"
#include "leveltools/parallel.h"
#include "leveltools/solution.h"

namespace lt {
namespace {

constexpr int kMaxShots = 8;  // a box can pay for more than the six the gunman holds
// A person takes about a second over an aim, in sight of every guard looking his way; the
// random shooter barely aims.
constexpr double kNoviceHold = 1.0;

// `runs` counts the probes as well as the deciding run.
struct Game {
  bool won = false, three = false, enemyDeath = false;
  long runs = 0;
};

Game PlayOne(const std::string& contentDir, const LevelRef& level, PlayerStyle style, uint64_t seed) {
  Game g;
  // The same seed and level repeat the same game; adding 1000 keeps an index of -1 positive.
  std::mt19937 rng(static_cast<uint32_t>(seed * 7919 + static_cast<uint64_t>(level.buildIndex + 1000)));
  std::uniform_real_distribution<double> noise(-1.0, 1.0), anyAngle(-180.0, 180.0), unit(0.0, 1.0);
  std::vector<Shot> shots;
  bool walked = false;
  double t = 0.1;
  for (int k = 0; k < kMaxShots; ++k) {
    // Uses the seed of the final run, so the shots are chosen against the same random course.
    LevelProbe probe(contentDir, level, EventsForShots(shots), t, {}, seed);
    ++g.runs;
    const LevelInfo& in = probe.info();
    if (!in.error.empty() || in.enemies.empty()) break;
    // Without ammunition, only a pad not yet used is worth another press.
    if (in.ammo <= 0 && (in.zones.empty() || walked)) break;
    const bs::Vec2 from = in.playerPos;
    Shot sh;
    sh.down = t;
    sh.up = Round(t + (style == PlayerStyle::Novice ? kNoviceHold : kHold), 1e-4);
    bool aimed = false;
    auto angleTo = [&](bs::Vec2 p) { return std::atan2(p.y - from.y, p.x - from.x) * 180.0 / M_PI; };
    auto pressPad = [&]() {
      const ZoneInfo& z = in.zones.front();
      sh.aim = z.box.centre;
      sh.zone = z.path;
      walked = aimed = true;
    };
    if (style == PlayerStyle::Random) {
      if (!in.zones.empty() && !walked && unit(rng) < 0.3) pressPad();
      else aimed = AimPoint(in, from, anyAngle(rng), &sh.aim);
    } else {
      std::vector<const EnemyInfo*> byDistance;
      for (const EnemyInfo& e : in.enemies) byDistance.push_back(&e);
      auto d2 = [&](const EnemyInfo* e) {
        return (e->pos.x - from.x) * (e->pos.x - from.x) + (e->pos.y - from.y) * (e->pos.y - from.y);
      };
      // Stable, so equally distant enemies keep their order in the level.
      std::stable_sort(byDistance.begin(), byDistance.end(),
                       [&](const EnemyInfo* a, const EnemyInfo* b) { return d2(a) < d2(b); });
      const EnemyInfo* target = nullptr;
      // Prefers the nearest enemy in plain sight; failing that, one walk, then the nearest enemy
      // even behind cover.
      for (const EnemyInfo* e : byDistance)
        if (probe.FirstOnLine(angleTo(e->pos)) == e->path) {
          target = e;
          break;
        }
      if (!target && !in.zones.empty() && !walked) {
        pressPad();
      } else {
        if (!target) target = byDistance.front();
        // Misses the true angle by up to one degree either way.
        aimed = AimPoint(in, from, angleTo(target->pos) + noise(rng), &sh.aim);
      }
    }
    if (!aimed) break;
    shots.push_back(sh);
    // The novice watches his bullet; the random shooter does not wait long.
    t = sh.up + (style == PlayerStyle::Novice ? 0.6 : 0.2 + 0.8 * unit(rng));
  }
  RunSpec s;
  s.seed = seed;
  s.events = EventsForShots(shots);
  // Leaves 8 seconds after the last release for bullets to finish.
  s.maxSeconds = (shots.empty() ? 0 : shots.back().up) + 8;
  const RunResult r = RunLevel(contentDir, level, s);
  ++g.runs;
  g.won = r.outcome == Outcome::Won;
  g.three = g.won && r.medals == 3;
  g.enemyDeath = r.killedByEnemy;
  return g;
}

}  // namespace

PlayerFigures PlayGames(const std::string& contentDir, const LevelRef& level, PlayerStyle style,
                        int games, int jobs) {
  std::vector<Game> played(static_cast<size_t>(std::max(0, games)));
  // Seeds follow the slot number, so the figures do not depend on `jobs`.
  ParallelFor(played.size(), jobs, [&](size_t i) {
    played[i] = PlayOne(contentDir, level, style, static_cast<uint64_t>(i) + 1);
  });
  PlayerFigures f;
  for (const Game& g : played) {
    ++f.games;
    f.wins += g.won;
    f.threeMedals += g.three;
    f.enemyDeaths += g.enemyDeath;
    f.runs += g.runs;
  }
  return f;
}

}  // namespace lt
