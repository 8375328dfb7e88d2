#pragma once
#include <functional>
#include <string>

#include "platform/data/registry.h"
#include "platform/host/art_makers.h"

namespace bs {
class HeadlessHost;
}

namespace bs {

// The game in a browser page: the window's session, driven by the page's animation frames
// instead of a loop of its own, sized to the page, played by touch or mouse, its saved game
// on IndexedDB. `argv` holds the page's query as play arguments; `--data-dir` is the
// page's own. Returns at once once the first scene is up; the page runs the rest.
// `startFile` is a scene file the game wrote itself (a shared level from the page's link),
// played instead of the page's scene; `linkNote` is what became of the link, for the page.
int RunWeb(int argc, char** argv, const std::string& contentDir,
           const std::function<void(Registry&)>& registerTypes, const ArtMakers& art,
           const std::string& startFile = "", const std::string& linkNote = "",
           std::function<void(HeadlessHost&)> prepareHost = {});

}  // namespace bs
