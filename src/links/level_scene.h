// Between a link's level and a level scene file on the common frame, laid out as the
// designed levels are (walls, enemies with their waypoints, boxes, the chapter's look).
#pragma once
#include <string>
#include <vector>

#include "links/level_link.h"

namespace links {

// The scene file's text; `comment` goes in its "comment". A level tried from the editor goes
// back to it once won or lost.
std::string LevelSceneText(const Level& level, const std::string& comment, bool backToEditor = false);

// The level a scene file describes, read from the scene as the game loads it. False with
// the reason when it holds what a link cannot (a turning bar, a walk, a wall that vanishes);
// values off the link's 1/10000 grid are rounded and named in `notes`.
bool LevelFromScene(const std::string& contentDir, const std::string& sceneFile, Level* out,
                    std::vector<std::string>* notes, std::string* error);

// A sim input script of pointer events ({"events": [...]}), as solutions are written.
std::string EventsScriptText(const std::vector<bs::InputEvent>& events, const std::string& comment);

// A folder of this process's own for the scene files it writes (tries, shared levels, proofs),
// made once: two games on one machine must not write over each other's. Empty if none.
const std::string& PrivateTempDir();

// The floor and wall sprites of a chapter's look (0: the frame's own).
const char* FloorSprite(int chapter);
const char* WallSprite(int chapter);

}  // namespace links
