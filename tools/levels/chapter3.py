"""Chapter 3, they shoot back: enemies that see the gunman while he aims and shoot after their
reaction time, walls that hide him, and patrols whose timing matters."""
from levels.design import Level, Wall, along, patrol, seg, sentry

LEVELS = {
    21: Level(3, "two guards face the gunman across the room: the moment he aims they see him, "
                 "and a second later the one left alive shoots back.",
              player=(-7, -2), ammo=3,
              walls=[Wall(0, 3.5, 0.5, 3.25), Wall(0, -3.8, 0.5, 2.65)],
              enemies=[sentry(6, 1, 180, vision=14), sentry(5, -2.5, 165, vision=14)]),
    22: Level(3, "the gunman stands behind a wall the guard cannot see through; a bank over the "
                 "wall reaches the guard before he ever sees him.",
              player=(-6, -3.5), ammo=3,
              walls=[Wall(-3.5, -2.2, 0.5, 5.85), Wall(4, 2, 5, 0.4)],
              enemies=[sentry(6, -3.5, 180, vision=16, react=0.5), sentry(3, 3.8, 0)]),
    23: Level(3, "a patrol walks past a gap in the wall: shoot when he is in it.",
              player=(-7, 0), ammo=3,
              walls=[Wall(2, 3, 0.5, 4.25), Wall(2, -3, 0.5, 4.25)],
              enemies=[patrol((5, -3.5), (5, 3.5), 2.5)]),
    24: Level(3, "two patrols cross in the middle of the room: catch them together and one "
                 "bullet takes both.",
              player=(-7, -3.5), ammo=2,
              walls=[Wall(-3, 1.5, 0.4, 3), Wall(6, -2.2, 0.4, 2.6)],
              enemies=[patrol((1, -4), (1, 3.5), 2), patrol((-1.5, 1), (7.5, 1), 2.8)]),
    25: Level(3, "a quick guard reacts in a fifth of a second: he must fall to the first shot, "
                 "before the slow one behind the wall matters.",
              player=(-7, 1), ammo=3,
              walls=[Wall(1, -1.5, 6, 0.5), Wall(4, 2.5, 0.5, 3)],
              enemies=[sentry(7.5, 1, 180, react=0.2, vision=16), sentry(6, -3.5, 90, react=1.5),
                       sentry(-2, -3.8, 270)]),
    26: Level(3, "a guard watches the corridor from its far end; stand out of his line, bank "
                 "into it, and take the sleeper in the corner on the way back.",
              player=(-7, -3.8), ammo=3,
              walls=[Wall(0, 0.75, 14, 0.5), Wall(0, -2.2, 10, 0.4)],
              enemies=[sentry(8, -0.7, 180, vision=18), sentry(3, 3.5, 270)]),
    27: Level(3, "two patrols walk the same line in step: wait until they overlap and one bullet "
                 "takes both.",
              player=(-7, 2.3), ammo=2,
              walls=[Wall(-1, 0, 0.5, 3.5), Wall(4, 3.8, 0.5, 2.65)],
              enemies=[patrol((2, -3.5), (8, -3.5), 3), patrol((8, -2), (2, -2), 3)]),
    28: Level(3, "three guards in a row stare at the gunman; line them up and one bullet "
                 "answers all three before they fire.",
              player=(-7, 0.5), ammo=2,
              walls=[Wall(-2, 3.3, 0.5, 3.65), Wall(-2, -3.3, 0.5, 3.65), Wall(6, -3.5, 4, 0.4)],
              enemies=[sentry(x, y, 190) for x, y in along((-7, 0.5), 10, 7, 10, 13)]),
    29: Level(3, "a guard and a patrol: the guard's answer is the danger, the patrol's walk "
                 "brings him into the line the guard stands on.",
              player=(-7, -1), ammo=3, bounces=3,
              walls=[Wall(1, 2.5, 0.5, 4.25), Wall(0, -3, 3, 0.4)],
              enemies=[sentry(7, -1, 180, vision=16), patrol((4, -4.3), (4, 0.5), 2.2),
                       sentry(6, 3.5, 90)]),
    30: Level(3, "the chapter's test: two guards, two patrols and a sleeper, four shots and two "
                 "ricochets; every shot shows the gunman to someone.",
              player=(-7.5, -3), ammo=4, bounces=2,
              walls=[Wall(-2, 1, 0.5, 4), seg((2, -5.125), (4, -2.5), 0.4), Wall(6, 2.5, 4, 0.4)],
              enemies=[sentry(7.5, -3, 180, vision=16, react=0.7), sentry(4, 4.2, 0),
                       patrol((1, -1), (1, 4), 2), patrol((3, 0.5), (8.5, 0.5), 2.5),
                       sentry(-5, 2.5, 90)]),
}

# What each level's win must use; bankshot check proves each claim by a counter-search that
# takes it away (box: no boxes; walk: no pads; moving: bars still and walls kept; multi: one
# kill a bullet; bank:N: a bounce limit of N; wait:T: every shot before T s).
NEEDS = {
    21: ["multi", "bank:2"],
    22: ["bank:3"],
    23: [],
    24: ["multi"],
    25: ["multi", "bank:3"],
    26: ["multi", "bank:4"],
    27: ["multi", "bank:1"],
    28: ["multi"],
    29: ["multi", "bank:1"],
    30: ["multi", "bank:2"],
}
