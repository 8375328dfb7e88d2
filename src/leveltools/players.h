#pragma once
#include <string>

#include "leveltools/level_run.h"

namespace lt {

// Scripted players, for the curve: how a level treats someone who does not see its idea.
// The novice aims at the nearest living enemy the laser reaches straight (the nearest of all
// when none is in plain sight, a pad first if he has not walked yet), off by up to 1 degree
// either way, holding each aim for a second; the random shooter fires anywhere and presses a
// pad now and then.
enum class PlayerStyle { Random, Novice };

struct PlayerFigures {
  int games = 0, wins = 0, threeMedals = 0, enemyDeaths = 0;
  long runs = 0;
  double Share(int n) const { return games ? static_cast<double>(n) / games : 0; }
};

constexpr int kScriptedGames = 20;  // seeds per player and level

// `games` games, game g on seed g + 1: the same figures on every machine.
PlayerFigures PlayGames(const std::string& contentDir, const LevelRef& level, PlayerStyle style,
                        int games, int jobs);

}  // namespace lt
