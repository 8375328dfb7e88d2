/*
 * Replays a level's stored solution to find where one shot goes, then draws that path in the
 * running level. ShowNext asks TraceSolutionShot for a shot; the trace cuts the recorded events
 * after that shot's release and passes the replay a watch callback that samples the bullet until
 * its first kill. Corners thins the samples to the banks, and ShowNext spawns the dots and
 * schedules Clear. A failed trace draws nothing and leaves next as it was.
 */
#include "additions/hint.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "actors/enemy.h"
#include "actors/zona_player.h"
#include "additions/additions_keys.h"
#include "additions/stale_refs.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/host/press_system.h"
#include "platform/input/scripted_pointer.h"
#include "platform/math/quat.h"
#include "platform/physics/physics.h"
#include "platform/services/log.h"
#include "platform/services/replays.h"
#include "platform/services/services.h"
#include "platform/storage/additions_store.h"

namespace {

using bs::InputEvent;
using bs::Vec2;

// "levels/level07.json" -> "solutions/level07.json", as the level tools name them.
std::string SolutionPath(const std::string& sceneFile) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  std::string stem = sceneFile.substr(sceneFile.find_last_of('/') + 1);
  if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".json") == 0)
    stem.resize(stem.size() - 5);
  return "solutions/" + stem + ".json";
}

// Drops the points where the path goes straight on, so only the banks are left.
std::vector<Vec2> Corners(const std::vector<Vec2>& points) {
  std::vector<Vec2> out;
  for (const Vec2& p : points) {
    // A repeated point has no direction, so the test below would keep it as a corner.
    if (!out.empty() && (p - out.back()).SqrLength() < 1e-6f) continue;
    if (out.size() >= 2) {
      const Vec2 a = out[out.size() - 1] - out[out.size() - 2];
      const Vec2 b = p - out.back();
      const float cross = a.x * b.y - a.y * b.x;
      // Scaling by both lengths makes this a test of angle, whatever the step. The dot product
      // keeps a bounce straight back: (0,0), (1,0), (2,0) loses its middle point, but (0,0),
      // (2,0), (1,0) keeps all three.
      if (std::fabs(cross) <= 1e-4f * a.Length() * b.Length() && a.x * b.x + a.y * b.y > 0) {
        out.back() = p;
        continue;
      }
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace

bool TraceSolutionShot(bs::World& world, int buildIndex, int shot, HintShot* out,
                       std::string* error) {
  bs::Replays* replays = world.services().replays;
  const bs::SceneEntry* scene = world.sceneList().ByIndex(buildIndex);
  if (!replays || !scene) {
    *error = "no replays or no scene " + std::to_string(buildIndex);
    return false;
  }
  const std::string file = SolutionPath(scene->file);
  std::string text;
  std::vector<InputEvent> events;
  if (!replays->ReadContent(file, &text, error) ||
      !bs::ParseInputScript(text, file, &events, error))
    return false;
  // Shot k ends at the k-th release; what comes after it is not needed.
  int ups = 0;
  size_t end = 0, down = events.size();
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == InputEvent::Kind::Down) down = i;
    // With Down, Up, Down, Up and shot 1, the second Up gives end 4 and down 2.
    if (events[i].kind == InputEvent::Kind::Up && ups++ == shot) {
      end = i + 1;
      break;
    }
  }
  // down starts at events.size(), so a release with no press before it is refused here too.
  if (end == 0 || down >= end) {
    *error = file + ": no shot " + std::to_string(shot + 1);
    return false;
  }
  const double downAt = events[down].t, upAt = events[end - 1].t;
  const bool pressedAtWorld = events[down].worldPosition;
  out->aim = events[down].position;
  events.resize(end);

  std::set<const bs::Component*> deadBefore;
  bs::Object* bullet = nullptr;
  uint64_t newestBefore = 0;
  std::vector<Vec2> points;
  bool padChecked = false, done = false;
  auto watch = [&](bs::World& w) {
    const double now = w.NowPrecise();
    // Taken once, at the press: the aim in world units, the enemies already dead and the highest
    // object order, against which the bullet and its victim are told apart later.
    if (!padChecked && now >= downAt - 1e-6) {
      padChecked = true;
      const Vec2 at = pressedAtWorld ? out->aim : bs::ScreenToWorld(w, out->aim);
      out->aim = at;
      for (bs::Collider* c : w.physics().OverlapPoint(at))
        if (c->object().GetComponent<ZonaPlayer>()) {
          out->onPad = true;
          out->pad = at;  // the very point pressed: the walk's shot goes where it was aimed
          break;
        }
      for (Enemy* e : w.FindAllOfType<Enemy>())
        if (e->dead) deadBefore.insert(e);
      for (const bs::Object* o : w.objects()) newestBefore = std::max(newestBefore, o->order());
    }
    if (now + 1e-6 < upAt) return true;
    if (!bullet) {
      for (bs::Object* o : w.FindAllWithTag("BalaPlayer"))
        if (o->order() > newestBefore) bullet = o;
      // Gives the gun half a second: a release at 2.0 is given up at 2.5, with done still false.
      if (!bullet) return now < upAt + 0.5;  // nothing left the gun
    }
    // The bullet ended without a kill, so done stays false and its samples are thrown away.
    if (bullet->destroyed() || !bullet->activeInHierarchy()) return false;
    // This bullet's first enemy, not one an earlier shot's bullet is still killing.
    bs::Component* flight = bullet->GetComponentByTypeName("Proyectil");
    // Looked up by name; if the component or field is absent, no kill is ever recognised.
    const bs::FieldInfo* entered = flight ? flight->type().FindField("impactosEnemigos") : nullptr;
    if (entered && entered->get(*flight).get<int>() >= 1) {
      const Vec2 at = bullet->Position().XY();
      Enemy* victim = nullptr;
      for (Enemy* e : w.FindAllOfType<Enemy>())
        if (e->dead && !deadBefore.count(e) &&
            (!victim || (e->object().Position().XY() - at).SqrLength() <
                            (victim->object().Position().XY() - at).SqrLength()))
          victim = e;
      // It died inside this step: the path ends on it, not where the bullet went on to.
      points.push_back(victim ? victim->object().Position().XY() : at);
      done = true;
      return false;
    }
    points.push_back(bullet->Position().XY());
    return true;
  };
  // The watch holds references to these locals, and done and points are read as soon as Run
  // returns.
  if (!replays->Run(buildIndex, std::move(events), upAt + 6.0, watch, error)) return false;
  out->path = done ? Corners(points) : std::vector<Vec2>{};
  // A pad press that kills nothing is still a hint: the path is empty and only the ring can be
  // drawn.
  if (out->path.empty() && !out->onPad) {
    *error = file + ": shot " + std::to_string(shot + 1) + " killed nothing in the replay";
    return false;
  }
  return true;
}

void Hint::ShowNext() {
  Clear();
  HintShot shot;
  // Past the last shot, the last one again: there is nothing further to show.
  if (!TraceSolutionShot(world(), world().ActiveScene().buildIndex, next, &shot, &problem) &&
      (next == 0 ||
       !TraceSolutionShot(world(), world().ActiveScene().buildIndex, next - 1, &shot, &problem))) {
    if (services().log) services().log->Error("hint: " + problem);
    return;
  }
  problem.clear();
  ++next;
  if (bs::AdditionsStore* store = services().additions)
    store->SetInt(additions_keys::kHintsUsed, store->GetInt(additions_keys::kHintsUsed) + 1);
  if (shot.onPad && pad) drawn.push_back(Spawn(pad, bs::Vec3(shot.pad), bs::Quat::Identity()));
  if (dot && shot.path.size() >= 2) {
    // Dots at even steps along the whole path, banks included.
    const float step = std::max(spacing, 0.05f);
    // Distance to the next dot, carried over the banks. With step 0.3 and a first stretch of 1.0,
    // dots fall at 0, 0.3, 0.6 and 0.9, and the next one 0.2 into the second stretch.
    float at = 0.f;
    for (size_t i = 0; i + 1 < shot.path.size(); ++i) {
      const Vec2 a = shot.path[i], b = shot.path[i + 1];
      // Corners leaves no coincident neighbours, so the division by len below is never by zero.
      const float len = (b - a).Length();
      for (; at <= len; at += step)
        drawn.push_back(Spawn(dot, bs::Vec3(a + (b - a) * (at / len)), bs::Quat::Identity()));
      at -= len;
    }
  }
  // A Clear still pending from the last hint would wipe these dots early.
  CancelCalls("Clear");
  ScheduleCall("Clear", seconds);
}

void Hint::Clear() {
  // Stale pointers must be dropped before the second loop, which reads through the ones that
  // remain.
  for (bs::Object*& o : drawn) StaleRefs::Drop(world(), o);
  for (bs::Object* o : drawn)
    if (o && !o->destroyed()) Destroy(o);
  drawn.clear();
}
