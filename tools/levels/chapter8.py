"""Chapter 8, the finale: the hardest combinations, and level 80 a set piece."""
from levels.design import Box, Level, Rotor, Wall, along, patrol, seg, sentry

LEVELS = {
    71: Level(8, "one ricochet, a line of three and a box at its end, a turning bar in the way.",
              player=(-7.5, 1), ammo=1, bounces=1,
              rotors=[Rotor(-2.5, -2, 2.4, 0.42, 60)],
              walls=[Wall(3, 3.8, 0.5, 2.65)],
              enemies=[sentry(x, y, 270) for x, y in along((-7.5, 1), -8, 5, 8, 11)]
                      + [sentry(7, 4, 90)],
              boxes=[Box(*along((-7.5, 1), -8, 14.5)[0])]),
    72: Level(8, "two guards who see the gunman and two patrols: the first shot must leave "
                 "nobody able to answer.",
              player=(-7.5, -1), ammo=2,
              walls=[Wall(-2, 3.5, 0.5, 3.25), Wall(-2, -3.8, 0.5, 2.65), Wall(5, 0, 0.5, 3)],
              enemies=[sentry(x, y, 185, vision=16, react=0.7) for x, y in along((-7.5, -1), 5, 7, 10)]
                      + [patrol((8, -4), (8, 4), 2.5), patrol((2, 4.2), (8, 4.2), 2)]),
    73: Level(8, "walls at odd angles all round and two ricochets: four enemies, each at the "
                 "end of a different bank.",
              player=(0, -4), ammo=4, bounces=2,
              walls=[seg((-4.6, -5.1), (-5.6, -2.3), 0.4), seg((-7.65, 1.15), (-5.35, 1.85), 0.4),
                     seg((5.2, -5.1), (6.2, -1.6), 0.4), seg((5.2, 2.6), (7.8, 1.6), 0.4),
                     seg((-2.2, -0.2), (2.2, 0.6), 0.4)],
              enemies=[sentry(-8.5, -3.5, 180), sentry(8.5, -3, 0), sentry(1.5, 2, 90),
                       sentry(-1.5, 2.2, 90)]),
    74: Level(8, "a wall that goes, a box behind it and a patrol in front: the order is "
                 "everything.",
              player=(-7.5, 0), ammo=1, bounces=3,
              walls=[Wall(2.5, 0, 0.5, 10.25, vanish=2.5), Wall(-3, 2.5, 0.5, 3)],
              enemies=[patrol((-1, -4), (-1, 4), 2.5), sentry(6, 3, 90), sentry(6, -3, 270),
                       sentry(1, 4.0, 0)],
              boxes=[Box(5, 0)]),
    75: Level(8, "a line of four seen only in the ceiling: one bullet banked off it, through the "
                 "moment the turning bar in its way opens; aimed straight, the first one alone.",
              player=(-7.5, -4), ammo=2,
              rotors=[Rotor(-3, 0.5, 2.4, 0.42, 45), Rotor(5, -3.5, 2.4, 0.42, -45)],
              walls=[Wall(0, -2, 0.5, 3)],
              enemies=[sentry(x, y, 300) for x, y in along((-7.5, -4), 45, 14, 16, 18, 20,
                                                          ceiling=5.125)]),
    76: Level(8, "guards at the ends of a corridor facing in: the gunman shows himself to both "
                 "from a notch in its floor, and each fires down the corridor at the other; his "
                 "two bullets are for the two below, one on each side of the wall.",
              player=(-6.35, 1.3), ammo=2,
              # The notch lies where no guard's bullet banks off the floor of the corridor
              # (whatever its spread), so both shots reach the far guard on every seed.
              walls=[Wall(0, 2.26, 19, 0.4), Wall(-8.25, 0.74, 2.5, 0.4), Wall(1.9, 0.74, 15.2, 0.4),
                     Wall(1, -2.6, 0.5, 5)],
              enemies=[sentry(-8.6, 1.5, 0, vision=18, react=0.5, back=0.7),
                       sentry(6.5, 1.5, 180, vision=18, react=0.5, back=0.7),
                       sentry(-2.5, -4, 270), sentry(6, -3, 0)]),
    77: Level(8, "one shot for five: two pairs on two lines and a box between them.",
              player=(-7.5, 0), ammo=1, bounces=2,
              walls=[Wall(0, 4, 0.5, 2.25), Wall(0, -4, 0.5, 2.25)],
              enemies=[sentry(x, y, 0) for x, y in along((-7.5, 0), 15, 3.5, 6)]
                      + [sentry(x, y, 0) for x, y in along((-7.5, 0), -15, 3.5, 6)]
                      + [sentry(8, 0, 0)],
              boxes=[Box(6, 2.5)]),
    78: Level(8, "the long way: four ricochets round three walls, every enemy behind two of "
                 "them.",
              player=(-7.5, 1), ammo=3, bounces=4,
              walls=[Wall(-4, 1.375, 0.5, 7.5), Wall(0, -1.375, 0.5, 7.5), Wall(4, 1.375, 0.5, 7.5)],
              enemies=[sentry(-2, 4, 90), sentry(2, -4, 270), sentry(7, 0, 0)]),
    79: Level(8, "a patrol, a guard, a turning bar and a box, with one ricochet.",
              player=(-7.5, 2), ammo=2, bounces=1,
              rotors=[Rotor(0, 0, 3, 0.42, 50)],
              enemies=[patrol((4, -4), (4, 4), 2), sentry(8, 2, 180, vision=18, react=0.8),
                       sentry(-4, -4, 270)],
              boxes=[Box(-5, -2)]),
    80: Level(8, "the set piece: eleven enemies in a diamond round a turning bar, one shot and "
                 "two ricochets, and a wall that hides the whole diamond from the gunman: only a "
                 "bank over it reaches the lines of three that cross the diamond.",
              player=(-8, -4), ammo=3, bounces=3,
              rotors=[Rotor(2, 0, 2, 0.42, 30)],
              walls=[Wall(-5, -2.0625, 0.5, 6.125)],
              enemies=[sentry(2, 4, 90), sentry(2, -4, 270), sentry(-2.5, 0, 180), sentry(6.5, 0, 0),
                       sentry(-0.25, 2, 135), sentry(4.25, 2, 45), sentry(-0.25, -2, 225),
                       sentry(4.25, -2, 315), sentry(0.9, 3, 90), sentry(3.1, 3, 90),
                       sentry(0.9, -3, 270)]),
}

# What each level's win must use; bankshot check proves each claim by a counter-search that
# takes it away (box: no boxes; walk: no pads; moving: bars still and walls kept; multi: one
# kill a bullet; bank:N: a bounce limit of N; wait:T: every shot before T s).
NEEDS = {
    71: ["box", "moving", "multi"],
    72: ["multi", "bank:2"],
    73: ["bank:1"],
    74: ["box", "moving", "multi", "bank:3"],
    75: ["multi", "bank:2"],
    76: ["bank:4"],
    77: ["box", "multi", "bank:3"],
    78: ["bank:3"],
    79: ["box", "moving", "multi"],
    80: ["multi", "bank:2"],
}
