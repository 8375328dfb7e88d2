#pragma once

#include <deque>
#include <string>

#include "platform/storage/pref_store.h"

namespace bs {

// The player's one warning that progress is being lost: "Progress could not be saved: ...",
// shown for a few seconds when saving starts to fail and not again until a save has
// succeeded and then failed anew; and "Progress could not be loaded: ..." for a saved game
// (or a file of it) that could not be read back. Every host (headless, window, browser)
// keeps one, so the same frames show the same notice everywhere and a dump can tell.
class SaveNotice {
 public:
  static constexpr double kShowSeconds = 6.0;

  // After each frame of `dt` seconds, with why saving fails just now (empty while it works).
  void Update(const SaveProblem& saving, double dt);
  // Something of the saved game could not be read back; shown once, in turn.
  void Loaded(const SaveProblem& problem);

  bool Visible() const { return !queue_.empty(); }
  // The words on screen while visible; the last ones shown otherwise.
  const std::string& Text() const { return text_; }
  // How many times saving has started to fail (each one showed the notice).
  int Episodes() const { return episodes_; }
  // Every notice given, loading ones included.
  int Shown() const { return shown_; }
  // The saving problem as last seen; empty while saving works.
  const SaveProblem& Problem() const { return problem_; }

 private:
  struct Item {
    std::string text;
    bool saving;
  };
  void Push(Item item);
  void Front();

  SaveProblem problem_;
  std::deque<Item> queue_;  // the front one is on screen
  std::string text_;
  bool failing_ = false;
  bool fresh_ = false;  // the front came up since the last frame
  double shownFor_ = 0;
  int episodes_ = 0;
  int shown_ = 0;
};

}  // namespace bs
