/*
 * Fills the rows of a menu page from the stored shared levels and starts the one whose row is
 * played. OnEnable and Play each read the store and reverse it the same way, so a row means the
 * same entry in both while the stored order stands. Play turns the link back into a level, writes
 * it as a scene file and loads that file under build index 999.
 */
#include "links/shared_levels_list.h"

#include <filesystem>

#include "links/level_scene.h"
#include "links/shared_levels.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/storage/additions_store.h"
#include "platform/storage/file_write.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace {

std::vector<links::SharedLevel> NewestFirst(const bs::AdditionsStore* store) {
  if (!store) return {};
  std::vector<links::SharedLevel> all = links::SharedLevels(*store);
  return {all.rbegin(), all.rend()};
}

}  // namespace

void SharedLevelsList::OnEnable() {
  const std::vector<links::SharedLevel> levels = NewestFirst(services().additions);
  shown = 0;
  // Numbers count from the oldest: with three levels, row 0 reads "Shared level 3" and row 2
  // "Shared level 1". Rows past the end are blanked.
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool has = i < levels.size();
    if (rows[i])
      rows[i]->text = has ? "Shared level " + std::to_string(levels.size() - i) + "   " +
                                std::to_string(levels[i].medals) + (levels[i].medals == 1 ? " medal" : " medals")
                          : "";
    if (i < playButtons.size() && playButtons[i]) playButtons[i]->object().SetActive(has);
    shown += has ? 1 : 0;
  }
  if (empty) empty->SetActive(levels.empty());
}

void SharedLevelsList::Play(int row) {
  const std::vector<links::SharedLevel> levels = NewestFirst(services().additions);
  // Without a store the list is empty, so this return also guards the dereference of additions
  // below.
  if (row < 0 || row >= static_cast<int>(levels.size())) return;
  links::LevelLink link;
  std::string why;
  // The store is the player's own file, but a damaged one must not become a broken level.
  if (!links::DecodeLevelLink(levels[row].link, &link, &why)) return;
  const std::string path = links::PrivateTempDir() + "/shared.json";
  if (!bs::WriteWholeFile(path, links::LevelSceneText(link.level, "A shared level."), &why)) return;
  // Done only after the file is written, so a failed write leaves the order and the current mark
  // alone.
  links::RememberSharedLevel(*services().additions, levels[row].id, levels[row].link);
  bs::SceneList list = world().sceneList();
  // An earlier play may have left its own entry under 999; it goes first, so the index names one
  // file.
  std::erase_if(list.entries, [](const bs::SceneEntry& e) { return e.buildIndex == 999; });
  list.entries.push_back({999, "shared", path});
  world().SetSceneList(std::move(list));
  world().LoadScene(999);
}

void RegisterSharedLevelsList(bs::Registry& reg) {
  auto b = reg.Add<SharedLevelsList>("SharedLevelsList");
  b.Field("rows", &SharedLevelsList::rows)
      .Field("playButtons", &SharedLevelsList::playButtons)
      .Field("empty", &SharedLevelsList::empty)
      .Private("shown", &SharedLevelsList::shown);
  // The names count from 1 and the rows from 0: Play1 calls Play(0), Play6 calls Play(5).
  for (int i = 0; i < 6; ++i)
    b.Op("Play" + std::to_string(i + 1), std::function<void(SharedLevelsList&)>(
                                               [i](SharedLevelsList& l) { l.Play(i); }));
}
