#include "platform/storage/user_data_dir.h"

#include <cstdlib>

namespace bs {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

std::string UserDataDir(const std::string& flagValue) {
  if (!flagValue.empty()) return flagValue;
  if (std::string dir = Env("BANKSHOT_DATA_DIR"); !dir.empty()) return dir;
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
  if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg[0] == '/') {
    return xdg + "/bankshot";
  }
  std::string home = Env("HOME");
  // Without a home there is no per-user place; the working folder is the least surprise.
  if (home.empty()) home = ".";
  return home + "/.local/share/bankshot";
}

std::string PrefsFilePath(const std::string& dir) {
  if (!dir.empty() && dir.back() == '/') return dir + "prefs.json";
  return dir + "/prefs.json";
}

}  // namespace bs
