"""Chapter 5, moving parts: bars that turn (`RotarObjecto`), walls that go on a timer
(`DestruirObjeto`), and walls at odd angles."""
from levels.design import Box, Level, Rotor, Wall, along, patrol, seg, sentry

LEVELS = {
    41: Level(5, "a bar turns in front of the enemy: fire when it has swung out of the line.",
              player=(-7, -1), ammo=3,
              walls=[Wall(2, 3.5, 0.5, 3.25), Wall(2, -3.8, 0.5, 2.65)],
              rotors=[Rotor(2, -0.2, 3.2, 0.42, 45)],
              enemies=[sentry(7, -0.5, 0)]),
    42: Level(5, "the turning bar is a mirror with a will of its own: catch it at the angle that "
                 "sends the bullet round the wall.",
              player=(-7, 2), ammo=3, bounces=3,
              walls=[Wall(3, -1.2, 0.5, 7.85)],
              rotors=[Rotor(-1, -2.5, 3, 0.42, 30)],
              enemies=[sentry(7, -3.8, 0), sentry(6.5, 3.8, 90)]),
    43: Level(5, "the wall in front of him goes after three seconds: wait for it, and keep the "
                 "shots for the score.",
              player=(-7, -3), ammo=3,
              walls=[Wall(3, -1, 0.5, 8.25, vanish=3), Wall(-2, 2.5, 4, 0.4)],
              enemies=[sentry(6.5, -2, 0), sentry(7, 2.5, 90)]),
    44: Level(5, "walls at odd angles: 17 and 63 degrees turn a bullet where no right angle "
                 "would.",
              player=(-7.5, 0), ammo=3, bounces=3,
              walls=[seg((-3, -4), (0, -3.1), 0.4), seg((1, 1), (2.8, 4.5), 0.4),
                     Wall(5, -1, 0.5, 5)],
              enemies=[sentry(7.5, -3.5, 0), sentry(7.5, 3, 90), sentry(-1, 4.2, 90)]),
    45: Level(5, "two bars turning opposite ways guard the far wall: find the moment both are "
                 "out of the way.",
              player=(-7, 0), ammo=2,
              rotors=[Rotor(-1, 1.5, 2.6, 0.42, 60), Rotor(3, -1.5, 2.6, 0.42, -60)],
              walls=[Wall(0, -4.2, 0.5, 1.85), Wall(5, 4.2, 0.5, 1.85)],
              enemies=[sentry(7.5, 0, 0), sentry(7.5, -3.8, 0), sentry(-3, 3, 90)]),
    46: Level(5, "a patrol behind a wall that goes: the wall falls at two seconds, and the "
                 "patrol must be in the right place when it does.",
              player=(-7, 1), ammo=2,
              walls=[Wall(1, 0.5, 0.5, 6, vanish=2), Wall(5, -4, 4, 0.4)],
              enemies=[patrol((4, -2.5), (4, 4), 2.5), sentry(7.5, 4, 90)]),
    47: Level(5, "three enemies in a row behind a turning bar: one bullet through the gap takes "
                 "all three.",
              player=(-7, -3), ammo=2,
              walls=[Wall(-2, 2.5, 0.5, 4.25)],
              rotors=[Rotor(0, -1.6, 2.8, 0.42, 50)],
              enemies=[sentry(x, y, 90) for x, y in along((-7, -3), 15, 9.5, 12, 14.5)]),
    48: Level(5, "a slanted wall at 28 degrees and a box behind it: the odd angle is the only "
                 "way to the box.",
              player=(-7, 2), ammo=1, bounces=3,
              walls=[seg((0, -1), (4, 1.13), 0.4), Wall(6, 3, 0.5, 4.25)],
              enemies=[sentry(3, -3.8, 270), sentry(8, 3.5, 90), sentry(-3, -3.5, 270)],
              boxes=[Box(4.5, -2.5)]),
    49: Level(5, "a guard watches through a turning bar: he sees the gunman only while the bar "
                 "is out of his line, and so does the bullet.",
              player=(-7, -2), ammo=3,
              walls=[Wall(0, 3, 0.5, 4.25)],
              rotors=[Rotor(3, -2, 2.6, 0.42, 40)],
              enemies=[sentry(7.5, -2, 180, vision=16, react=0.6), sentry(6, 3.5, 0)]),
    50: Level(5, "the chapter's test: a turning bar, a wall that goes at four seconds, walls at "
                 "odd angles and five enemies.",
              player=(-7.5, -3), ammo=3, bounces=3,
              walls=[Wall(4, 0, 0.5, 4, vanish=4), seg((-4, 1), (-1, 2.2), 0.4),
                     seg((5, -5.125), (7, -3), 0.4)],
              rotors=[Rotor(0, -2.5, 2.6, 0.42, 55)],
              enemies=[sentry(7, 0, 0), sentry(-2, 4.2, 90), sentry(8.5, -4.3, 0),
                       sentry(2, 3.5, 90), sentry(-5, -0.5, 90)]),
}

# What each level's win must use; bankshot check proves each claim by a counter-search that
# takes it away (box: no boxes; walk: no pads; moving: bars still and walls kept; multi: one
# kill a bullet; bank:N: a bounce limit of N; wait:T: every shot before T s).
NEEDS = {
    41: ["moving"],
    42: ["moving", "bank:2"],
    43: ["moving", "multi", "bank:4"],
    44: ["multi", "bank:2"],
    45: ["moving", "multi", "bank:1"],
    46: ["moving", "multi"],
    47: ["moving", "multi"],
    48: ["box", "multi", "bank:2"],
    49: ["moving", "multi", "bank:2"],
    50: ["moving", "multi", "bank:3"],
}
