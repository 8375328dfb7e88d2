"""Building blocks of the level tables: walls, enemies, boxes, the chapters' looks, and the
placement rules a scene file cannot state."""
import importlib
import math
from dataclasses import dataclass, field

# The arena inside the frame's border walls, and the block under the HUD: the panel in the
# top-left covers x < -4.33, y > 3.6, so every level fills that corner with wall and nothing
# lives or bounces beneath the panel.
ARENA = (-9.5, 9.5, -5.125, 5.125)


@dataclass
class Wall:
    x: float
    y: float
    w: float
    h: float
    angle: float = 0.0  # degrees, counter-clockwise
    vanish: float = 0.0  # seconds after the start when the wall is removed; 0 = never


HUD_BAY = Wall(-7.1, 4.5375, 5.8, 2.175)


def seg(a, b, t=0.5, vanish=0.0):
    """A wall of thickness t from point a to point b (centre line)."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    return Wall((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, math.hypot(dx, dy), t,
                math.degrees(math.atan2(dy, dx)), vanish)


ENEMY_DEFAULTS = {"tiempoReaccion": 1, "tiempoVolverAPatrullar": 1, "rangoVision": 10,
                  "puntos": 50}


@dataclass
class Enemy:
    x: float
    y: float
    face: float  # the direction it looks along, degrees counter-clockwise from +x
    speed: float = 0
    bx: float = 0  # second waypoint of a patrol; the first is where it stands
    by: float = 0
    react: float = 1
    back: float = 1
    vision: float = 10
    points: int = 50


def sentry(x, y, face, **kw):
    return Enemy(x, y, face, **kw)


def patrol(a, b, speed, face=None, **kw):
    if face is None:
        face = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
    return Enemy(a[0], a[1], face, speed=speed, bx=b[0], by=b[1], **kw)


@dataclass
class Box:
    x: float
    y: float
    ammo: int = 5


@dataclass
class Rotor:
    x: float
    y: float
    w: float
    h: float
    speed: int
    angle: float = 0.0


@dataclass
class Walk:
    """The gunman's one walk, from a over b to c (he starts on a), started by pressing a pad."""
    a: tuple
    b: tuple
    c: tuple
    speed: float = 4
    pads: list = field(default_factory=list)  # (x, y, w, h) of each pad


@dataclass
class Level:
    chapter: int
    idea: str
    player: tuple
    ammo: int = 6
    bounces: int = 5
    walls: list = field(default_factory=list)
    enemies: list = field(default_factory=list)
    boxes: list = field(default_factory=list)
    rotors: list = field(default_factory=list)
    walk: Walk = None
    enemy_bounces: int = None
    expect: int = None  # score to aim the thresholds at before a solution is stored
    needs: list = field(default_factory=list)  # what its win must use (the chapter's NEEDS)


@dataclass
class Look:
    title: str
    floor: str
    wall: str


# Each chapter's floor and wall sprites (src/art/sprites_chapters.cpp paints them).
CHAPTERS = {
    1: Look("Learning to shoot", "floor1", "wall1"),
    2: Look("Many at once", "floor2", "wall2"),
    3: Look("They shoot back", "floor3", "wall3"),
    4: Look("Ammunition", "floor4", "wall4"),
    5: Look("Moving parts", "floor5", "wall5"),
    6: Look("On the move", "floor6", "wall6"),
    7: Look("Combinations", "floor7", "wall7"),
    8: Look("The finale", "floor8", "wall8"),
}


def all_levels():
    levels = {}
    for c in CHAPTERS:
        try:
            mod = importlib.import_module("levels.chapter%d" % c)
        except ModuleNotFoundError:
            continue
        for n, level in mod.LEVELS.items():
            assert (n - 1) // 10 + 1 == c, "level %d is not in chapter %d" % (n, c)
            level.chapter = c
            level.needs = list(getattr(mod, "NEEDS", {}).get(n, []))
            levels[n] = level
    return levels


# ---- placement rules ----

def _corners(w):
    a = math.radians(w.angle)
    ux, uy = math.cos(a), math.sin(a)
    vx, vy = -uy, ux
    hw, hh = w.w / 2, w.h / 2
    return [(w.x + sx * hw * ux + sy * hh * vx, w.y + sx * hw * uy + sy * hh * vy)
            for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]


def dist_to_wall(p, w):
    """Distance from point p to the rectangle of wall w (0 inside)."""
    a = math.radians(w.angle)
    dx, dy = p[0] - w.x, p[1] - w.y
    lx = dx * math.cos(a) + dy * math.sin(a)
    ly = -dx * math.sin(a) + dy * math.cos(a)
    ex = max(abs(lx) - w.w / 2, 0)
    ey = max(abs(ly) - w.h / 2, 0)
    return math.hypot(ex, ey)


def _seg_dist(p, a, b):
    abx, aby = b[0] - a[0], b[1] - a[1]
    L = abx * abx + aby * aby
    t = 0 if L == 0 else max(0, min(1, ((p[0] - a[0]) * abx + (p[1] - a[1]) * aby) / L))
    return math.hypot(p[0] - a[0] - t * abx, p[1] - a[1] - t * aby)


def dist_seg_to_wall(a, b, w):
    """Distance from segment a-b to wall w (0 when they touch)."""
    steps = max(2, int(math.hypot(b[0] - a[0], b[1] - a[1]) / 0.05))
    d = min(dist_to_wall((a[0] + (b[0] - a[0]) * i / steps, a[1] + (b[1] - a[1]) * i / steps), w)
            for i in range(steps + 1))
    return d


def _rects_touch(a, b):
    """Whether two walls' rectangles overlap (separating axes of both)."""
    ca, cb = _corners(a), _corners(b)
    for w in (a, b):
        t = math.radians(w.angle)
        for ax in ((math.cos(t), math.sin(t)), (-math.sin(t), math.cos(t))):
            pa = [p[0] * ax[0] + p[1] * ax[1] for p in ca]
            pb = [p[0] * ax[0] + p[1] * ax[1] for p in cb]
            if max(pa) <= min(pb) or max(pb) <= min(pa):
                return False
    return True


def validate(level):
    """Problems a scene file cannot show: what stands in a wall, off the arena or under the HUD."""
    out = []
    walls = [HUD_BAY] + list(level.walls)
    x0, x1, y0, y1 = ARENA

    def inside(p, r):
        return x0 + r <= p[0] <= x1 - r and y0 + r <= p[1] <= y1 - r

    # Half the diagonal of a 0.7 box, and of a 0.8 crate, with a little air.
    enemy_r, box_r, player_r = 0.55, 0.62, 0.55
    if not inside(level.player, player_r):
        out.append("player off the arena")
    for i, w in enumerate(walls):
        if dist_to_wall(level.player, w) < player_r:
            out.append("player inside wall %d" % i)
    for k, e in enumerate(level.enemies, 1):
        pts = [(e.x, e.y)] + ([(e.bx, e.by)] if e.speed else [])
        for p in pts:
            if not inside(p, enemy_r):
                out.append("enemy %d off the arena at %s" % (k, p))
        for i, w in enumerate(walls):
            d = dist_seg_to_wall(pts[0], pts[-1], w)
            if d < enemy_r:
                out.append("enemy %d %s wall %d" % (k, "walks through" if e.speed else "inside", i))
        if math.hypot(e.x - level.player[0], e.y - level.player[1]) < 1.2:
            out.append("enemy %d on top of the player" % k)
        for j, f in enumerate(level.enemies[k:], k + 1):
            if not e.speed and not f.speed and math.hypot(e.x - f.x, e.y - f.y) < 0.75:
                out.append("enemies %d and %d overlap" % (k, j))
    for k, e in enumerate(level.enemies, 1):
        for i, rot in enumerate(level.rotors, 1):
            reach = math.hypot(rot.w, rot.h) / 2 + enemy_r
            pts = [(e.x, e.y)] + ([(e.bx, e.by)] if e.speed else [])
            if min(_seg_dist((rot.x, rot.y), pts[0], pts[-1]), 99) < reach:
                out.append("enemy %d within the sweep of rotor %d" % (k, i))
    for i, rot in enumerate(level.rotors, 1):
        if math.hypot(level.player[0] - rot.x, level.player[1] - rot.y) < math.hypot(rot.w, rot.h) / 2 + player_r:
            out.append("player within the sweep of rotor %d" % i)
    for k, b in enumerate(level.boxes, 1):
        if not inside((b.x, b.y), box_r):
            out.append("box %d off the arena" % k)
        for i, w in enumerate(walls):
            if dist_to_wall((b.x, b.y), w) < box_r:
                out.append("box %d inside wall %d" % (k, i))
    if level.walk:
        wk = level.walk
        # A pad is pressed where it is drawn: on a wall it would read as part of the wall.
        for k, (x, y, w, h) in enumerate(wk.pads, 1):
            for i, wall in enumerate(walls):
                if _rects_touch(Wall(x, y, w, h), wall):
                    out.append("pad %d lies on wall %d" % (k, i))
        if tuple(level.player) != tuple(wk.a):
            out.append("the walk must start where the gunman stands")
        for a, b in ((wk.a, wk.b), (wk.b, wk.c)):
            if not inside(b, player_r):
                out.append("walk point %s off the arena" % (b,))
            for i, w in enumerate(walls):
                if dist_seg_to_wall(a, b, w) < player_r:
                    out.append("the walk %s-%s goes through wall %d" % (a, b, i))
    for i, w in enumerate(level.walls, 1):
        if min(w.w, w.h) < 0.3:
            out.append("wall %d thinner than 0.3: too thin to read on a phone" % i)
    return out


def along(p, angle, *distances, ceiling=None, floor=None, right=None, left=None):
    """Points at the given distances along a shot from p at `angle` degrees, unfolded off the
    named border walls (the bullet's centre turns 0.1 short of a wall face): how a designer
    lines enemies up on a bank shot."""
    x0, x1, y0, y1 = ARENA
    hi_y = (ceiling if ceiling is not None else y1) - 0.1
    lo_y = (floor if floor is not None else y0) + 0.1
    hi_x = (right if right is not None else x1) - 0.1
    lo_x = (left if left is not None else x0) + 0.1
    dx, dy = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    out = []
    for d in distances:
        x, y = p[0] + dx * d, p[1] + dy * d
        # Fold the straight line back into the box, once per named wall crossing.
        if ceiling is not None and y > hi_y:
            y = 2 * hi_y - y
        if floor is not None and y < lo_y:
            y = 2 * lo_y - y
        if right is not None and x > hi_x:
            x = 2 * hi_x - x
        if left is not None and x < lo_x:
            x = 2 * lo_x - x
        out.append((round(x, 2), round(y, 2)))
    return out
