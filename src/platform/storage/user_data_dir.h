#pragma once

#include <string>

namespace bs {

// Where the player's data lives: the flag value if given, else
// $BANKSHOT_DATA_DIR, else $XDG_DATA_HOME/bankshot, else
// $HOME/.local/share/bankshot. Empty variables count as unset.
std::string UserDataDir(const std::string& flagValue);

// The preference file inside a data folder.
std::string PrefsFilePath(const std::string& dir);

}  // namespace bs
