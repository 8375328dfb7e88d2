#include "platform/host/save_notice.h"

#include "platform/storage/additions_store.h"

namespace bs {

void SaveNotice::Update(const PrefStore& prefs, double dt) { Update(prefs.Problem(), dt); }

void SaveNotice::Update(const PrefStore& prefs, const AdditionsStore& additions, double dt) {
  SaveProblem p = prefs.Problem();
  Update(p.empty() ? additions.Problem() : std::move(p), dt);
}

void SaveNotice::Update(SaveProblem problem, double dt) {
  problem_ = std::move(problem);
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
    shownFor_ = 0;
    return;
  }
  if (!visible_) return;
  shownFor_ += dt;
  if (shownFor_ >= kShowSeconds) visible_ = false;
}

}  // namespace bs
