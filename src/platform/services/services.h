#pragma once

namespace bs {

class PrefStore;
class AdditionsStore;
class Log;
class Random;
class Settings;
class Reachability;
class Quit;
class Replays;
class Haptics;
class SdkHub;

// What the engine hands to the game. Plain pointers: the host owns every
// service and outlives every scene.
struct Services {
  PrefStore* prefs = nullptr;
  AdditionsStore* additions = nullptr;  // the game's additions: tips seen, switches, drafts
  Log* log = nullptr;
  Random* random = nullptr;
  Settings* settings = nullptr;
  Reachability* net = nullptr;
  Quit* quit = nullptr;
  Replays* replays = nullptr;  // fresh headless runs of a scene (hints)
  Haptics* haptics = nullptr;
  // The advert and consent services; set when the host attaches them (AttachSdks), which
  // makes the world their owner.
  SdkHub* sdks = nullptr;
};

}  // namespace bs
