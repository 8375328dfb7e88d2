#pragma once

#include <string>

#include "platform/storage/pref_store.h"

namespace bs {

class AdditionsStore;

// The player's one warning that progress is being lost: "Progress could not be saved: ...",
// shown for a few seconds when saving starts to fail and not again until a save has
// succeeded and then failed anew. Every host (headless, window, browser) keeps one, so
// the same frames show the same notice everywhere and a dump can tell.
class SaveNotice {
 public:
  static constexpr double kShowSeconds = 6.0;

  // After each frame of `dt` seconds, with the stores as they now are; the preferences'
  // problem comes first.
  void Update(const PrefStore& prefs, double dt);
  void Update(const PrefStore& prefs, const AdditionsStore& additions, double dt);

  bool Visible() const { return visible_; }
  // The words on screen while visible; the last ones shown otherwise.
  const std::string& Text() const { return text_; }
  // How many times saving has started to fail (each one showed the notice).
  int Episodes() const { return episodes_; }
  // The store's problem as last seen; empty while saving works.
  const SaveProblem& Problem() const { return problem_; }

 private:
  void Update(SaveProblem problem, double dt);

  SaveProblem problem_;
  std::string text_;
  bool failing_ = false;
  bool visible_ = false;
  double shownFor_ = 0;
  int episodes_ = 0;
};

}  // namespace bs
