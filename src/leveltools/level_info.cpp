/*
 * Loads a level into a headless world, plays it up to a given moment and copies what the checks
 * need into a plain LevelInfo, then answers questions about straight and bouncing lines in that
 * same world. The box tests compare projections on axes, so they hold for turned boxes as well.
 * The order of calls matters: TraceShot switches colliders off for good, and FirstOnLine gives an
 * empty answer from then on.
 */
#include "leveltools/level_info.h"

#include "leveltools/solution.h"

#include <algorithm>
#include <cmath>

#include "actors/enemy.h"
#include "actors/mover_player.h"
#include "actors/zona_player.h"
#include "app/register_game.h"
#include "level/level_control.h"
#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/host/headless_host.h"
#include "platform/physics/physics.h"
#include "platform/services/log.h"
#include "actors/player_damage.h"
#include "state/game_control.h"
#include "weapon/ammo_box.h"
#include "weapon/apuntar.h"

namespace lt {
namespace {

void RegisterTypes(bs::Registry& r) {
  bs::RegisterPlatformComponents(r);
  RegisterGameComponents(r);
}

// Read from the world direction of the object's right axis, in degrees, so rotation inherited from
// parents is included.
float AngleOfObject(const bs::Object& o) {
  const bs::Vec3 r = o.Right();
  return std::atan2(r.y, r.x) * 57.29578f;
}

Box BoxOf(const bs::BoxCollider& c) {
  const bs::Object& o = c.object();
  Box b;
  // The offset goes through the object's transform, so it is turned and scaled with it. The size
  // takes the absolute scale, because a mirrored object has a negative one: size 2 at scale -1.5
  // gives a half of 1.5.
  const bs::Vec3 centre = o.TransformPoint({c.offset.x, c.offset.y, 0.f});
  const bs::Vec3 s = o.LossyScale();
  b.centre = {centre.x, centre.y};
  b.half = {std::fabs(c.size.x * s.x) / 2, std::fabs(c.size.y * s.y) / 2};
  b.angle = AngleOfObject(o);
  b.path = o.Path();
  b.trigger = c.isTrigger;
  const bs::Rigidbody* rb = c.attachedRigidbody();
  // Kinematic bodies count as moving along with dynamic ones; a collider without a body counts as
  // still.
  b.moving = rb && rb->bodyType != bs::BodyType::Static;
  return b;
}

bs::Vec2 V2(bs::Vec3 v) { return {v.x, v.y}; }

// Projections of a box's corners on an axis.
void Project(const Box& b, bs::Vec2 axis, float* lo, float* hi) {
  const float r = b.angle * static_cast<float>(M_PI) / 180.f;
  const bs::Vec2 ux{std::cos(r), std::sin(r)}, uy{-std::sin(r), std::cos(r)};
  const float c = b.centre.x * axis.x + b.centre.y * axis.y;
  // Half the box's extent along the axis is the sum of what its two half sides cast on it. A box
  // with halves 1 and 0.5 turned by 90 degrees reaches 0.5 along x.
  const float e = std::fabs(ux.x * axis.x + ux.y * axis.y) * b.half.x +
                  std::fabs(uy.x * axis.x + uy.y * axis.y) * b.half.y;
  *lo = c - e;
  *hi = c + e;
}

}  // namespace

// Two boxes are apart exactly when one of their four side directions separates their projections,
// so one gap settles it. A positive slack forgives that much overlap, a negative one counts boxes
// that merely touch.
bool Overlap(const Box& a, const Box& b, float slack) {
  for (const Box* x : {&a, &b}) {
    const float r = x->angle * static_cast<float>(M_PI) / 180.f;
    for (bs::Vec2 axis : {bs::Vec2{std::cos(r), std::sin(r)}, bs::Vec2{-std::sin(r), std::cos(r)}}) {
      float alo, ahi, blo, bhi;
      Project(a, axis, &alo, &ahi);
      Project(b, axis, &blo, &bhi);
      if (ahi <= blo + slack || bhi <= alo + slack) return false;
    }
  }
  return true;
}

// Projects on the world axes, so the corners of a turned box count. Touching a limit is still
// inside.
bool Inside(const Box& a, float minX, float maxX, float minY, float maxY) {
  float lo, hi;
  Project(a, {1, 0}, &lo, &hi);
  if (lo < minX || hi > maxX) return false;
  Project(a, {0, 1}, &lo, &hi);
  return lo >= minY && hi <= maxY;
}

bool InHudBay(bs::Vec2 p) { return p.x < -4.2f && p.y > 3.45f; }

// On the screen and off the HUD panel.
static bool InView(bs::Vec2 p) {
  return std::fabs(p.x) < 9.8f && std::fabs(p.y) < 5.5f && !InHudBay(p);
}

// A point to press for a shot at `angle` from `from`: far enough for a fine angle, on the
// screen, and off every walking pad (a press there would start the walk).
bool AimPoint(const LevelInfo& in, bs::Vec2 from, double angle, bs::Vec2* out) {
  const double r = angle * M_PI / 180.0;
  // Tries the farthest point first, 33 distances from 9 down to 1. Rounding to 1e-4 turns the line
  // by less than 0.0005 degrees at 9 units, but by nine times as much at 1.
  for (double R = 9; R >= 1.0; R -= 0.25) {
    bs::Vec2 p{static_cast<float>(Round(from.x + std::cos(r) * R, 1e-4)),
               static_cast<float>(Round(from.y + std::sin(r) * R, 1e-4))};
    if (!InView(p)) continue;
    bool onPad = false;
    for (const ZoneInfo& z : in.zones) {
      Box pt;
      pt.centre = p;
      onPad = onPad || Overlap(pt, z.box, -1e-6f);
    }
    if (onPad) continue;
    *out = p;
    return true;
  }
  // No distance fits; out is left as the caller had it.
  return false;
}

int LevelInfo::BasePoints() const {
  int p = 0;
  for (const EnemyInfo& e : enemies) p += e.puntos;
  return p;
}

LevelProbe::LevelProbe(const std::string& contentDir, const LevelRef& level,
                       const std::vector<bs::InputEvent>& events, double until,
                       const Variation& variation, uint64_t seed) {
  bs::HeadlessOptions o;
  o.contentDir = contentDir;
  o.seed = seed;
  o.network = "local";
  o.sdkThreads = false;  // a thread per host would cost the runs beside it
  host_ = std::make_unique<bs::HeadlessHost>(o, RegisterTypes);
  std::string err;
  // If loading fails the host is kept but the info holds just the error, which the line methods
  // test before they touch the world.
  if (!host_->LoadContent(&err) || !host_->LoadScene(level.sceneArg, &err)) {
    info_.error = err;
    return;
  }
  // Applied before the first frame, so the level already starts in its changed form.
  if (variation.Any()) detail::ApplyVariation(host_->world(), variation);
  auto* script = new bs::ScriptedPointer(events);
  host_->SetScript(script);
  bs::World& w = host_->world();
  // One frame runs even when until is 0, so that components have started before they are read. The
  // 1e-9 keeps a clock a hair short of until from adding a frame.
  host_->RunFrame();
  while (w.NowPrecise() + 1e-9 < until) host_->RunFrame();
  // The script belongs to this constructor, so the host has to let go of it before it is deleted.
  host_->SetScript(nullptr);
  delete script;

  LevelInfo& in = info_;
  for (const bs::LogLine& l : host_->log().Lines())
    if (l.level == bs::LogLevel::Error) in.logErrors.push_back(l.text);
  in.levelControls = static_cast<int>(w.FindAllOfType<LevelControl>().size());
  if (auto lcs = w.FindAllOfType<LevelControl>(); !lcs.empty())
    in.thresholds = {lcs[0]->pointsToMedalla1, lcs[0]->pointsToMedalla2, lcs[0]->pointsToMedalla3};
  if (bs::Object* cam = w.FindWithTag("MainCamera"))
    if (auto* gc = cam->GetComponent<GameControl>()) {
      in.ammo = gc->ammo;
      in.maxRebotes = gc->maximosRebotes;
    }
  if (bs::Object* p = w.FindWithTag("Player")) {
    in.player = true;
    in.playerPos = V2(p->Position());
    if (auto* c = p->GetComponent<bs::BoxCollider>()) in.playerBox = BoxOf(*c);
    else in.playerBox.centre = in.playerPos, in.playerBox.path = p->Path();
    auto* ap = p->GetComponent<Apuntar>();
    in.apuntar = ap != nullptr;
    in.playerDamage = p->GetComponent<PlayerDamage>() != nullptr;
    // The muzzle's distance along the player's own up axis. The line methods lay it along the
    // shot's direction, as if the player had already turned to aim.
    if (ap && ap->firePoint) in.fireOffset = ap->firePoint->localPosition.y;
    if (auto* mv = p->GetComponent<MoverPlayer>()) {
      in.walking = true;
      for (bs::Object* q : {mv->puntoA, mv->puntoB, mv->puntoC})
        if (q) in.walkPoints.push_back({q->Path(), V2(q->Position())});
    }
  }
  auto wall = [&](const char* path) { return w.FindByPath(path); };
  // The arena ends at the inner faces of the walls: a left wall centred at -9.5 with a half width
  // of 0.5 gives -9. The half size is used unrotated, so this holds for walls that are not turned.
  if (bs::Object* l = wall("Walls/Left"))
    if (auto* c = l->GetComponent<bs::BoxCollider>()) in.minX = BoxOf(*c).centre.x + BoxOf(*c).half.x;
  if (bs::Object* r = wall("Walls/Right"))
    if (auto* c = r->GetComponent<bs::BoxCollider>()) in.maxX = BoxOf(*c).centre.x - BoxOf(*c).half.x;
  if (bs::Object* b = wall("Walls/Bottom"))
    if (auto* c = b->GetComponent<bs::BoxCollider>()) in.minY = BoxOf(*c).centre.y + BoxOf(*c).half.y;
  if (bs::Object* t = wall("Walls/Top"))
    if (auto* c = t->GetComponent<bs::BoxCollider>()) in.maxY = BoxOf(*c).centre.y - BoxOf(*c).half.y;

  for (Enemy* e : w.FindAllOfType<Enemy>()) {
    EnemyInfo ei;
    ei.path = e->object().Path();
    ei.pos = V2(e->object().Position());
    // A missing waypoint is replaced by the enemy's own position and an empty path, so the figures
    // stay usable; with both missing the patrol has no length.
    ei.a = e->puntoA ? V2(e->puntoA->Position()) : ei.pos;
    ei.b = e->puntoB ? V2(e->puntoB->Position()) : ei.pos;
    ei.aPath = e->puntoA ? e->puntoA->Path() : "";
    ei.bPath = e->puntoB ? e->puntoB->Path() : "";
    ei.speed = e->speed;
    ei.puntos = e->puntos;
    if (auto* c = e->object().GetComponent<bs::BoxCollider>()) ei.box = BoxOf(*c);
    else ei.box.centre = ei.pos, ei.box.half = {0.35f, 0.35f}, ei.box.path = ei.path;
    if (!e->dead) in.enemies.push_back(ei);
  }
  for (AmmoBox* b : w.FindAllOfType<AmmoBox>()) in.boxAmmo += std::max(0, b->ammoExtra);
  for (ZonaPlayer* z : w.FindAllOfType<ZonaPlayer>())
    if (auto* c = z->object().GetComponent<bs::BoxCollider>()) in.zones.push_back({z->object().Path(), BoxOf(*c)});
  for (bs::BoxCollider* c : w.FindAllOfType<bs::BoxCollider>()) {
    // Triggers and colliders that are not live block nothing, so they don't count as solid.
    if (c->isTrigger || !c->IsLiveCollider()) continue;
    in.solids.push_back(BoxOf(*c));
    in.movingSolids = in.movingSolids || in.solids.back().moving;
  }
}

LevelProbe::~LevelProbe() = default;

bs::Vec2 LevelProbe::PlayerPos() const { return info_.playerPos; }

std::string LevelProbe::FirstOnLine(double angle) {
  // After a trace the moving colliders and triggers are off, and the answer would miss them, hence
  // the test of prepared_.
  if (!host_ || !info_.error.empty() || prepared_) return "";
  const double r = angle * M_PI / 180.0;
  const bs::Vec2 d{static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
  const bs::Vec2 p{info_.playerPos.x + d.x * info_.fireOffset, info_.playerPos.y + d.y * info_.fireOffset};
  // The ray starts at the muzzle and skips layer 2, which TraceShot does not.
  auto hit = host_->world().physics().Raycast(p, d, 60.f, bs::kAllLayers & ~(1u << 2));
  return hit && hit->collider ? hit->collider->object().Path() : "";
}

LevelProbe::Trace LevelProbe::TraceShot(double angle, int bounces) {
  Trace t;
  if (!host_ || !info_.error.empty()) return t;
  bs::World& w = host_->world();
  if (!prepared_) {
    // Only what stays put is traced: triggers and moving bodies are switched off.
    for (bs::BoxCollider* c : w.FindAllOfType<bs::BoxCollider>()) {
      const bs::Rigidbody* rb = c->attachedRigidbody();
      if (c->isTrigger || (rb && rb->bodyType != bs::BodyType::Static)) c->enabled = false;
    }
    prepared_ = true;
  }
  const double r = angle * M_PI / 180.0;
  bs::Vec2 d{static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
  bs::Vec2 p{info_.playerPos.x + d.x * info_.fireOffset, info_.playerPos.y + d.y * info_.fireOffset};
  t.points.push_back(p);
  constexpr float kHalf = 0.1f;  // half the bullet's box: its centre turns this far off a wall
  // Makes one more cast than there are bounces: with 2 bounces the path has up to four points, the
  // muzzle and three hits.
  for (int b = 0; b <= bounces; ++b) {
    auto hit = w.physics().Raycast(p, d, 60.f, bs::kAllLayers);
    if (!hit) {
      t.points.push_back({p.x + d.x * 30, p.y + d.y * 30});
      break;
    }
    const bs::Vec2 n = hit->normal;
    const float dn = std::fabs(d.x * n.x + d.y * n.y);
    // The centre stops short of the wall by more the flatter the approach: head on by 0.1, at 45
    // degrees by about 0.14. Below 0.05 the quotient would pass 2 units, so nothing is taken off.
    const float back = dn > 0.05f ? kHalf / dn : 0.f;
    // Never below zero, or a wall closer than the pull-back would move the point backwards.
    const float dist = std::max(0.f, hit->distance - back);
    p = {p.x + d.x * dist, p.y + d.y * dist};
    t.points.push_back(p);
    if (b == bounces) break;
    // Mirrors the direction at the wall: (0.6, 0.8) against a normal of (-1, 0) gives k = 1.2 and
    // the new direction (-0.6, 0.8), with its length unchanged.
    const float k = -2.f * (d.x * n.x + d.y * n.y);
    d = {d.x + n.x * k, d.y + n.y * k};
  }
  return t;
}

}  // namespace lt
