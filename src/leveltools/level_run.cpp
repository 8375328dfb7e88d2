/*
 * Plays a level headless from scripted pointer events and judges how it ends, and turns level
 * names into scene files. RunLevel builds its own host, loads the scene, applies the variation
 * before the first frame and then steps the world; after each step one lambda follows bullets and
 * deaths into the result, and another tells whether an enemy may still fire. The loop stops at a
 * win, a loss, a quit or a limit, and the totals are read from the game controller. ResolveLevel
 * makes the LevelRef that names a level, and LevelsWithSolutions uses it to sort levels by whether
 * a solution file exists.
 */
#include "leveltools/level_run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "actors/destruir_objeto.h"
#include "actors/enemy.h"
#include "actors/rotar_objecto.h"
#include "actors/zona_player.h"
#include "weapon/ammo_box.h"
#include "app/register_game.h"
#include "level/level_control.h"
#include "platform/core/world.h"
#include "platform/data/content.h"
#include "platform/data/register_platform.h"
#include "platform/data/registry.h"
#include "platform/host/headless_host.h"
#include "platform/physics/physics.h"
#include "platform/services/log.h"
#include "platform/storage/pref_store.h"
#include "state/game_control.h"
#include "weapon/proyectil.h"

namespace lt {
namespace fs = std::filesystem;

namespace {

void RegisterTypes(bs::Registry& r) {
  bs::RegisterPlatformComponents(r);
  RegisterGameComponents(r);
}

// Gives one spelling per file, so that paths through ".." or a symlink can be compared as strings.
// The file need not exist; on an error the path comes back as given.
std::string Canonical(const std::string& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? p : c.string();
}

// 0, 81 to 89 and the -1 of an unlisted file are not levels.
bool IsLevelIndex(int i) { return (i >= 1 && i <= 80) || (i >= 90 && i <= 96); }

// Where a bounce happened, from the bullet's places and velocities either side of it.
bs::Vec2 BouncePoint(bs::Vec2 p0, bs::Vec2 v0, bs::Vec2 p1, bs::Vec2 v1) {
  // Solves p0 + v0*a = p1 - v1*b for a, the crossing of the two flight lines. With p0 (0,0), v0
  // (1,1), p1 (2,0), v1 (1,-1): den is 2, a is 1, and the turn is at (1,1).
  const float den = v0.x * (-v1.y) - v0.y * (-v1.x);
  if (std::fabs(den) > 1e-6f) {
    const bs::Vec2 d{p1.x - p0.x, p1.y - p0.y};
    const float a = (d.x * (-v1.y) - d.y * (-v1.x)) / den;
    if (a >= 0.f) return {p0.x + v0.x * a, p0.y + v0.y * a};
  }
  // Head-on: the turn lies beyond both places.
  const float s0 = p0.x * v0.x + p0.y * v0.y, s1 = p1.x * v0.x + p1.y * v0.y;
  // Compares both places along the old direction and takes the farther one, the nearest known to
  // the turn.
  return s0 > s1 ? p0 : p1;
}

// Squared, so limits compared with it must be squared too.
float Dist2(bs::Vec2 a, bs::Vec2 b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Won: return "won";
    case Outcome::Lost: return "lost";
    default: return "undecided";
  }
}

// The last threshold reached decides, not how many are reached: 50 against {30, 60, 40} gives 3.
// An empty list gives 0.
int MedalsFor(int score, const std::vector<int>& t) {
  int m = 0;
  for (size_t k = 0; k < t.size(); ++k)
    if (score >= t[k]) m = static_cast<int>(k) + 1;
  return m;
}

bool ResolveLevel(const std::string& arg, const std::string& contentDir, LevelRef* out,
                  std::string* error) {
  bs::SceneList list;
  if (!bs::LoadSceneList(contentDir, &list, error)) return false;
  const bs::SceneEntry* e = list.ByName(arg);
  // A scene name wins over an index. Fewer than nine digits keeps atoi within the range of int.
  if (!e && !arg.empty() && arg.size() < 9 && arg.find_first_not_of("0123456789") == std::string::npos)
    e = list.ByIndex(std::atoi(arg.c_str()));
  LevelRef r;
  if (e) {
    r.sceneArg = e->name;
    r.file = Canonical(contentDir + "/" + e->file);
    r.label = e->name;
    r.buildIndex = e->buildIndex;
  } else if (bs::IsSceneFilePath(arg)) {
    std::error_code ec;
    if (!fs::is_regular_file(arg, ec)) {
      if (error) *error = arg + ": no such level file";
      return false;
    }
    r.file = Canonical(arg);
    r.sceneArg = r.file;
    // A file the list holds plays under its own index; the first level entry wins.
    for (const bs::SceneEntry& s : list.entries)
      if (Canonical(contentDir + "/" + s.file) == r.file &&
          (r.buildIndex < 0 || (IsLevelIndex(s.buildIndex) && !IsLevelIndex(r.buildIndex)))) {
        // For a file listed at 0, 5 and 7, the 0 is taken first, 5 replaces it as a level, and 7
        // changes nothing.
        r.buildIndex = s.buildIndex;
        r.label = s.name;
      }
    if (r.label.empty()) r.label = fs::path(r.file).stem().string();
  } else {
    if (error)
      *error = "no level \"" + arg + "\" (give a build index, a scene name or a .json file)";
    return false;
  }
  r.stem = fs::path(r.file).stem().string();
  *out = r;
  return true;
}

// Named after the scene file, so list entries that share a file share its solution. Nothing here
// checks that it exists.
std::string SolutionPath(const std::string& contentDir, const LevelRef& level) {
  return contentDir + "/solutions/" + level.stem + ".json";
}

// An unreadable scene list gives an empty result with no message. Entries are appended to
// `without`; what it held stays.
std::vector<LevelRef> LevelsWithSolutions(const std::string& contentDir, std::vector<LevelRef>* without) {
  std::vector<LevelRef> out;
  bs::SceneList list;
  std::string err;
  if (!bs::LoadSceneList(contentDir, &list, &err)) return out;
  std::set<std::string> files;
  std::vector<bs::SceneEntry> entries = list.entries;
  // The test levels first, so a file they share with a stand-in level goes by its own name.
  auto rank = [](int i) { return i >= 90 ? i - 1000 : i; };
  // Ranks 90 to 96 become -910 to -904, ahead of level 1.
  std::sort(entries.begin(), entries.end(), [&](const bs::SceneEntry& a, const bs::SceneEntry& b) {
    return rank(a.buildIndex) < rank(b.buildIndex);
  });
  for (const bs::SceneEntry& e : entries) {
    if (!IsLevelIndex(e.buildIndex)) continue;
    LevelRef r;
    if (!ResolveLevel(e.name, contentDir, &r, &err)) continue;
    // Claimed before the solution is looked for, so a shared file is not reported in `without`
    // twice either.
    if (!files.insert(r.file).second) continue;
    std::error_code ec;
    if (!fs::is_regular_file(SolutionPath(contentDir, r), ec)) {
      if (without) without->push_back(r);
      continue;
    }
    out.push_back(r);
  }
  return out;
}

namespace detail {
// Call it between loading the scene and the first frame. Boxes and pads lose their whole object,
// while turning bars and vanishing walls lose only the script, so they stay in place as obstacles.
void ApplyVariation(bs::World& w, const Variation& v) {
  if (v.noBoxes)
    for (AmmoBox* b : w.FindAllOfType<AmmoBox>()) b->object().SetActive(false);
  if (v.noPads)
    for (ZonaPlayer* z : w.FindAllOfType<ZonaPlayer>()) z->object().SetActive(false);
  if (v.stillParts) {
    for (RotarObjecto* r : w.FindAllOfType<RotarObjecto>()) r->enabled = false;
    // Before the first frame only the scene's own objects carry one: the walls that go.
    for (DestruirObjeto* d : w.FindAllOfType<DestruirObjeto>()) d->enabled = false;
  }
  // Can only lower the limit: 3 turns a limit of 5 into 3 and leaves a limit of 2 alone.
  if (v.bounceLimit > 0)
    if (bs::Object* cam = w.FindWithTag("MainCamera"))
      if (auto* gc = cam->GetComponent<GameControl>())
        gc->maximosRebotes = std::min(gc->maximosRebotes, v.bounceLimit);
}
}  // namespace detail

RunResult RunLevel(const std::string& contentDir, const LevelRef& level, const RunSpec& spec) {
  RunResult res;
  bs::HeadlessOptions o;
  o.contentDir = contentDir;
  o.seed = spec.seed;
  o.frameDt = static_cast<float>(spec.frameDt);
  o.network = "local";
  o.sdkThreads = false;  // a thread per host would cost the runs beside it
  bs::HeadlessHost host(o, RegisterTypes);
  std::string err;
  if (!host.LoadContent(&err) || !host.LoadScene(level.sceneArg, &err)) {
    res.error = err;
    return res;
  }
  if (spec.variation.Any()) detail::ApplyVariation(host.world(), spec.variation);
  // The host gets the address of this local, so it has to outlive every RunFrame below.
  bs::ScriptedPointer script(spec.events);
  host.SetScript(&script);
  // Takes the maximum, so the events need not be in time order here.
  double lastEvent = 0;
  for (const bs::InputEvent& e : spec.events) lastEvent = std::max(lastEvent, e.t);

  bs::World& w = host.world();
  host.RunFrame();
  GameControl* gc = nullptr;
  LevelControl* lc = nullptr;
  if (bs::Object* cam = w.FindWithTag("MainCamera")) gc = cam->GetComponent<GameControl>();
  auto lcs = w.FindAllOfType<LevelControl>();
  if (!lcs.empty()) lc = lcs.front();
  bs::Object* player = w.FindWithTag("Player");
  if (!gc || !lc || !player) {
    res.error = "the level has no game controller, level controller or player";
    return res;
  }
  res.killsNeeded = lc->muertesEnemigasParaPasarNivel;
  res.thresholds = {lc->pointsToMedalla1, lc->pointsToMedalla2, lc->pointsToMedalla3};

  // Gathered once, after the first frame; an enemy's index here is what res.killed holds. Those
  // already dead are marked so that they are not reported as kills.
  std::vector<Enemy*> enemies = w.FindAllOfType<Enemy>();
  std::vector<bool> wasDead(enemies.size());
  for (size_t i = 0; i < enemies.size(); ++i) wasDead[i] = enemies[i]->dead;
  // Looked up on the first enemy and used for all of them; without enemies, threat() has nothing
  // to loop over.
  const bs::FieldInfo* shootField =
      enemies.empty() ? nullptr : enemies[0]->type().FindField("shoot");
  const int detectarOp = enemies.empty() ? -1 : w.OperationIndex(*enemies[0], "Detectar");

  // A bullet as last seen. Entries stay after the bullet is gone, so a creation number is never
  // counted as a new shot twice.
  struct Tracked {
    int path = -1;  // index in res.paths
    int shot = -1;
    bs::Vec2 pos, vel;
    int bounces = 0;
  };
  std::map<uint64_t, Tracked> bullets;  // by creation order
  int playerShots = 0;

  // Run once after each frame, since it works from differences to the frame before. Returns how
  // many bullets are alive.
  auto observe = [&]() {
    // Noted whether or not a bullet follows, so shotFrom need not line up with banksPerShot.
    if (w.pointer().releasedThisFrame) {
      const bs::Vec3 p = player->Position();
      res.shotFrom.push_back({p.x, p.y});
    }
    std::vector<bs::Object*> live;
    for (const char* tag : {"BalaPlayer", "BalaEnemy"})
      for (bs::Object* b : w.FindAllWithTag(tag)) {
        live.push_back(b);
        auto [it, isNew] = bullets.try_emplace(b->order());
        Tracked& t = it->second;
        auto* pr = b->GetComponent<Proyectil>();
        auto* rb = b->GetComponent<bs::Rigidbody>();
        const bs::Vec3 p3 = b->Position();
        const bs::Vec2 p{p3.x, p3.y};
        const bs::Vec2 v = rb ? rb->Velocity() : bs::Vec2{};
        if (isNew) {
          if (b->tag == "BalaPlayer") {
            // The shot number indexes both per-shot lists, so each must grow by one here.
            t.shot = playerShots++;
            res.banksPerShot.push_back(0);
            res.killsPerShot.push_back(0);
          } else {
            res.enemyFired = true;
          }
          if (spec.trace) {
            t.path = static_cast<int>(res.paths.size());
            res.paths.push_back({t.shot, {p}, {}, {}});
          }
        } else if (spec.trace && t.path >= 0) {
          BulletPath& bp = res.paths[t.path];
          const int nb = pr ? pr->contadorRebotes : 0;
          // Here t still holds the previous frame. Two bounces within one frame raise the count by
          // 2 but yield a single point.
          if (nb > t.bounces) {
            bp.bounces.push_back(BouncePoint(t.pos, t.vel, p, v));
            bp.points.push_back(bp.bounces.back());
          }
          // Leaves out a point within 0.0001 units of the last one.
          if (Dist2(bp.points.back(), p) > 1e-8f) bp.points.push_back(p);
        }
        // Updated only after the bounce step, which needs the old values, and before the deaths
        // below, which need the new ones.
        t.pos = p;
        t.vel = v;
        t.bounces = pr ? pr->contadorRebotes : 0;
      }
    // A new death goes to the bullet nearest the body.
    for (size_t i = 0; i < enemies.size(); ++i) {
      // Only bullets still alive after this frame can be credited. With none, or with an enemy's
      // bullet nearest, the death is listed but no player shot gets it.
      if (wasDead[i] || !enemies[i]->dead) continue;
      wasDead[i] = true;
      res.killed.push_back(static_cast<int>(i));
      const bs::Vec3 e3 = enemies[i]->object().Position();
      const bs::Vec2 e{e3.x, e3.y};
      const Tracked* best = nullptr;
      float bestD = 1e30f;
      for (bs::Object* b : live) {
        const Tracked& t = bullets[b->order()];
        const float d = Dist2(t.pos, e);
        if (d < bestD) bestD = d, best = &t;
      }
      if (best && best->shot >= 0) {
        // Overwritten at each kill: a bullet that kills after 1 bounce and again after 3 ends with
        // 3 banks and 2 kills.
        res.banksPerShot[best->shot] = best->bounces;
        res.killsPerShot[best->shot] += 1;
      }
      if (spec.trace && best && best->path >= 0) res.paths[best->path].kills.push_back(e);
    }
    return static_cast<int>(live.size());
  };

  // True while a living, active enemy has its shoot flag set or a "Detectar" call pending; a loss
  // is not declared until then has passed.
  auto threat = [&]() {
    for (Enemy* e : enemies) {
      if (e->dead || !e->object().activeInHierarchy()) continue;
      if (shootField && shootField->get(*e) == bs::Json(true)) return true;
      if (detectarOp >= 0 && w.scheduler().Pending(*e, static_cast<uint32_t>(detectarOp)) > 0)
        return true;
    }
    return false;
  };

  int live = observe();
  // Set one step back, so the first frame, already run, counts towards the time.
  const double start = w.NowPrecise() - spec.frameDt;
  // Frames are counted too: a press on the pause button stops the clock, and the run must end.
  const long maxFrames = static_cast<long>(spec.maxSeconds / spec.frameDt) + 2;
  // With the default spec the cap is 30 / 0.02 + 2 = 1502 frames.
  for (long frame = 0;
       frame < maxFrames && w.NowPrecise() - start < spec.maxSeconds && !host.QuitRequested();
       ++frame) {
    host.RunFrame();
    live = observe();
    const double now = w.NowPrecise() - start;
    int dead = 0;
    for (Enemy* e : enemies) dead += e->dead ? 1 : 0;
    // Waits for the last bullet, which may still add kills. Tested before the loss, so enough
    // kills win even if the player is dead.
    if (gc->muertesEnemigas >= res.killsNeeded && live == 0) {
      res.outcome = Outcome::Won;
      break;
    }
    // More dead enemies than the controller has counted means its tally is still behind, so the
    // loss must wait.
    const bool pendingKills = dead > gc->muertesEnemigas;
    if (live == 0 && !pendingKills && !threat()) {
      // With the last event at 2.0 s, the player counts as idle after 2.3 s, once the pointer is
      // up.
      const bool idle = now > lastEvent + 0.3 && !w.pointer().held;
      if (gc->muertePlayer || gc->ammo <= 0 || idle) {
        res.outcome = Outcome::Lost;
        res.loss = gc->muertePlayer ? "player dead" : gc->ammo <= 0 ? "no ammo" : "enemies left";
        break;
      }
    }
  }
  res.kills = gc->muertesEnemigas;
  res.puntos = gc->puntos;
  res.ammoLeft = std::clamp(gc->ammo, 0, 6);
  res.shotsFired = gc->disparos;
  res.playerDead = gc->muertePlayer;
  res.killedByEnemy = gc->muertePlayer && gc->enemyMuertePlayer > 0;
  if (res.outcome == Outcome::Won) {
    // 300 puntos with 2 rounds left score 340; the clamp above caps the bonus at 120.
    res.score = res.puntos + 20 * res.ammoLeft;
    res.medals = MedalsFor(res.score, res.thresholds);
    if (spec.confirm) {
      // The level controller stores the record half a second after the last bullet.
      const std::string key = "level" + std::to_string(w.ActiveScene().buildIndex);
      // At the default step this is at most 77 frames. The -1 default tells a record not yet
      // stored from a stored 0.
      for (int i = 0; i < static_cast<int>(1.5 / spec.frameDt) + 2; ++i) {
        host.RunFrame();
        if (host.prefs().GetInt(key, -1) >= 0) break;
      }
      res.storedMedals = host.prefs().GetInt(key, 0);
    }
  }
  // Includes the frames spent waiting for the record.
  res.time = w.NowPrecise() - start;
  for (const bs::LogLine& l : host.log().Lines())
    if (l.level == bs::LogLevel::Error) res.logErrors.push_back(l.text);
  return res;
}

}  // namespace lt
