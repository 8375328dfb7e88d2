#pragma once
#include <string>

#include "editor/editor.h"

// Proves a level made in the editor as the designed levels are proven: the search of `bankshot
// solve` for the best win, the thresholds set from it, then every rule of `bankshot check`.
Editor::Proof ProveEditedLevel(const std::string& contentDir, const links::Level& level,
                               const std::function<void(long)>& tried, int jobs);
