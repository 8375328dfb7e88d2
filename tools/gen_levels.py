#!/usr/bin/env python3
"""Writes the designed levels, content/levels/levelNN.json, from the tables in tools/levels/.

A level is a few lines of a table (walls, enemies, boxes, the player's place, ammunition and
bounce limit); this script turns it into a scene on the common frame, gives it its chapter's
look, and sets the medal thresholds from the stored solution (content/solutions/levelNN.json):
the third medal is the best score found, the second one shot less, the first any win.
It also checks what a scene file cannot say: every enemy and box inside the arena, clear of
the walls, the player and the HUD.

Run from anywhere: python3 tools/gen_levels.py [--check] [LEVEL...]
With --check nothing is written; the exit status says whether the files are up to date.
"""
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from levels import design  # noqa: E402
from levels.design import HUD_BAY, ARENA  # noqa: E402

LEVEL_DIR = ROOT / "content" / "levels"
NEEDS_FILE = ROOT / "tools" / "levels" / "needs.json"
SOLUTIONS = ROOT / "content" / "solutions"


def r(v):
    """Rounds for the file: four decimals, whole numbers without a point."""
    v = round(float(v), 4)
    return int(v) if v == int(v) else v


def wall_object(name, w, sprite):
    c = {"name": name, "position": [r(w.x), r(w.y)]}
    if w.angle:
        c["rotation"] = r(w.angle)
    c["components"] = [
        {"type": "BoxCollider", "size": [r(w.w), r(w.h)]},
        {"type": "SpriteRenderer", "sprite": sprite, "size": [r(w.w), r(w.h)]},
    ]
    if w.vanish:
        # A wall that goes: removed at its time, like the effects that remove themselves.
        c["components"].append({"type": "DestruirObjeto", "tiempo": r(w.vanish)})
    return c


# Each kind of enemy its own look (a tint of the body and its marker), so a player reads the
# threat before he aims: a patrol walks, a fast reactor shoots back within a second.
PATROL_TINT = [1, 0.78, 0.42]
FAST_TINT = [0.82, 0.55, 1]
FAST_REACTION = 1.0  # seconds: below this a guard counts as fast
ROUTE_COLOUR = [1, 0.85, 0.5, 0.6]
SIGHT_COLOUR = [1, 0.3, 0.25, 0.4]
ASPA_SCALE = 0.6  # the marker's scale in the enemy template: its children's units shrink by it


def sight_length(e, walls):
    """How far a standing guard sees along his facing before the first wall, at most his range:
    the line drawn from his eye."""
    a = math.radians(e.face)
    dx, dy = math.cos(a), math.sin(a)
    x0, x1, y0, y1 = ARENA
    d = 0.2
    while d < e.vision:
        x, y = e.x + dx * d, e.y + dy * d
        if not (x0 < x < x1 and y0 < y < y1) or any(design.dist_to_wall((x, y), w) == 0 for w in walls):
            return d
        d += 0.05
    return e.vision


def stored_score(n):
    path = SOLUTIONS / ("level%02d.json" % n)
    if not path.exists():
        return None
    data = json.loads(path.read_text())
    return data.get("score")


def thresholds(level, n):
    """Third: the best score found, to a multiple of 10; second: one shot fewer left than the
    best; first: any win (at most the enemies' base points with no shot left)."""
    base = sum(e.points for e in level.enemies)
    best = stored_score(n)
    if best is None:
        best = level.expect if level.expect else base + 20 * (level.ammo - len(level.enemies))
    third = best // 10 * 10
    second = third - 20
    first = max(10, min(base // 10 * 10, third - 40))
    return first, second, third


def build(n, level):
    look = design.CHAPTERS[level.chapter]
    overrides = {
        "Background#SpriteRenderer": {"sprite": look.floor},
        "Main Camera#GameControl": {"ammo": level.ammo, "maximosRebotes": level.bounces},
        "Player": {"position": [r(level.player[0]), r(level.player[1])]},
    }
    for side in ("Left", "Right", "Top", "Bottom"):
        overrides["Walls/%s#SpriteRenderer" % side] = {"sprite": look.wall}
    m1, m2, m3 = thresholds(level, n)
    overrides["Level#LevelControl"] = {"pointsToMedalla1": m1, "pointsToMedalla2": m2,
                                       "pointsToMedalla3": m3}
    if level.enemy_bounces is not None:
        overrides["@BalaEnemy#Proyectil"] = {"maximosRebotes": level.enemy_bounces}

    objects = [wall_object("HudBay", HUD_BAY, look.wall)]
    for i, w in enumerate(level.walls, 1):
        objects.append(wall_object("Wall%d" % i, w, look.wall))
    for i, rot in enumerate(level.rotors, 1):
        objects.append({
            "name": "Rotor%d" % i, "position": [r(rot.x), r(rot.y)], "rotation": r(rot.angle),
            "components": [
                {"type": "Rigidbody", "bodyType": "kinematic", "gravityScale": 0},
                {"type": "BoxCollider", "size": [r(rot.w), r(rot.h)]},
                {"type": "SpriteRenderer", "sprite": "obstacle", "size": [r(rot.w), r(rot.h)],
                 "sortingOrder": 1},
                {"type": "RotarObjecto", "speed": rot.speed},
            ]})

    if level.walk:
        wk = level.walk
        overrides["Player"]["components"] = [
            {"type": "MoverPlayer", "speed": r(wk.speed), "rotSpeed": 5,
             "puntoA": "Path/A", "puntoB": "Path/B", "puntoC": "Path/C"}]
        marks = [{"name": n, "position": [r(pt[0]), r(pt[1])],
                  "components": [{"type": "SpriteRenderer", "sprite": "waypoint", "sortingOrder": 1}]}
                 for n, pt in (("A", wk.a), ("B", wk.b), ("C", wk.c))]
        objects.append({"name": "Path", "children": marks, "components": [{
            "type": "LineRenderer", "width": 0.1, "color": [0.45, 0.9, 1, 0.6], "sortingOrder": 0,
            "positions": [[r(wk.a[0]), r(wk.a[1]), 0], [r(wk.b[0]), r(wk.b[1]), 0],
                          [r(wk.c[0]), r(wk.c[1]), 0]]}]})
        for i, (x, y, w, h) in enumerate(wk.pads, 1):
            # Pads are on layer 2, which rays ignore: a pad never hides the gunman from a guard.
            objects.append({"name": "Zona%d" % i, "position": [r(x), r(y)], "layer": 2,
                            "components": [
                                {"type": "BoxCollider", "isTrigger": True, "size": [r(w), r(h)]},
                                {"type": "SpriteRenderer", "sprite": "zone", "size": [r(w), r(h)],
                                 "sortingOrder": 0},
                                {"type": "ZonaPlayer", "movPlayer": "Player"}]})

    waypoints = []
    enemies = []
    routes = []
    for i, e in enumerate(level.enemies, 1):
        name = "Enemy%d" % i
        fields = {"speed": r(e.speed)}
        if e.speed:
            a, b = "Waypoints/%sA" % name, "Waypoints/%sB" % name
            waypoints.append({"name": name + "A", "position": [r(e.x), r(e.y)]})
            waypoints.append({"name": name + "B", "position": [r(e.bx), r(e.by)]})
        else:
            a = b = name
        fields["puntoA"], fields["puntoB"] = a, b
        for key, value in (("tiempoReaccion", e.react), ("tiempoVolverAPatrullar", e.back),
                           ("rangoVision", e.vision), ("puntos", e.points)):
            if value != design.ENEMY_DEFAULTS[key]:
                fields[key] = r(value)
        overrides[name + "#Enemy"] = fields
        enemies.append({"name": name, "template": "Enemy", "position": [r(e.x), r(e.y)],
                        "rotation": r(e.face - 90)})
        tint = PATROL_TINT if e.speed else FAST_TINT if e.react < FAST_REACTION else None
        if tint:
            overrides[name + "#SpriteRenderer"] = {"color": tint}
            overrides[name + "/Aspa#SpriteRenderer"] = {"color": tint + [0.8]}
        # His line of sight, on the marker so it goes with him when he dies; a patrol turns, so
        # his is drawn to his full range.
        reach = e.vision if e.speed else sight_length(e, [HUD_BAY] + list(level.walls))
        overrides[name + "/Aspa"] = {"children": [{
            "name": "Sight", "components": [{
                "type": "LineRenderer", "useWorldSpace": False, "width": 0.04,
                "color": SIGHT_COLOUR, "sortingOrder": 0,
                "positions": [[0, r(0.2 / ASPA_SCALE), 0], [0, r(reach / ASPA_SCALE), 0]]}]}]}
        if e.speed:
            routes.append({"name": name, "components": [{
                "type": "LineRenderer", "width": 0.1, "color": ROUTE_COLOUR, "sortingOrder": 0,
                "positions": [[r(e.x), r(e.y), 0], [r(e.bx), r(e.by), 0]]}]})
    if waypoints:
        objects.append({"name": "Waypoints", "children": waypoints})
    objects += enemies
    if routes:
        # Patrols' walks drawn as paths; last in the file, so every other object keeps its order.
        objects.append({"name": "Routes", "children": routes})
    for i, b in enumerate(level.boxes, 1):
        name = "AmmoBox%d" % i
        objects.append({"name": name, "template": "AmmoBox", "position": [r(b.x), r(b.y)]})
        if b.ammo != 5:
            overrides[name + "#AmmoBox"] = {"ammoExtra": b.ammo}

    templates = ["templates/enemy.json"]
    if level.boxes:
        templates.append("templates/ammo.json")
    return {
        "comment": "Level %d, chapter %d (%s): %s Generated by tools/gen_levels.py from "
                   "tools/levels/; edit the table there, not this file."
                   % (n, level.chapter, look.title, level.idea),
        "frame": "frames/level.json",
        "templates": templates,
        "overrides": dict(sorted(overrides.items())),
        "objects": objects,
    }


def text(scene):
    lines = ["{"]
    for k in ("comment", "frame", "templates"):
        lines.append("  %s: %s," % (json.dumps(k), json.dumps(scene[k])))
    ov = ",\n".join("    %s: %s" % (json.dumps(k), json.dumps(v))
                    for k, v in scene["overrides"].items())
    lines.append('  "overrides": {\n%s\n  },' % ov)
    objs = ",\n".join("    " + json.dumps(o) for o in scene["objects"])
    lines.append('  "objects": [\n%s\n  ]' % objs)
    lines.append("}")
    out = "\n".join(lines) + "\n"
    assert json.loads(out) == scene
    return out


def main():
    args = sys.argv[1:]
    check = "--check" in args
    only = {int(a) for a in args if a.isdigit()}
    problems, stale = [], []
    for n, level in sorted(design.all_levels().items()):
        if only and n not in only:
            continue
        problems += ["level %d: %s" % (n, p) for p in design.validate(level)]
        out = text(build(n, level))
        path = LEVEL_DIR / ("level%02d.json" % n)
        if check:
            if not path.exists() or path.read_text() != out:
                stale.append(str(path))
        elif not path.exists() or path.read_text() != out:
            # Only what changed: a check running beside this never reads a half-written level.
            path.write_text(out)
    if not only:
        # The claims, for bankshot check --needs, by the level's scene name.
        levels = design.all_levels()
        needs = "{\n" + ",\n".join('  "Level%d": %s' % (n, json.dumps(levels[n].needs))
                                    for n in sorted(levels)) + "\n}\n"
        if check:
            if not NEEDS_FILE.exists() or NEEDS_FILE.read_text() != needs:
                stale.append(str(NEEDS_FILE))
        elif not NEEDS_FILE.exists() or NEEDS_FILE.read_text() != needs:
            NEEDS_FILE.write_text(needs)
    for p in problems:
        print("gen_levels: " + p, file=sys.stderr)
    if stale:
        print("out of date (run tools/gen_levels.py): " + ", ".join(stale), file=sys.stderr)
    return 1 if problems or stale else 0


if __name__ == "__main__":
    sys.exit(main())
