#include "platform/host/save_notice.h"

namespace bs {

void SaveNotice::Push(Item item) {
  ++shown_;
  queue_.push_back(std::move(item));
  if (queue_.size() == 1) Front();
}

void SaveNotice::Front() {
  text_ = queue_.front().text;
  shownFor_ = 0;
  fresh_ = true;
}

void SaveNotice::Loaded(const SaveProblem& problem) {
  if (!problem.empty()) Push({"Progress could not be loaded: " + problem.reason, false});
}

void SaveNotice::Update(const SaveProblem& saving, double dt) {
  problem_ = saving;
  if (saving.empty()) {
    failing_ = false;
    // A save that lands takes its warning down; a word about loading stays its time.
    const bool frontWent = !queue_.empty() && queue_.front().saving;
    for (auto it = queue_.begin(); it != queue_.end();) it = it->saving ? queue_.erase(it) : it + 1;
    if (frontWent && !queue_.empty()) Front();
  } else if (!failing_) {
    failing_ = true;
    ++episodes_;
    // A store that could not be read is told as such, not as a failed write.
    Push({(saving.unread ? "Progress could not be loaded: " : "Progress could not be saved: ") +
              saving.reason,
          true});
  }
  if (queue_.empty()) return;
  if (fresh_) {
    fresh_ = false;
    return;
  }
  shownFor_ += dt;
  if (shownFor_ < kShowSeconds) return;
  queue_.pop_front();
  if (!queue_.empty()) Front();
}

}  // namespace bs
