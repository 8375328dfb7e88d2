#pragma once
#include <memory>
#include <string>
#include <vector>

#include "leveltools/level_run.h"
#include "platform/math/vec.h"

namespace bs {
class HeadlessHost;
}

namespace lt {

// A collider's box in the world.
struct Box {
  bs::Vec2 centre{}, half{};
  float angle = 0;  // degrees
  std::string path;
  bool trigger = false;
  bool moving = false;  // on a dynamic or kinematic body
};
bool Overlap(const Box& a, const Box& b, float slack = 0.f);
bool Inside(const Box& a, float minX, float maxX, float minY, float maxY);

struct EnemyInfo {
  std::string path;
  bs::Vec2 pos{}, a{}, b{};
  std::string aPath, bPath;
  float speed = 0;
  int puntos = 0;
  Box box;
};

struct ZoneInfo {
  std::string path;
  Box box;
};

// What a level holds at its first frame, for checks and for the search.
struct LevelInfo {
  std::string error;  // the level did not load
  std::vector<std::string> logErrors;
  int levelControls = 0;
  bool player = false, apuntar = false, playerDamage = false, walking = false;
  bs::Vec2 playerPos{};
  Box playerBox;  // his hit area, switched on or not
  float fireOffset = 0.67f;  // muzzle ahead of the player's centre
  int ammo = 0, maxRebotes = 0;
  int boxAmmo = 0;  // what the ammunition boxes would give, all of them hit
  std::vector<int> thresholds;
  std::vector<EnemyInfo> enemies;
  std::vector<ZoneInfo> zones;
  std::vector<Box> solids;  // every solid collider: walls, boxes, moving bars
  std::vector<std::pair<std::string, bs::Vec2>> walkPoints;  // the walking player's waypoints
  bool movingSolids = false;
  float minX = -9.5f, maxX = 9.5f, minY = -5.125f, maxY = 5.125f;  // inner faces of the walls
  int BasePoints() const;
};

// A point to press for a shot at `angle` degrees from `from`: far enough for a fine angle, on
// the screen, and off every walking pad (a press there would start the walk).
bool AimPoint(const LevelInfo& in, bs::Vec2 from, double angle, bs::Vec2* out);
// Under the HUD panel, whose pause button takes a press for itself: a finger aims elsewhere
// along the same line.
bool InHudBay(bs::Vec2 p);

// A level's world held open after its first frame (and after `events` up to `until`), with
// its ray casts for tracing shots.
class LevelProbe {
 public:
  LevelProbe(const std::string& contentDir, const LevelRef& level,
             const std::vector<bs::InputEvent>& events = {}, double until = 0,
             const Variation& variation = {}, uint64_t seed = 1);
  ~LevelProbe();
  const LevelInfo& info() const { return info_; }

  struct Trace {
    std::vector<bs::Vec2> points;  // muzzle, each bounce, end
  };
  // The path of a bullet fired from the player at `angle` degrees, off the solid colliders
  // that do not move (moving ones are left out: only a run can tell where they will be).
  Trace TraceShot(double angle, int bounces);
  // The path of the first collider the laser meets at `angle` degrees from the muzzle, as the
  // player sees it (enemies included); empty when it meets none. Before any TraceShot.
  std::string FirstOnLine(double angle);
  bs::Vec2 PlayerPos() const;

 private:
  std::unique_ptr<bs::HeadlessHost> host_;
  LevelInfo info_;
  bool prepared_ = false;
};

}  // namespace lt
