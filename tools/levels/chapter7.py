"""Chapter 7, combinations: two mechanics at once, tight bounce limits, long banks."""
from levels.design import Box, Level, Rotor, Wall, along, patrol, seg, sentry

LEVELS = {
    61: Level(7, "a line of three behind a turning bar, and a box the line ends in.",
              player=(-7.5, -2), ammo=1, bounces=2,
              walls=[Wall(-1, 3.3, 0.5, 3.65), Wall(6, -3.6, 0.5, 3.05)],
              rotors=[Rotor(-3, -0.5, 2.4, 0.42, 40)],
              enemies=[sentry(x, y, 100) for x, y in along((-7.5, -2), 12, 6.5, 9, 11.5)]
                      + [sentry(8, -4.2, 0)],
              boxes=[Box(*along((-7.5, -2), 12, 14.5)[0])]),
    62: Level(7, "a patrol and a guard on one line: wait for the patrol to step into it and take "
                 "both before the guard answers.",
              player=(-7, 0), ammo=2,
              walls=[Wall(1, 3.2, 0.5, 3.85), Wall(1, -3.2, 0.5, 3.85)],
              enemies=[sentry(8, 0, 180, vision=18, react=0.8), patrol((4.5, -3.5), (4.5, 3.5), 2.5),
                       sentry(-3, 4.2, 90)]),
    63: Level(7, "two ricochets and a long way round: off the far wall and the floor into the "
                 "pocket behind the gunman.",
              player=(-3, 1), ammo=2, bounces=3,
              walls=[Wall(-5.5, -0.85, 0.5, 4.3), Wall(-7.5, 1.1, 4, 0.4), Wall(3, -3, 4, 0.4)],
              enemies=[sentry(-7.8, -3.3, 270), sentry(3, -4, 270), sentry(7, 3.5, 90)]),
    64: Level(7, "a wall that goes at three seconds and a box behind it: the box is worth the "
                 "wait.",
              player=(-7, -3.5), ammo=1, bounces=3,
              walls=[Wall(3, 0, 0.5, 10.25, vanish=3), Wall(-2, 1.5, 4, 0.4)],
              enemies=[sentry(-3, 3.5, 90), sentry(6, -2, 0), sentry(7, 3, 90)],
              boxes=[Box(5, 1)]),
    65: Level(7, "slanted walls at 35 and 70 degrees and a pair on the line they make.",
              player=(-7.5, 2), ammo=2, bounces=3,
              walls=[seg((-2, -5.125), (0.5, -1.6), 0.4), seg((3, 5.125), (4.7, 0.5), 0.4)],
              enemies=[sentry(6, -3.5, 0), sentry(8, -1, 0), sentry(-4, -4, 270)]),
    66: Level(7, "two guards facing each other across the room: when one sees the gunman and "
                 "fires, his bullet may find the other first.",
              player=(0, -4), ammo=2,
              walls=[Wall(0, 1, 4, 0.4), Wall(-4, -2.5, 0.4, 2.5), Wall(4, -2.5, 0.4, 2.5)],
              enemies=[sentry(-7.5, 2.5, 0, vision=16), sentry(7.5, 2.5, 180, vision=16),
                       sentry(0, 3.5, 90)]),
    67: Level(7, "one ricochet, one shot, two turning bars: the extra ricochet of the double, "
                 "off a bar as it turns, is the only way to the third, whom a post hides.",
              player=(-7, -3.5), ammo=1, bounces=1,
              rotors=[Rotor(1, 2.5, 2.4, 0.42, 50), Rotor(5, -1.5, 2.4, 0.42, -50)],
              walls=[Wall(5.5, 2.5, 0.4, 1.2)],
              enemies=[sentry(x, y, 0) for x, y in along((-7, -3.5), 10, 5, 8)]
                      + [sentry(7.5, 3.5, 90)]),
    68: Level(7, "patrols in step on two lines and a box between them.",
              player=(-7.5, 0), ammo=1, bounces=3,
              walls=[Wall(-2, 3.5, 0.5, 3.25), Wall(-2, -3.5, 0.5, 3.25)],
              enemies=[patrol((2, 3), (8, 3), 2.5), patrol((8, -3), (2, -3), 2.5)],
              boxes=[Box(5, 0)]),
    69: Level(7, "long banks: no enemy is less than two walls away, and the two on the right "
                 "share a line of three.",
              player=(-7, -4), ammo=3, bounces=4,
              walls=[Wall(-3, 0, 0.5, 6), Wall(3, 0, 0.5, 6), Wall(0, 4, 3, 0.4), Wall(0, -4, 3, 0.4),
                     Wall(-7.25, -1.5, 4.5, 0.4)],
              enemies=[sentry(0, 0, 90), sentry(5, 2, 0), sentry(-8.5, 0, 180)]),
    70: Level(7, "the chapter's test: a turning bar, a patrol, a guard and a box, and two "
                 "ricochets.",
              player=(-7.5, -3.5), ammo=2, bounces=2,
              walls=[Wall(-2, 2, 0.5, 6.25), seg((3, -5.125), (5, -2.5), 0.4)],
              rotors=[Rotor(2, 1.5, 2.6, 0.42, 45)],
              enemies=[sentry(7.5, 1.5, 180, vision=16, react=0.8), patrol((5.5, -1), (5.5, 4), 1.8),
                       sentry(-5, 2.5, 90), sentry(8.3, -4, 0)],
              boxes=[Box(0, -4)]),
}

# What each level's win must use; bankshot check proves each claim by a counter-search that
# takes it away (box: no boxes; walk: no pads; moving: bars still and walls kept; multi: one
# kill a bullet; bank:N: a bounce limit of N; wait:T: every shot before T s).
NEEDS = {
    61: ["box", "moving", "multi"],
    62: ["multi", "bank:2"],
    63: ["multi", "bank:2"],
    64: ["box", "moving", "multi", "bank:2"],
    65: ["multi", "bank:2"],
    66: ["multi", "bank:3"],
    67: ["moving", "multi"],
    68: ["box", "bank:2"],
    69: ["multi", "bank:3"],
    70: ["box", "moving", "multi", "bank:2"],
}
