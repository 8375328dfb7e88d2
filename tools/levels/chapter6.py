"""Chapter 6, on the move: walking levels (`MoverPlayer`, `ZonaPlayer`): a press on a pad walks
the gunman from A over B to C once, and where he shoots from is chosen by when he shoots."""
from levels.design import Box, Level, Rotor, Walk, Wall, along, patrol, seg, sentry

LEVELS = {
    51: Level(6, "walled in at the start, and the enemies behind a wall of their own: walk out "
                 "up the left and across, and from the end of the walk bank over their wall off "
                 "the ceiling.",
              player=(-7, -3.5), ammo=4, bounces=3,
              walk=Walk((-7, -3.5), (-8.7, 0), (-2, 1.5), 4, pads=[(-6.3, -4.55, 1.0, 0.9)]),
              walls=[Wall(-5.5, -2.8125, 0.5, 4.625), Wall(-6.225, -1.5, 1.95, 0.4),
                     Wall(3.5, -2.3625, 0.5, 5.525)],
              enemies=[sentry(6, -3, 0), sentry(6.5, -1, 90)]),
    52: Level(6, "a corridor walk under the enemies' floor: from its last stretch a wall still "
                 "hides them, and only a bullet off the ceiling drops over it.",
              player=(-8, -4), ammo=4, bounces=3,
              walk=Walk((-8, -4), (0, -4), (0, -0.5), 3, pads=[(-6, -3.6, 1.0, 0.8)]),
              walls=[Wall(-5.625, -2.4, 7.75, 0.4), Wall(3, 1.5, 0.5, 7.25),
                     Wall(-1.75, -0.35, 0.5, 3.7), Wall(1.2, -2.3, 0.5, 5.65)],
              enemies=[sentry(-4, 2.5, 90), sentry(-6, 0.5, 180)]),
    53: Level(6, "one enemy is seen from the start, the one in the pocket only from the end of "
                 "the walk, and then only off the pocket's roof through its slot.",
              player=(-7, 2.5), ammo=4, bounces=2,
              walk=Walk((-7, 2.5), (-2, 2.5), (-2, -3.5), 4, pads=[(-7, 0, 1.6, 1.6)]),
              walls=[Wall(-6.25, -2, 6.5, 0.4), Wall(-3.5, -4.0625, 0.4, 2.125), Wall(4, 0.5, 8, 0.4)],
              enemies=[sentry(7, 3.5, 90), sentry(-6.5, -3.6, 270), sentry(-0.5, 3.5, 90)]),
    54: Level(6, "a guard's line crosses the end of the walk: shoot him on the way, before the "
                 "gunman stands in his sight; the other hides behind a post, and only a bank off "
                 "the ceiling drops on him.",
              player=(-8, -4), ammo=4, bounces=2,
              walk=Walk((-8, -4), (-8, 1), (-2, 1), 3, pads=[(-6.6, -4.4, 1.0, 0.9)]),
              walls=[Wall(-5.5, -1.7, 0.5, 3.6), Wall(4, -3, 0.5, 4.25), Wall(5.5, -0.6, 0.4, 1.2)],
              enemies=[sentry(7, 1, 180, vision=16, react=1.2), sentry(7, -1, 0)]),
    55: Level(6, "round the corner: from the start one enemy shows; from the second leg of the "
                 "walk one bullet takes all three, banked off the far wall; three shots, the pad "
                 "press one of them, leave no room for one at a time.",
              player=(-8, 2.5), ammo=3, bounces=1,
              walk=Walk((-8, 2.5), (-8, -4), (-1, -4), 4, pads=[(-6, 1, 1.6, 1.6)]),
              walls=[Wall(-3, 0, 0.5, 5), Wall(3, 0.5, 6, 0.4), Wall(6, -3.5, 0.5, 3.25)],
              enemies=[sentry(4, 3.5, 90), sentry(8, 0.4, 0), sentry(1, -1.5, 270)]),
    56: Level(6, "the press on the pad is a shot as well, and it kills; from the end of the walk "
                 "a post and a shelf hide the other two, so each is a bank away; three shots for "
                 "three leave none to spare.",
              player=(-7, -1), ammo=3, bounces=3,
              walk=Walk((-7, -1), (-7, -4), (0, -3.5), 4, pads=[(-3, -0.2, 1.6, 1.6)]),
              walls=[Wall(2, 2, 0.5, 6.25), Wall(-3, -2.2, 0.4, 1.8), Wall(4.5, -3.3, 0.5, 3.65),
                     Wall(6, 1, 3.5, 0.4)],
              enemies=[sentry(1, -0.65, 90), sentry(7, -4, 180, react=1.5), sentry(6, 3, 90)]),
    57: Level(6, "walled in at the start, a slow walk past a patrol: from the second leg one "
                 "bullet climbs over the wall off the ceiling, takes the patrol on its way down and "
                 "the guard behind the post off the floor; then the guard who watches the end of "
                 "the walk, off the wall.",
              player=(-7, -4), ammo=4, bounces=3,
              walk=Walk((-7, -4), (-1, -4), (-1, 2), 2, pads=[(-8.3, -2.4, 1.0, 0.9)]),
              walls=[Wall(2, -1.5, 0.5, 7.25), Wall(-6.5, 0.5, 3, 0.4),
                     Wall(-6.875, -1.2, 5.25, 0.4), Wall(-4.5, -2.1, 0.5, 1.8),
                     Wall(7.2, 4.41, 0.4, 1.43)],
              enemies=[patrol((5, 3.5), (5, -3.5), 2), sentry(8.3, 4.2, 270), sentry(-6, 2.2, 0)]),
    58: Level(6, "two shots for three, the pad press one of them, and a box in a pocket whose "
                 "slot only the lower end of the walk sees: the press takes the first, the box pays "
                 "for the rest, and the one over the wall is a bank off the floor.",
              player=(-8, 2.5), ammo=2, bounces=2,
              walk=Walk((-8, 2.5), (-3, 2.5), (-3, -2), 4, pads=[(-8, 0, 1.6, 1.6)]),
              walls=[Wall(0, 0.9, 0.5, 4.8), Wall(6.25, -2, 6.5, 0.4), Wall(3.2, -4.3125, 0.4, 1.625),
                     Wall(-5.5, 0, 0.4, 2)],
              enemies=[sentry(-7, -4, 270), sentry(8.5, -1, 90), sentry(6, 3.5, 90)],
              boxes=[Box(7, -4)]),
    59: Level(6, "walk out from behind a turning bar: from the end of the walk the bar opens "
                 "and closes the line to two enemies in turn.",
              player=(-8, -3.5), ammo=4, bounces=1,
              walk=Walk((-8, -3.5), (-8, 0), (-5, 0), 3, pads=[(-6, -3.5, 1.6, 1.6)]),
              walls=[Wall(-6, -1.6, 2, 0.4), Wall(-7.1, -3.2625, 0.4, 3.725), Wall(5, 3.5, 0.5, 3.25)],
              rotors=[Rotor(1, 0, 3, 0.42, 45)],
              enemies=[sentry(6, 0.5, 0), sentry(7.5, 1.6, 90), sentry(4, -4, 270)]),
    60: Level(6, "the chapter's test: a guard watches the start, so the first shot is his, off "
                 "the floor, before the pad; at the walk's end posts hide the two on the right from "
                 "every straight line, and one bullet off the ceiling and the floor takes two of "
                 "the three there.",
              player=(-8, -4), ammo=5, bounces=3,
              walk=Walk((-8, -4), (-8, 2), (-3, 2), 3, pads=[(-6, -4, 1.6, 1.6)]),
              walls=[Wall(-6, -1, 0.5, 4), Wall(0, -3, 0.5, 4.25), Wall(4, 2.5, 4, 0.4),
                     Wall(-3, -1.5, 5.5, 0.4), Wall(5.5, 1.65, 0.4, 1.3),
                     Wall(6.5, 4.1625, 0.4, 1.925)],
              enemies=[sentry(7, 2, 180, vision=16, react=2), sentry(-1.5, -4.2, 180, vision=8),
                       patrol((3, -4), (3, 0.5), 1), sentry(7.5, 4.2, 90)],
              enemy_bounces=1),
}

# What each level's win must use; bankshot check proves each claim by a counter-search that
# takes it away (box: no boxes; walk: no pads; moving: bars still and walls kept; multi: one
# kill a bullet; bank:N: a bounce limit of N; wait:T: every shot before T s).
NEEDS = {
    51: ["walk", "bank:1"],
    52: ["walk", "multi", "bank:1"],
    53: ["walk", "multi", "bank:1"],
    54: ["walk", "bank:1"],
    55: ["walk", "multi"],
    56: ["walk", "bank:2"],
    57: ["walk", "multi", "bank:2"],
    58: ["box", "walk", "bank:1"],
    59: ["walk", "moving"],
    60: ["walk", "multi", "bank:2"],
}
