// The shared levels a player has opened, each with medals of its own, kept in the additions
// store (never in the preference keys of levels 1-80): "shared.<id>.link" holds its link,
// "shared.<id>.medals" its best medal count. The same level from two links is one entry.
#pragma once
#include <string>
#include <vector>

#include "links/level_link.h"

namespace bs {
class AdditionsStore;
class HeadlessHost;
}  // namespace bs

namespace links {

struct SharedLevel {
  std::string id, link;
  int medals = 0;
};

constexpr int kMaxSharedLevels = 100;

// Sixteen hex digits of the level's own binary form (its proof left out).
std::string SharedLevelId(const Level& level);
// The scene name a shared level plays under (its file's stem).
constexpr const char* kSharedSceneName = "shared";

// Kept, newest last, and made the one now playing; past kMaxSharedLevels the oldest is let go.
void RememberSharedLevel(bs::AdditionsStore& store, const std::string& id, const std::string& link);
// Raises the level's medals, never lowers them.
void KeepSharedMedals(bs::AdditionsStore& store, const std::string& id, int medals);
std::vector<SharedLevel> SharedLevels(const bs::AdditionsStore& store);
// While a shared level plays, the medal record it writes (held apart from the preferences)
// goes at once to the entry of the one now playing.
void WatchSharedLevels(bs::HeadlessHost& host);

}  // namespace links
