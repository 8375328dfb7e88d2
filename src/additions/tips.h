#pragma once
#include <string>

#include "additions/stale_refs.h"
#include "platform/core/component.h"

namespace bs {
class Registry;
class Text;
}  // namespace bs
class GameControl;

// First-time tips. The first level shows a hand that holds, drags toward the enemy and lets go,
// until the first shot. Afterwards, the first level a player meets with a new idea in it (a
// bank, the bounce limit, several at once, gunmen who shoot back, ammunition, moving parts,
// walking) shows that idea in one line at the bottom edge until the first touch. Each is shown
// once per saved game: seen is kept in the additions store.
class Tips : public bs::Component {
 public:
  bs::Object* card = nullptr;
  bs::Text* cardText = nullptr;
  bs::Object* hand = nullptr;
  float handCycle = 2.4f;  // seconds of one hold, drag and release
  // Seconds before the tip shows: the level's fade-in first, so nothing is drawn under it.
  float showAfter = 0.6f;

  void OnFirstFrame() override;
  void OnFrame() override;

  // The tip this visit shows ("" for none), for tests and dumps.
  const std::string& Showing() const { return showing; }

 private:
  friend void RegisterAdditionsComponents(bs::Registry& registry);
  std::string Choose() const;
  void MarkSeen();
  void AnimateHand();

  void Show();

  std::string showing;
  bool shown = false;
  float since = 0.f;
  float handTime = 0.f;
  GameControl* gCon = nullptr;
  StaleRefs refs;
};
