"""Chapter 2, many at once: enemies in lines and columns for double and triple kills, the extra
ricochet a multiple kill earns used to reach one more, and fewer shots than enemies."""
from levels.design import Level, Wall, along, seg, sentry

LEVELS = {
    11: Level(2, "three enemies on one line from the gunman and two shots: one bullet along "
                 "the line takes all three, and the second and third are worth double and triple.",
              player=(-7, -3.5), ammo=2,
              walls=[Wall(-2, 3, 0.5, 3), Wall(5, -3.5, 3, 0.5)],
              enemies=[sentry(x, y, 295) for x, y in along((-7, -3.5), 24, 5, 8, 11)]),
    12: Level(2, "four enemies and two shots: two pairs on lines from the gunman, and one line "
                 "off the floor that finds all four.",
              player=(-7, 0.5), ammo=2,
              walls=[Wall(0, 2.5, 0.5, 3.5), Wall(0, -2, 4, 0.5)],
              enemies=[sentry(-3, 2.5, 90), sentry(2.5, 4.3, 90),
                       sentry(4, -3.5, 270), sentry(7, -1.5, 270)]),
    13: Level(2, "one ricochet only, and the third enemy hides behind a wall: a bullet through "
                 "the first two earns the bank that reaches him.",
              player=(-7, -3), ammo=2, bounces=1,
              walls=[Wall(3.5, 1.2, 0.5, 2.6)],
              enemies=[sentry(-3, -2.29, 270), sentry(1, -1.59, 270), sentry(5, 0.67, 0)]),
    14: Level(2, "a diagonal of three between two walls and a fourth in the corner: the line "
                 "takes three, the bank behind the right wall the last.",
              player=(-7, -3.5), ammo=2,
              walls=[seg((-6, -1.4), (0, 2.35), 0.4), seg((-2.5, -4), (3.5, -0.25), 0.4),
                     Wall(6, 2.5, 0.5, 5.25)],
              enemies=[sentry(x, y, 122) for x, y in along((-7, -3.5), 32, 4, 7, 10)]
                      + [sentry(8, 4, 90)]),
    15: Level(2, "a mirror over a column: shoot along the corridor into the slanted wall and "
                 "it sends the bullet down through all three.",
              player=(-7, 2.5), ammo=2, bounces=2,
              walls=[seg((3.3, 3.7), (5.7, 1.3), 0.4), Wall(2.6, -1.6, 0.5, 4.1),
                     Wall(6.4, -1.6, 0.5, 4.1)],
              enemies=[sentry(4.5, -0.4, 0), sentry(4.5, -2.2, 180), sentry(4.5, -4, 0)]),
    16: Level(2, "two ricochets: a pair on the way down earns a third, and the third takes the "
                 "bullet off the right wall and the floor into the corner.",
              player=(-7, 2), ammo=2, bounces=2,
              walls=[Wall(5.2, -3.35, 2.4, 0.3), Wall(4.2, -4.3, 0.4, 1.65), Wall(-2, 3.8, 0.5, 2.7)],
              enemies=[sentry(x, y, 250) for x, y in along((-7, 2), -22, 3.5, 6.5)]
                      + [sentry(6.33, -4.18, 0)]),
    17: Level(2, "five enemies and two shots: three on a straight line, two on a line that "
                 "comes down off the ceiling, and one long bank that finds all five.",
              player=(-7, -1), ammo=2, bounces=2,
              walls=[Wall(-3.5, 2.2, 0.4, 2), Wall(3, -3.5, 0.5, 3.25), Wall(7.5, 3.5, 0.5, 3.25)],
              enemies=[sentry(x, y, 280) for x, y in along((-7, -1), 10, 5, 8.5, 12)]
                      + [sentry(x, y, 30) for x, y in along((-7, -1), 48, 9.5, 12,
                                                            ceiling=5.125)]),
    18: Level(2, "one ricochet and four enemies: the first pair earns the bank off the right "
                 "wall, the bank carries the bullet back through the second pair.",
              player=(-7, -2), ammo=2, bounces=1,
              walls=[Wall(4.75, 1.9, 4.5, 0.3), Wall(-1, 3.5, 0.5, 3.25)],
              enemies=[sentry(x, y, 270) for x, y in along((-7, -2), 14, 3.5, 6.5)]
                      + [sentry(x, y, 90) for x, y in along((-7, -2), 14, 19.5, 22.5,
                                                            right=9.5)]),
    19: Level(2, "six enemies and two shots: two lines of three, one along the floor and one "
                 "up the diagonal, or a bank that strings four together; nothing to spare.",
              player=(-6, -4), ammo=2, bounces=2,
              walls=[Wall(-4.5, 1.2, 0.5, 2.5), Wall(6, 1, 0.5, 5), Wall(1, 4.4, 3, 0.4)],
              enemies=[sentry(x, y, 90) for x, y in along((-6, -4), 0, 4, 7, 10)]
                      + [sentry(x, y, 128) for x, y in along((-6, -4), 38, 4.5, 7.5, 10.5)]),
    20: Level(2, "the chapter's test: a line of three in the open, a column of three that only "
                 "the slanted mirror reaches, and three shots for seven enemies.",
              player=(-7.5, 0), ammo=3, bounces=2,
              walls=[seg((5, -1), (7, 1), 0.4), Wall(4.9, 3, 0.4, 2.6), Wall(7.1, 3, 0.4, 2.6),
                     Wall(3.5, -3.6, 0.5, 3.05)],
              enemies=[sentry(x, y, 255) for x, y in along((-7.5, 0), -15, 4, 6.5, 9)]
                      + [sentry(6, 2.2, 0), sentry(6, 3.4, 180), sentry(6, 4.5, 0),
                         sentry(7.5, -4, 0)]),
}

# What each level's win must use; bankshot check proves each claim by a counter-search that
# takes it away (box: no boxes; walk: no pads; moving: bars still and walls kept; multi: one
# kill a bullet; bank:N: a bounce limit of N; wait:T: every shot before T s).
NEEDS = {
    11: ["multi"],
    12: ["multi", "bank:1"],
    13: ["multi"],
    14: ["multi", "bank:3"],
    15: ["multi", "bank:1"],
    16: ["multi"],
    17: ["multi", "bank:1"],
    18: ["multi"],
    19: ["multi", "bank:1"],
    20: ["multi", "bank:3"],
}
