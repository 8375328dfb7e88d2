#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/input/pointer_source.h"
#include "platform/math/vec.h"

namespace bs {

// One line of an input script (docs/sim.md): pointer events, UI actions that act on a
// widget by its path without aiming at it, and the player's Back key.
struct InputEvent {
  enum class Kind { Down, Move, Up, Click, Slider, Advert, Consent, Back };
  double t = 0;
  Kind kind = Kind::Move;
  bool hasPosition = false;
  bool worldPosition = false;  // converted with the camera when played
  Vec2 position{};
  std::string path;   // Click, Slider
  float value = 0.f;  // Slider
  std::string action;  // Advert, Consent: a tap on the overlay ("close", "consent", ...)
};

// Parses {"events": [...]}; a "tap" becomes a down and an up at the same time. Events are
// kept in time order, ties in file order. Errors name `shownAs` and the event's index.
bool ParseInputScript(const std::string& text, const std::string& shownAs,
                      std::vector<InputEvent>* out, std::string* error);
bool LoadInputScript(const std::string& path, std::vector<InputEvent>* out, std::string* error);

// Plays the pointer events of a script. A down and an up due in the same frame give a frame
// that is both pressed and released, as a quick tap on a real screen does.
class ScriptedPointer : public PointerSource {
 public:
  explicit ScriptedPointer(std::vector<InputEvent> events);

  // World points to screen pixels, with the camera in use when the event plays.
  std::function<Vec2(Vec2)> worldToScreen;

  PointerState Poll(double time) override;
  // The screen the script's pixels are on; 1920 x 1080 unless a host says otherwise.
  void SetScreen(int w, int h) { record_.SetScreen(w, h); }
  // Clicks and slider moves now due, each handed out once.
  std::vector<InputEvent> TakeDueActions(double time);
  bool Finished() const { return next_ >= events_.size() && nextAction_ >= actions_.size(); }

 private:
  std::vector<InputEvent> events_;   // pointer events
  std::vector<InputEvent> actions_;  // clicks and sliders
  size_t next_ = 0, nextAction_ = 0;
  PointerRecord record_;
};

}  // namespace bs
