"""Chapter 1, learning to shoot: a direct shot, one bank, two banks, a bounce limit that
forbids the long way round, an enemy only a bank reaches, and the bullet that comes back."""
from levels.design import Level, Wall, seg, sentry

LEVELS = {
    1: Level(1, "one enemy in the open, looking away: aim at him and let go.",
             player=(-6, -2.5), ammo=3, bounces=1,
             walls=[Wall(0, 3.4, 4, 0.5), Wall(-3, 0.8, 0.5, 2), Wall(6, -2.5, 0.5, 3)],
             enemies=[sentry(2.5, 0.5, 90)]),
    2: Level(1, "a wall hides him from the player; the floor does not: one bank.",
             player=(-7, 2), ammo=3, bounces=2,
             walls=[Wall(0, 1.925, 0.5, 6.9)],
             enemies=[sentry(6, 2.5, 0)]),
    3: Level(1, "he stands at the bottom of a deep corridor: off the ceiling, off the far wall, "
                "and down onto him; two banks.",
             player=(-6, -3), ammo=3, bounces=3,
             walls=[Wall(6, -2.6, 0.5, 5.5), Wall(-5.5, 1.5, 2.5, 0.4)],
             enemies=[sentry(8, -4, 180)]),
    4: Level(1, "two enemies and three shots: one in the open, one round a corner that the "
                "right wall turns; a bullet that passes the first on its way round takes both.",
             player=(-7, -1), ammo=3,
             walls=[Wall(5.5, 4.1, 0.5, 2.6), Wall(0, -2.5, 0.5, 3)],
             enemies=[sentry(5, -4, 270), sentry(7.5, 4, 0)]),
    5: Level(1, "a slanted wall is a mirror: shoot along the corridor into it and it turns the "
                "bullet down the well.",
             player=(-6.5, 2), ammo=3, bounces=2,
             walls=[Wall(4.25, -2.85, 0.5, 4.6), Wall(7.75, -2.85, 0.5, 4.6),
                    seg((4.5, 3.5), (6.5, 1.5), 0.4)],
             enemies=[sentry(6, -3.8, 90)]),
    6: Level(1, "only two ricochets: the bullet stops at its second wall, so of all the ways "
                "round the block only the one off the ceiling is short enough.",
             player=(-7, -1), ammo=3, bounces=2,
             walls=[Wall(0, -1, 3, 3), Wall(5, -4.1, 0.4, 2.05)],
             enemies=[sentry(7, -3.5, 0)]),
    7: Level(1, "he stands in a box whose door faces the far wall: only a bullet banked off "
                "that wall comes in through the door.",
             player=(-6, -2), ammo=3, bounces=3,
             walls=[Wall(3.5, 0, 0.5, 3.5), Wall(5.1, 1.5, 3.7, 0.5), Wall(5.1, -1.5, 3.7, 0.5)],
             enemies=[sentry(5, 0, 180)]),
    8: Level(1, "a shaft with a cap right above the gunman: shoot straight up and the bullet "
                "comes back into him; bank off the shaft's sides and out over the top.",
             player=(0, -4), ammo=3,
             walls=[Wall(-1.85, -2.3, 0.5, 5.65), Wall(1.85, -2.3, 0.5, 5.65),
                    Wall(0, -2.6, 1.0, 0.4)],
             enemies=[sentry(5, 3.8, 0)]),
    9: Level(1, "three enemies, three shots: one in plain sight, one a bank away, one two banks "
                "away in the corner pocket.",
             player=(-7, -3.5), ammo=4, bounces=3,
             walls=[Wall(2, 2, 0.5, 3), Wall(6.5, 2, 6, 0.5), Wall(-2, -3.6, 0.5, 3.05),
                    Wall(-7.5, 0.8, 0.4, 2.6)],
             enemies=[sentry(-6.2, 1.8, 180), sentry(4.5, -4, 270), sentry(8.2, 4, 90)]),
    10: Level(1, "the test of the chapter: three enemies behind slanted walls and only three "
                 "ricochets a bullet; the best shot passes the first on its way to the second.",
              player=(-7.5, -1), ammo=4, bounces=3,
              walls=[seg((-2, 2), (0, -1), 0.4), seg((3, -5.125), (5.5, -2.5), 0.5),
                     Wall(5, 3.3, 0.5, 3.65), Wall(-3, -3.5, 3, 0.4)],
              enemies=[sentry(-0.5, 3.8, 90), sentry(7.8, -4, 0), sentry(7.5, 3.5, 0)]),
}

# What each level's win must use; bankshot check proves each claim by a counter-search that
# takes it away (box: no boxes; walk: no pads; moving: bars still and walls kept; multi: one
# kill a bullet; bank:N: a bounce limit of N; wait:T: every shot before T s).
NEEDS = {
    1: [],
    2: ["bank:1"],
    3: ["bank:2"],
    4: ["multi", "bank:3"],
    5: ["bank:1"],
    6: ["bank:1"],
    7: ["bank:2"],
    8: ["bank:1"],
    9: ["bank:2"],
    10: ["multi", "bank:2"],
}
