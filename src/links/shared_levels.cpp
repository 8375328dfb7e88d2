/*
 * Keeps a bounded list of opened levels in the additions store: one string holds the order of the
 * ids, and each id has a link and a medal count under keys of its own. Opening a level moves its
 * id to the end of the order and marks it as current. The hook on held preferences later uses that
 * mark to credit a medal record, so RememberSharedLevel has to run before the level writes one.
 */
#include "links/shared_levels.h"

#include <algorithm>
#include <cstdio>

#include "platform/host/headless_host.h"
#include "platform/storage/additions_store.h"
#include "platform/storage/apart_pref_store.h"

namespace links {
namespace {

const char kPrefix[] = "shared.";
const char kOrder[] = "shared.order";  // the ids, oldest first, comma-separated
const char kCurrent[] = "shared.current";  // the one playing now

// Empty pieces are skipped: "a,,b" gives a and b, and an empty string gives no ids.
std::vector<std::string> Order(const bs::AdditionsStore& store) {
  std::vector<std::string> ids;
  const std::string s = store.GetString(kOrder);
  size_t at = 0;
  while (at < s.size()) {
    size_t comma = s.find(',', at);
    if (comma == std::string::npos) comma = s.size();
    if (comma > at) ids.push_back(s.substr(at, comma - at));
    at = comma + 1;
  }
  return ids;
}

void SetOrder(bs::AdditionsStore& store, const std::vector<std::string>& ids) {
  std::string s;
  for (const std::string& id : ids) s += (s.empty() ? "" : ",") + id;
  store.SetString(kOrder, s);
}

}  // namespace

std::string SharedLevelId(const Level& level) {
  // The level's encoding alone, so the same level with another proof is the same entry.
  const std::string link = EncodeLevelLink({level, {}});
  // Stored entries are keyed by this result, so changing either constant would make a reopened
  // level a second entry.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : link) h = (h ^ c) * 1099511628211ull;
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
  return b;
}

void RememberSharedLevel(bs::AdditionsStore& store, const std::string& id, const std::string& link) {
  std::vector<std::string> ids = Order(store);
  // Taking the id out first moves a reopened level to the newest place without a duplicate, and
  // without pushing another level out.
  ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  ids.push_back(id);
  // With 100 kept, a new id makes 101 and the front one goes along with both its keys. The id just
  // added sits at the back, so it stays.
  while (ids.size() > static_cast<size_t>(kMaxSharedLevels)) {
    store.Erase(kPrefix + ids.front() + ".link");
    store.Erase(kPrefix + ids.front() + ".medals");
    ids.erase(ids.begin());
  }
  SetOrder(store, ids);
  store.SetString(kPrefix + id + ".link", link);
  store.SetString(kCurrent, id);
}

void KeepSharedMedals(bs::AdditionsStore& store, const std::string& id, int medals) {
  const std::string key = kPrefix + id + ".medals";
  medals = std::max(0, std::min(3, medals));
  if (medals > store.GetInt(key, 0)) store.SetInt(key, medals);
}

std::vector<SharedLevel> SharedLevels(const bs::AdditionsStore& store) {
  std::vector<SharedLevel> out;
  for (const std::string& id : Order(store)) {
    SharedLevel l{id, store.GetString(kPrefix + id + ".link"), store.GetInt(kPrefix + id + ".medals", 0)};
    // An id whose link is empty could not be opened again, so it is not listed.
    if (!l.link.empty()) out.push_back(l);
  }
  return out;
}

void WatchSharedLevels(bs::HeadlessHost& host) {
  bs::ApartPrefStore* apart = host.apartPrefs();
  if (!apart) return;
  // The hook holds the host by reference, so the host must outlive it.
  apart->SetHeldHook([&host](const std::string& key, const bs::PrefValue& v) {
    // The level controller's record of a shared level (a level the editor tries plays from a
    // file too, under another name).
    if (key != "level" + std::to_string(bs::kSceneFileBuildIndex) || v.isFloat) return;
    if (host.world().ActiveScene().name != kSharedSceneName) return;
    const std::string id = host.additions().GetString(kCurrent);
    if (!id.empty()) KeepSharedMedals(host.additions(), id, v.i);
  });
}

}  // namespace links
