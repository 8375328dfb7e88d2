"""Chapter 1, learning to shoot: a direct shot, one bank, two banks, a bounce limit that
forbids the long way round, an enemy only a bank reaches, and the bullet that comes back."""
from levels.design import Level, Wall, seg, sentry, patrol, Box

LEVELS = {
    1: Level(1, "one enemy in the open, looking away: aim at him and let go.",
             player=(-6.5, -3), ammo=3,
             walls=[Wall(0, 3.2, 4, 0.5), Wall(-2.5, -0.5, 0.5, 2)],
             enemies=[sentry(6, 1, 90)]),
    2: Level(1, "a wall hides him from the player; the floor does not: one bank.",
             player=(-7, 2), ammo=3,
             walls=[Wall(0, 1.8, 0.5, 6.65)],
             enemies=[sentry(6, 2.5, 0)]),
}
