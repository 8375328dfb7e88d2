#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/input/pointer.h"
#include "platform/sdk/advert_sdk.h"
#include "platform/sdk/consent_sdk.h"
#include "platform/sdk/overlay.h"
#include "platform/sdk/sdk_worker.h"

namespace bs {

class World;

struct SdkOptions {
  // The house creatives: a file (content/ads/creatives.json), or, when empty, the list below.
  std::string creativesFile;
  std::vector<AdCreative> creatives;
  // Where the consent decision is kept; empty keeps it in memory (hosts on a memory store).
  std::string consentFile;
  // Read the decision but never write it: the data folder is another copy's.
  bool consentReadOnly = false;
  bool threaded = true;
  // Each Update waits until the callbacks it sent have run, so a headless run with a fixed
  // frame time answers every load in the same frame each time. Window hosts need not wait.
  bool waitForCallbacks = true;
};

// The two SDKs of a world, their worker thread and the one screen they share.
class SdkHub {
 public:
  SdkHub(const World& world, const SdkOptions& options);
  ~SdkHub();
  SdkHub(const SdkHub&) = delete;
  SdkHub& operator=(const SdkHub&) = delete;

  AdvertSdk& adverts() { return *adverts_; }
  ConsentSdk& consent() { return *consent_; }
  SdkWorker& worker() { return *worker_; }
  // A problem met reading the creatives ("" when none); the network then has nothing to serve.
  const std::string& creativesError() const { return creativesError_; }

  // Once a frame with the game time; the world does this itself once the hub is attached.
  void Update(double now);
  // Hosts call this on the game's copy of the pointer source's reading (never on the
  // source's own record). While an overlay is up it takes the pointer (taps on its
  // buttons) and blanks the copy, so the game sees no input: true then. A press the
  // overlay took stays the overlay's until its release, even when the overlay closes
  // first, so neither the release nor a shot reaches the scene underneath.
  bool FilterPointer(PointerState& view);
  // "consent form" or "advert" while one covers the screen, "" otherwise.
  std::string ShownOverlay() const;
  // Taps on an overlay's buttons so far, each of which closed it: the game clicks for them.
  int ButtonTaps() const { return buttonTaps_; }
  // Scripted taps for `bankshot sim`: target "advert" with "close" or "tap" (the creative),
  // target "consent" with "consent", "decline" or "dismiss". False with the reason.
  bool ApplyScriptAction(const std::string& target, const std::string& action,
                         std::string* problem);
  // The overlays and the consent state, for dumps.
  nlohmann::json Describe() const;

 private:
  std::unique_ptr<SdkWorker> worker_;
  ScreenSlot screen_;
  std::unique_ptr<AdvertSdk> adverts_;
  std::unique_ptr<ConsentSdk> consent_;
  std::string creativesError_;
  bool waitForCallbacks_;
  int buttonTaps_ = 0;           // on the main loop only, as FilterPointer is
  bool overlayGesture_ = false;  // the button went down while an overlay was up
};

// Gives the world a hub of SDKs, owned by the world and updated at the end of every frame
// (after a requested scene load). A world holds one hub: attaching again returns the first.
// A problem with the creatives is logged and put in *error; the hub still works.
SdkHub& AttachSdks(World& world, const SdkOptions& options, std::string* error = nullptr);
// Null when no hub was attached: the game's advert and consent components then log that.
SdkHub* FindSdks(const World& world);

std::string CreativesPath(const std::string& contentDir);
std::string ConsentFilePath(const std::string& dataDir);

}  // namespace bs
