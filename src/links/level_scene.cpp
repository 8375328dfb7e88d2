/*
 * Converts between the compact level record and the game's scene files. One direction writes a
 * scene as JSON text: a shared frame, overrides for its existing objects, and new objects for
 * walls, enemies and boxes. The other loads a scene in a headless host and reads the live
 * components back into a record, refusing what the record has no place for and noting values that
 * had to be rounded. The two directions share the sprite names, the HUD block's exact numbers and
 * the quarter turn in enemy angles, so these must change on both sides together.
 */
#include "links/level_scene.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "actors/destruir_objeto.h"
#include "actors/enemy.h"
#include "actors/mover_player.h"
#include "actors/rotar_objecto.h"
#include "actors/zona_player.h"
#include "app/register_game.h"
#include "level/level_control.h"
#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/host/headless_host.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/log.h"
#include "state/game_control.h"
#include "weapon/ammo_box.h"

namespace links {
namespace {

// The plain kind: a second kind of JSON value would be a second copy of the library in the page.
using Json = nlohmann::json;

// The block under the HUD's panel (x < -4.33, y > 3.6), as the designed levels place it.
constexpr Wall kHudBay{-71000, 45375, 58000, 21750, 0};

// Link units to the scene's own: 45375 becomes 4.5375.
double D(int32_t v) { return static_cast<double>(v) / kUnit; }
Json P(int32_t x, int32_t y) { return Json::array({D(x), D(y)}); }

// Collider and sprite get the same size, so what is drawn is what a bullet meets. A rotation of
// zero is left out of the object.
Json WallObject(const std::string& name, const Wall& w, const char* sprite) {
  Json o = {{"name", name}, {"position", P(w.x, w.y)}};
  if (w.angle) o["rotation"] = D(w.angle);
  o["components"] = Json::array(
      {{{"type", "BoxCollider"}, {"size", P(w.w, w.h)}},
       {{"type", "SpriteRenderer"}, {"sprite", sprite}, {"size", P(w.w, w.h)}}});
  return o;
}

// Angles in the link's units, -180 to 180.
int32_t Degrees(double d, std::vector<std::string>* notes, const std::string& what);

int32_t ToUnits(double v, std::vector<std::string>* notes, const std::string& what) {
  const double scaled = v * kUnit;
  const double r = std::round(scaled);
  // Float noise is far below a unit; more than that is a value off the grid.
  if (std::fabs(scaled - r) > 0.2 && notes)
    notes->push_back(what + " " + std::to_string(v) + " rounded to " + std::to_string(r / kUnit));
  return static_cast<int32_t>(std::max(-2e9, std::min(2e9, r)));
}

// Brings an angle above -180 and up to 180, so each direction has a single form.
int32_t Degrees(double d, std::vector<std::string>* notes, const std::string& what) {
  while (d > 180) d -= 360;
  while (d <= -180) d += 360;
  int32_t u = ToUnits(d, notes, what);
  // Rounding can land on the excluded end: -179.99999 becomes -1800000 units, which is turned into
  // 1800000.
  if (u <= -180 * kUnit) u += 360 * kUnit;
  return u;
}

// Takes the angle from the object's right vector in the world, so any rotation of its parents is
// included. The result lies between -180 and 180.
double ZAngle(const bs::Object& o) {
  const bs::Vec3 r = o.Right();
  return std::atan2(static_cast<double>(r.y), static_cast<double>(r.x)) * 180.0 / M_PI;
}

// Handed to the headless host, which needs both the platform's and the game's component types to
// build a scene.
void RegisterTypes(bs::Registry& r) {
  bs::RegisterPlatformComponents(r);
  RegisterGameComponents(r);
}

}  // namespace

// Makes the directory on the first call and returns the same path afterwards. The path is empty if
// the directory could not be made, so callers must test it before adding a file name.
const std::string& PrivateTempDir() {
  // Gone with the process.
  static const struct Dir {
    std::string path;
    Dir() {
      std::error_code ec;
      std::string t = (std::filesystem::temp_directory_path(ec) / "bankshot-levels-XXXXXX").string();
      // mkdtemp replaces the X's in place, so t holds the real name only after the call. The path
      // is set on success alone, which keeps the destructor from removing anything this process
      // did not create.
      if (::mkdtemp(t.data())) path = t;
    }
    ~Dir() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } dir;
  return dir.path;
}

// Chapters outside 0 to 8 get the frame's own floor. LevelFromScene searches these names to find
// the chapter again, so they must stay distinct.
const char* FloorSprite(int chapter) {
  static const char* k[] = {"background", "floor1", "floor2", "floor3", "floor4",
                            "floor5",     "floor6", "floor7", "floor8"};
  return chapter >= 0 && chapter <= 8 ? k[chapter] : k[0];
}

// Indexed like FloorSprite, with the same fallback to entry 0.
const char* WallSprite(int chapter) {
  static const char* k[] = {"wall",  "wall1", "wall2", "wall3", "wall4",
                            "wall5", "wall6", "wall7", "wall8"};
  return chapter >= 0 && chapter <= 8 ? k[chapter] : k[0];
}

// Settings for objects the frame or a template provides go into overrides; anything new goes into
// objects. An override key is an object's path, with '#' and a type name when it addresses one
// component.
std::string LevelSceneText(const Level& l, const std::string& comment, bool backToEditor) {
  const char* wall = WallSprite(l.chapter);
  Json overrides = Json::object();
  Json objects = Json::array();
  // Chapter 0 writes no sprite overrides for the floor and border, which keep the look the frame
  // gives them.
  if (l.chapter) {
    overrides["Background#SpriteRenderer"] = {{"sprite", FloorSprite(l.chapter)}};
    for (const char* side : {"Bottom", "Left", "Right", "Top"})
      overrides[std::string("Walls/") + side + "#SpriteRenderer"] = {{"sprite", wall}};
  }
  overrides["Level#LevelControl"] = {{"pointsToMedalla1", l.thresholds[0]},
                                     {"pointsToMedalla2", l.thresholds[1]},
                                     {"pointsToMedalla3", l.thresholds[2]}};
  overrides["Main Camera#GameControl"] = {{"ammo", l.ammo}, {"maximosRebotes", l.bounces}};
  overrides["Player"] = {{"position", P(l.playerX, l.playerY)}};
  if (l.hudBay) objects.push_back(WallObject("HudBay", kHudBay, wall));
  for (size_t i = 0; i < l.walls.size(); ++i)
    objects.push_back(WallObject("Wall" + std::to_string(i + 1), l.walls[i], wall));
  // Enemies are held back in their own list so that the waypoints they refer to stand ahead of
  // them in the file.
  Json waypoints = Json::array();
  Json enemies = Json::array();
  for (size_t i = 0; i < l.enemies.size(); ++i) {
    const Enemy& e = l.enemies[i];
    const std::string name = "Enemy" + std::to_string(i + 1);
    Json f = {{"speed", D(e.speed)}};
    // A patrol gets two waypoint objects, the first at the enemy's own position. LevelFromScene
    // relies on this, as a link stores only the far end.
    if (e.speed > 0) {
      waypoints.push_back({{"name", name + "A"}, {"position", P(e.x, e.y)}});
      waypoints.push_back({{"name", name + "B"}, {"position", P(e.bx, e.by)}});
      f["puntoA"] = "Waypoints/" + name + "A";
      f["puntoB"] = "Waypoints/" + name + "B";
    } else {
      // A standing enemy names itself as both points. They coincide, so reading the scene back
      // finds no patrol.
      f["puntoA"] = name;
      f["puntoB"] = name;
    }
    f["tiempoReaccion"] = D(e.react);
    f["tiempoVolverAPatrullar"] = D(e.back);
    f["rangoVision"] = D(e.vision);
    f["puntos"] = e.points;
    overrides[name + "#Enemy"] = f;
    // The scene's rotation is a quarter turn behind the facing. An enemy facing 0, along +x, is
    // written with -90, and LevelFromScene adds the 90 again.
    enemies.push_back({{"name", name},
                       {"template", "Enemy"},
                       {"position", P(e.x, e.y)},
                       {"rotation", D(e.face - 90 * kUnit)}});
  }
  if (!waypoints.empty()) objects.push_back({{"name", "Waypoints"}, {"children", waypoints}});
  for (auto& e : enemies) objects.push_back(e);
  for (size_t i = 0; i < l.boxes.size(); ++i) {
    const std::string name = "AmmoBox" + std::to_string(i + 1);
    objects.push_back({{"name", name}, {"template", "AmmoBox"}, {"position", P(l.boxes[i].x, l.boxes[i].y)}});
    overrides[name + "#AmmoBox"] = {{"ammoExtra", l.boxes[i].ammo}};
  }
  if (backToEditor)
    objects.push_back({{"name", "BackToEditor"}, {"components", Json::array({{{"type", "VolverEditor"}}})}});
  // The enemy template is listed even for a level without enemies, the ammunition template only
  // when a box uses it.
  Json templates = Json::array({"templates/enemy.json"});
  if (!l.boxes.empty()) templates.push_back("templates/ammo.json");
  // Sorted, as overrides apply in key order.
  Json sorted = Json::object();
  // The order is by characters, not by number: Enemy10 comes before Enemy2.
  std::vector<std::string> keys;
  for (auto it = overrides.begin(); it != overrides.end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  for (const std::string& k : keys) sorted[k] = overrides[k];

  // The outer layout is written by hand to put one override or object on each line. Names, values
  // and the comment still pass through dump, which does the quoting and escaping.
  std::ostringstream out;
  out << "{\n  \"comment\": " << Json(comment).dump() << ",\n  \"frame\": \"frames/level.json\",\n"
      << "  \"templates\": " << templates.dump() << ",\n  \"overrides\": {\n";
  // The last entry gets a newline without a comma, as JSON allows no trailing one.
  for (size_t i = 0; i < keys.size(); ++i)
    out << "    " << Json(keys[i]).dump() << ": " << sorted[keys[i]].dump()
        << (i + 1 < keys.size() ? ",\n" : "\n");
  out << "  },\n  \"objects\": [\n";
  for (size_t i = 0; i < objects.size(); ++i)
    out << "    " << objects[i].dump() << (i + 1 < objects.size() ? ",\n" : "\n");
  out << "  ]\n}\n";
  return out.str();
}

// Writes pointer events as a JSON script, with times in seconds. Kinds other than down and up come
// out as "move", so other kinds should be ruled out first, as EventsProblem does.
std::string EventsScriptText(const std::vector<bs::InputEvent>& events, const std::string& comment) {
  std::ostringstream out;
  out << "{\n  \"comment\": " << Json(comment).dump() << ",\n  \"events\": [";
  for (size_t i = 0; i < events.size(); ++i) {
    const bs::InputEvent& e = events[i];
    Json j = {{"t", e.t},
              {"type", e.kind == bs::InputEvent::Kind::Down ? "down"
                       : e.kind == bs::InputEvent::Kind::Up ? "up"
                                                            : "move"}};
    if (e.hasPosition) {
      // Rounds to the link's own steps, 1/10000 of a world unit or 1/100 of a pixel. This removes
      // the tail a float gains when widened: 1.2345f prints as 1.2345 and not as 1.2345000505.
      const double unit = e.worldPosition ? kUnit : 100;
      j[e.worldPosition ? "world" : "screen"] = {std::round(e.position.x * unit) / unit,
                                                 std::round(e.position.y * unit) / unit};
    }
    out << (i ? ",\n    " : "\n    ") << j.dump();
  }
  out << "\n  ]\n}\n";
  return out.str();
}

// Works on the loaded world instead of the file's text, so templates and overrides have already
// taken effect. *out is written only at the end. Limits on counts and ranges are not tested here;
// LevelProblem does that.
bool LevelFromScene(const std::string& contentDir, const std::string& sceneFile, Level* out,
                    std::vector<std::string>* notes, std::string* error) {
  bs::HeadlessOptions o;
  o.contentDir = contentDir;
  o.network = "local";
  o.sdkThreads = false;
  bs::HeadlessHost host(o, RegisterTypes);
  if (!host.LoadContent(error) || !host.LoadScene(sceneFile, error)) return false;
  {
    // Overrides of templates (enemies' bullets that bounce more) have no place in a link. Read
    // after the loader has taken the file, whose depth and size it bounds.
    std::ifstream f(sceneFile);
    std::stringstream text;
    text << f.rdbuf();
    // Parsing with exceptions off yields a discarded value on bad text, which then fails the
    // is_object test.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_object() && j.contains("overrides") && j["overrides"].is_object())
      for (auto it = j["overrides"].begin(); it != j["overrides"].end(); ++it)
        if (!it.key().empty() && it.key()[0] == '@')
          return *error = "it changes a template (" + it.key() + "), which a link cannot carry", false;
  }
  bs::World& w = host.world();
  // A scene can load and still have logged an error on the way, so success from LoadScene is not
  // enough.
  for (const bs::LogLine& line : host.log().Lines())
    if (line.level == bs::LogLevel::Error) return *error = "it loads with an error: " + line.text, false;
  if (!w.FindAllOfType<MoverPlayer>().empty() || !w.FindAllOfType<ZonaPlayer>().empty())
    return *error = "the gunman walks, which a link cannot carry", false;
  if (!w.FindAllOfType<RotarObjecto>().empty())
    return *error = "it has a turning bar, which a link cannot carry", false;

  Level l;
  // Starting values that mean "not found yet": the block is recognised among the colliders further
  // down, and the chapter by its floor sprite.
  l.hudBay = false;
  l.chapter = -1;
  if (bs::Object* bg = w.FindByPath("Background"))
    if (auto* s = bg->GetComponent<bs::SpriteRenderer>())
      for (int c = 0; c <= Limits::kChapters; ++c)
        if (s->sprite == FloorSprite(c)) l.chapter = c;
  if (l.chapter < 0) {
    if (notes) notes->push_back("its floor is no chapter's: the link gives it the frame's own look");
    l.chapter = 0;
  }
  // If there is no camera with this tag or no controller on it, the record keeps its defaults of 6
  // shots and 5 bounces.
  if (bs::Object* cam = w.FindWithTag("MainCamera"))
    if (auto* gc = cam->GetComponent<GameControl>()) {
      // The controller clamps more than 6 to 6 before the first shot.
      l.ammo = std::max(1, std::min(6, gc->ammo));
      l.bounces = gc->maximosRebotes;
    }
  if (auto lcs = w.FindAllOfType<LevelControl>(); lcs.size() == 1)
    l.thresholds = {lcs[0]->pointsToMedalla1, lcs[0]->pointsToMedalla2, lcs[0]->pointsToMedalla3};
  else
    return *error = "it has no level controller, or more than one", false;
  bs::Object* player = w.FindWithTag("Player");
  if (!player) return *error = "it has no gunman", false;
  l.playerX = ToUnits(player->Position().x, notes, "the gunman's x");
  l.playerY = ToUnits(player->Position().y, notes, "the gunman's y");

  // The leading colons pick the game's component; links::Enemy is the plain record being filled.
  for (::Enemy* e : w.FindAllOfType<::Enemy>()) {
    const bs::Object& eo = e->object();
    const std::string name = eo.Path();
    links::Enemy le;
    le.x = ToUnits(eo.Position().x, notes, name + " x");
    le.y = ToUnits(eo.Position().y, notes, name + " y");
    le.face = Degrees(ZAngle(eo) + 90, notes, name + " facing");
    // A missing patrol point counts as the enemy's own position, so an enemy with neither point
    // stands.
    const bs::Vec3 a = e->puntoA ? e->puntoA->Position() : eo.Position();
    const bs::Vec3 b = e->puntoB ? e->puntoB->Position() : eo.Position();
    // The squared distance 1e-8 is a length of 0.0001, one link unit. Points closer than that are
    // one place, and the enemy is stored as standing even if it has a speed.
    const bool moves = e->speed > 0 && (a - b).SqrLength() > 1e-8f;
    if (moves) {
      // The record has room for the far end only; the near end is taken to be where the enemy
      // starts.
      if ((a - eo.Position()).SqrLength() > 1e-8f)
        return *error = name + " patrols from a point other than where it stands", false;
      le.speed = ToUnits(e->speed, notes, name + " speed");
      le.bx = ToUnits(b.x, notes, name + " patrol's end x");
      le.by = ToUnits(b.y, notes, name + " patrol's end y");
    } else {
      // The same form ReadLevel gives a standing enemy, and the one LevelProblem accepts.
      le.bx = le.x, le.by = le.y;
    }
    le.react = ToUnits(e->tiempoReaccion, notes, name + " reaction");
    le.back = ToUnits(e->tiempoVolverAPatrullar, notes, name + " return to patrol");
    le.vision = ToUnits(e->rangoVision, notes, name + " sight");
    le.points = e->puntos;
    l.enemies.push_back(le);
  }
  for (AmmoBox* b : w.FindAllOfType<AmmoBox>()) {
    const bs::Object& bo = b->object();
    l.boxes.push_back({ToUnits(bo.Position().x, notes, bo.Path() + " x"),
                       ToUnits(bo.Position().y, notes, bo.Path() + " y"), b->ammoExtra});
  }
  for (bs::BoxCollider* c : w.FindAllOfType<bs::BoxCollider>()) {
    bs::Object& o = c->object();
    // Leaves out what is not a wall of its own: triggers, boxes, enemies, and children of other
    // objects, such as the border pieces under "Walls".
    if (c->isTrigger || o.parent() || o.GetComponent<AmmoBox>() || o.GetComponent<::Enemy>())
      continue;
    const std::string name = o.Path();
    if (o.GetComponent<DestruirObjeto>())
      return *error = name + " is a wall that vanishes, which a link cannot carry", false;
    // A collider with no body, or with a static one, counts as a fixed wall.
    if (const bs::Rigidbody* rb = c->attachedRigidbody(); rb && rb->bodyType != bs::BodyType::Static)
      return *error = name + " is a wall that moves, which a link cannot carry", false;
    // Scale is folded into the size, as the record has no field for it: a width of 2 at scale -1.5
    // becomes 3, the sign dropped by fabs. The centre goes through the object's transform so that
    // an offset collider lands in the right place.
    const bs::Vec3 s = o.LossyScale();
    const bs::Vec3 centre = o.TransformPoint({c->offset.x, c->offset.y, 0.f});
    Wall wl{ToUnits(centre.x, notes, name + " x"), ToUnits(centre.y, notes, name + " y"),
            ToUnits(std::fabs(c->size.x * s.x), notes, name + " width"),
            ToUnits(std::fabs(c->size.y * s.y), notes, name + " height"),
            Degrees(ZAngle(o), notes, name + " angle")};
    // The block must match to the unit. Only the first match sets the flag; a second identical one
    // is kept as an ordinary wall.
    if (wl.x == kHudBay.x && wl.y == kHudBay.y && wl.w == kHudBay.w && wl.h == kHudBay.h &&
        wl.angle == 0 && !l.hudBay) {
      l.hudBay = true;
      continue;
    }
    l.walls.push_back(wl);
  }
  *out = std::move(l);
  return true;
}

}  // namespace links
