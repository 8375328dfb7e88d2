#pragma once
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/vec.h"

namespace bs {
class Registry;
}  // namespace bs

// One shot of a level's stored solution as the sim plays it: where the bullet went from the
// muzzle, bank by bank, to its first kill, and the walking pad the press was on, if any.
struct HintShot {
  std::vector<bs::Vec2> path;  // the muzzle first; empty when the shot killed nothing
  bool onPad = false;
  bs::Vec2 pad{};
  bs::Vec2 aim{};  // the pressed point
};

// Finds shot `shot` (from 0) of the solution file's events by replaying them on a fresh copy
// of scene `buildIndex`. False with a line in *error when there is no such shot or no file.
bool TraceSolutionShot(bs::World& world, int buildIndex, int shot, HintShot* out,
                       std::string* error);

// "Hint": the next shot of the level's stored solution (content/solutions/, which ships with
// the game) drawn as a faint dotted path for a few seconds. Each hint of a visit shows the
// shot after the last one.
class Hint : public bs::Component {
 public:
  bs::Object* dot = nullptr;  // template of one dot of the path
  bs::Object* pad = nullptr;  // template of the ring over a pad to walk to
  float seconds = 5.f;
  float spacing = 0.3f;

  void ShowNext();
  void Clear();

  int Shown() const { return next; }

 private:
  friend void RegisterAdditionsComponents(bs::Registry& registry);
  int next = 0;
  std::string problem;  // why the last hint could not be shown
  std::vector<bs::Object*> drawn;
};
