/*
 * Fills a world from a content folder: the scene list, the sound clips and, when present, the
 * animation controllers. LoadContent runs the readers in that order, stops at the first failure,
 * and installs the scene loader only once all have succeeded. The two list readers build into
 * local containers and hand them over after the last entry has passed, so a bad file leaves its
 * target unchanged. A failure returns false, with a message when the caller gave a string for it.
 */
#include "platform/data/content.h"

#include <cmath>
#include <filesystem>
#include <set>

#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/render/animator.h"
#include "platform/services/json_text.h"

namespace bs {
namespace {

using Json = nlohmann::json;

// Shared parses: the level tools start thousands of hosts on one content folder.
std::shared_ptr<const Json> ReadJson(const std::string& path, std::string* error) {
  std::string text, why;
  bool missing = false;
  if (!ReadTextFile(path, &text, &missing, &why, kMaxNamedFileBytes)) {
    if (error) *error = path + ": " + (missing ? "file not found" : why);
    return nullptr;
  }
  std::shared_ptr<const Json> doc = ParseJsonTextShared(text, &why);
  if (!doc && error) *error = path + ": broken JSON: " + why;
  return doc;
}

// Accepts a null `error`, and returns false so that a check can report and leave in one statement.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool LoadSceneList(const std::string& contentDir, SceneList* out, std::string* error) {
  const std::string path = contentDir + "/scenes.json";
  const std::shared_ptr<const Json> read = ReadJson(path, error);
  if (!read) return false;
  const Json& doc = *read;
  if (!doc.is_array()) return Fail(error, path + ": expected an array of scenes");
  SceneList list;
  std::set<int> indices;
  std::set<std::string> names;
  for (size_t i = 0; i < doc.size(); ++i) {
    const Json& e = doc[i];
    const std::string at = path + ": scene [" + std::to_string(i) + "]: ";
    if (!e.is_object()) return Fail(error, at + "expected {\"index\", \"name\", \"file\"}");
    auto index = e.find("index"), name = e.find("name"), file = e.find("file");
    // The value is read only once it is known to be an integer. An unsigned number past int64
    // turns negative in get<int64_t>, as 18446744073709551615 gives -1, and fails the lower bound;
    // the upper bound keeps the later get<int> in range.
    if (index == e.end() || !index->is_number_integer() || index->get<int64_t>() < 0 ||
        index->get<int64_t>() > 1000000)
      return Fail(error, at + "\"index\": expected a build index, a whole number from 0");
    if (name == e.end() || !name->is_string() || name->get<std::string>().empty())
      return Fail(error, at + "\"name\": expected a scene name");
    if (file == e.end() || !file->is_string() || file->get<std::string>().empty())
      return Fail(error, at + "\"file\": expected a file name");
    // Any other key fails the load instead of being ignored; "comment" is the one extra key let
    // through.
    for (auto& [key, value] : e.items())
      if (key != "index" && key != "name" && key != "file" && key != "comment")
        return Fail(error, at + "unknown key \"" + key + "\"");
    SceneEntry entry{index->get<int>(), name->get<std::string>(), file->get<std::string>()};
    // insert().second is false when the value was already in the set. Indices may have gaps and
    // come in any order, since entries keep the order of the file.
    if (!indices.insert(entry.buildIndex).second)
      return Fail(error, at + "build index " + std::to_string(entry.buildIndex) + " listed twice");
    if (!names.insert(entry.name).second)
      return Fail(error, at + "name \"" + entry.name + "\" listed twice");
    list.entries.push_back(std::move(entry));
  }
  *out = std::move(list);
  return true;
}

bool LoadClipList(const std::string& contentDir, Assets* assets, std::string* error) {
  const std::string path = contentDir + "/clips.json";
  const std::shared_ptr<const Json> read = ReadJson(path, error);
  if (!read) return false;
  const Json& doc = *read;
  if (!doc.is_array()) return Fail(error, path + ": expected an array of clips");
  std::map<std::string, AudioClip> clips;
  for (size_t i = 0; i < doc.size(); ++i) {
    const Json& e = doc[i];
    const std::string at = path + ": clip [" + std::to_string(i) + "]: ";
    if (!e.is_object()) return Fail(error, at + "expected {\"name\", \"length\"}");
    auto name = e.find("name"), length = e.find("length");
    if (name == e.end() || !name->is_string() || name->get<std::string>().empty())
      return Fail(error, at + "\"name\": expected a clip name");
    if (length == e.end() || !length->is_number() || !(length->get<double>() > 0) ||
        length->get<double>() > 3600)
      return Fail(error, at + "\"length\": expected seconds, more than 0");
    for (auto& [key, value] : e.items())
      if (key != "name" && key != "length" && key != "comment")
        return Fail(error, at + "unknown key \"" + key + "\"");
    AudioClip clip{name->get<std::string>(), length->get<float>()};
    if (clips.count(clip.name)) return Fail(error, at + "clip \"" + clip.name + "\" listed twice");
    clips[clip.name] = clip;
  }
  // Replaces the whole map, so clips of an earlier load are dropped and pointers to them no longer
  // hold.
  assets->clips = std::move(clips);
  return true;
}

bool LoadContent(World& world, const std::string& contentDir, std::string* error) {
  SceneList list;
  if (!LoadSceneList(contentDir, &list, error)) return false;
  // Clips go straight into the world's assets, so they stay replaced even if the animations fail
  // below.
  if (!LoadClipList(contentDir, &world.assets(), error)) return false;
  const std::string animations = contentDir + "/animations";
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing, so a folder that
  // is missing or can't be examined is skipped without an error.
  if (std::filesystem::is_directory(animations, ec) &&
      !LoadAnimatorControllers(animations, world.registry(), world.assets(), error))
    return false;
  world.SetSceneList(std::move(list));
  InstallSceneLoader(world, contentDir);
  return true;
}

}  // namespace bs
