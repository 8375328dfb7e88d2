#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input/scripted_pointer.h"
#include "platform/math/vec.h"

namespace lt {

using Json = nlohmann::json;

// One press and release: the player aims at `aim` from `down` to `up`, and fires at `up`.
struct Shot {
  double down = 0.1, up = 0.2;
  bs::Vec2 aim{};
  std::string zone;  // the walking zone the press lands on, if any
  // Measured by a run of the whole solution.
  bs::Vec2 from{};
  double angle = 0;  // degrees, counter-clockwise from +x, -180..180
  double windowLo = 0, windowHi = 0;
  bool hasWindow = false;  // the file recorded one
  int banks = 0, kills = 0;
};

struct Solution {
  std::vector<bs::InputEvent> events;
  std::vector<Shot> shots;  // from the events: each down ... up
  int score = 0, medals = 0;
  bool hasScore = false;  // the file recorded one
  std::vector<int> thresholds;
  std::string level;  // the scene file, relative to the content folder when inside it
  Json search = Json::object();
};

constexpr double kHold = 0.1;  // how long the tools hold each press

bool LoadSolution(const std::string& path, Solution* out, std::string* error);
std::string SolutionText(const Solution& s);
bool SaveSolution(const std::string& path, const Solution& s, std::string* error);

// The sim events of a list of shots, each held from its down to its up.
std::vector<bs::InputEvent> EventsForShots(const std::vector<Shot>& shots);
// Index ranges [first, last] of the pointer events that make up each shot.
std::vector<std::pair<size_t, size_t>> ShotSpans(const std::vector<bs::InputEvent>& events);
// The events with every aimed point of shot `shot` turned about `centre` by `degrees`.
std::vector<bs::InputEvent> TurnShot(const std::vector<bs::InputEvent>& events, size_t shot,
                                     bs::Vec2 centre, double degrees);
// The events, every one moved by `seconds` (never before 0).
std::vector<bs::InputEvent> ShiftEvents(const std::vector<bs::InputEvent>& events, double seconds);

double AngleOf(bs::Vec2 from, bs::Vec2 to);
double Round(double v, double step);

}  // namespace lt
