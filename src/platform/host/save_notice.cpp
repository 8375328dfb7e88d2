/*
 * Compares the store's problem with failing_ each frame, so only the change from working to
 * failing opens a notice.
 */
#include "platform/host/save_notice.h"

namespace bs {

void SaveNotice::Update(const PrefStore& prefs, double dt) {
  problem_ = prefs.Problem();
  if (problem_.empty()) {
    failing_ = false;
    visible_ = false;
    return;
  }
  if (!failing_) {
    failing_ = true;
    ++episodes_;
    text_ = "Progress could not be saved: " + problem_.reason;
    visible_ = true;
    // The opening frame's dt is not counted towards kShowSeconds.
    shownFor_ = 0;
    return;
  }
  if (!visible_) return;
  shownFor_ += dt;
  if (shownFor_ >= kShowSeconds) visible_ = false;
}

}  // namespace bs
