"""Chapter 4, ammunition: boxes that pay for themselves, boxes only a bank reaches, and levels
that cannot be won without one."""
from levels.design import Box, Level, Wall, along, patrol, seg, sentry

LEVELS = {
    31: Level(4, "one shot and two enemies: bank it off the box's lid into the first, and the "
                 "box gives the five that take the second.",
              player=(-7, -2), ammo=1, bounces=2,
              walls=[Wall(3, -3.8, 0.4, 2.65), Wall(0, 3, 3, 0.4)],
              enemies=[sentry(4.87, -1.63, 0), sentry(6, 3.5, 90)],
              boxes=[Box(-2, -3.5)]),
    32: Level(4, "a box on the way pays for itself: bank the killing shot off it and the shots "
                 "left are worth more than the one spent.",
              player=(-6, 2), ammo=2,
              walls=[Wall(0, 0, 0.5, 5), Wall(5, 3.5, 0.5, 3.25)],
              enemies=[sentry(7.5, 3.8, 90)],
              boxes=[Box(3, -3.5)]),
    33: Level(4, "the box sits in a nook only a bank off the ceiling reaches, with an enemy on "
                 "the way down; without its five shots the other two stay standing.",
              player=(-7, 0), ammo=1, bounces=3,
              walls=[Wall(-2, -1.5, 0.5, 3), Wall(5.5, -2.5, 0.5, 5.25), Wall(7.5, 0.1, 4, 0.4),
                     Wall(6.2, 2.5, 0.4, 1.8)],
              enemies=[sentry(5.14, 4.15, 0), sentry(2, -3.5, 270), sentry(-4, -4, 270)],
              boxes=[Box(7.5, 2.5)]),
    34: Level(4, "one shot, two enemies and a box on one line: the pair earns a ricochet, the "
                 "box five shots, and the third enemy waits behind the wall.",
              player=(-7, 1), ammo=1, bounces=3,
              walls=[Wall(2, 3, 0.5, 4.25), Wall(6, -3.5, 0.5, 3.25)],
              enemies=[sentry(-3.06, 0.31, 170, react=0.5), sentry(-0.11, -0.22, 260), sentry(5, 4, 90),
                       sentry(8, -2.5, 0)],
              boxes=[Box(3.83, -0.91)]),
    35: Level(4, "a guard stands behind the box: if he shoots first his bullet spends it for "
                 "nothing. Take him, then the box.",
              player=(-7, -3), ammo=2, bounces=2,
              walls=[Wall(-1, 1.5, 0.5, 4), Wall(4, -2.5, 4, 0.4)],
              enemies=[sentry(6, -3.7, 180, vision=16, react=0.6), sentry(6, 3.5, 0),
                       sentry(1, 4.2, 90)],
              boxes=[Box(3, -3.8)]),
    36: Level(4, "the box is the only mirror: the bullet must bounce off it to turn into the "
                 "pocket, and the box pays as it turns it.",
              player=(-7, 2.2), ammo=1,
              walls=[Wall(4, -1, 0.5, 5), Wall(6.75, 1.5, 5.5, 0.4), Wall(-2, -2.5, 3, 0.4)],
              enemies=[sentry(7, -3.5, 0), sentry(-5, -4, 270)],
              boxes=[Box(6, 4.2)]),
    37: Level(4, "one shot for four enemies: a pair on the way to the box, a pair after it.",
              player=(-7, -3.5), ammo=1, bounces=3,
              walls=[Wall(2, 2.5, 0.5, 5.25), Wall(6, -1, 4, 0.4)],
              enemies=[sentry(x, y, 300) for x, y in along((-7, -3.5), 20, 4, 7)]
                      + [sentry(6, 3.5, 0), sentry(7.5, 1.5, 90)],
              boxes=[Box(7.5, -3)]),
    38: Level(4, "a patrol walks in front of the box: a bullet through him and on into the box "
                 "gets both, if it is fired in time.",
              player=(-7, 0), ammo=1, bounces=2,
              walls=[Wall(0, 3.5, 0.5, 3.25), Wall(0, -3.5, 0.5, 3.25)],
              enemies=[patrol((4, -3.5), (4, 3.5), 2.5), sentry(7, 3.8, 0), sentry(7, -3.8, 0)],
              boxes=[Box(8.5, 0)]),
    39: Level(4, "two boxes, each at the end of a line of enemies: one shot opens the way to "
                 "the next, and the last enemy hides round the corner.",
              player=(-7, 1.5), ammo=1, bounces=2,
              walls=[Wall(3, 0.5, 0.5, 3), Wall(6, -2, 6, 0.4)],
              enemies=[sentry(-3.97, -0.25, 240), sentry(-2.24, 3.05, 108), sentry(7.5, -4, 0),
                       sentry(7.5, 2.5, 90)],
              boxes=[Box(-0.94, -2.0), Box(2.04, 4.44)]),
    40: Level(4, "the chapter's test: six enemies, two shots and two boxes: every line ends in "
                 "a box that pays for the next.",
              player=(-7.5, 0), ammo=2, bounces=2,
              walls=[Wall(-3, 3.5, 0.5, 3.25), Wall(5.5, -2.5, 0.5, 5.25), seg((1, -3), (3, -1), 0.4)],
              enemies=[sentry(-3.54, 0.56, 278), sentry(-0.57, 0.97, 278), sentry(-3.4, -2.87, 235),
                       sentry(7.5, -4, 0), sentry(7.5, 3.8, 90), sentry(1, 4.2, 90)],
              boxes=[Box(3.39, 1.53), Box(-5, -3.8)]),
}

# What each level's win must use; bankshot check proves each claim by a counter-search that
# takes it away (box: no boxes; walk: no pads; moving: bars still and walls kept; multi: one
# kill a bullet; bank:N: a bounce limit of N; wait:T: every shot before T s).
NEEDS = {
    31: ["box", "bank:1"],
    32: ["box", "bank:1"],
    33: ["box"],
    34: ["box"],
    35: ["box", "multi", "bank:1"],
    36: ["box", "bank:3"],
    37: ["box", "multi"],
    38: ["box", "bank:1"],
    39: ["box", "multi", "bank:1"],
    40: ["box"],
}
