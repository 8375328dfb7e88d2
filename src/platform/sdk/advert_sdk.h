#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/input/pointer.h"
#include "platform/math/vec.h"
#include "platform/sdk/overlay.h"

namespace bs {

class Settings;
class Reachability;
class SdkWorker;

// What went wrong with a load or a show. ToString() is what the game logs.
struct AdError {
  enum class Code { Internal, InvalidRequest, NetworkError, NoFill, NotReady, ScreenBusy };
  Code code = Code::Internal;
  std::string message;
  std::string ToString() const;
};

// An advert request: its keywords go with the load.
struct AdRequest {
  std::set<std::string> keywords;
  void AddKeyword(const std::string& keyword);
};

// One house promotion, drawn by the game itself: no image, only a sprite of the game's atlas.
struct AdCreative {
  std::string id;
  std::string title;
  std::string text;
  std::string sprite;      // a sprite name of the game's atlas; "" for none
  std::string actionText;  // the call to action on the creative's button
  Color background{0.1f, 0.12f, 0.18f, 1.f};
  Color titleColor{1.f, 1.f, 1.f, 1.f};
  Color textColor{0.85f, 0.87f, 0.9f, 1.f};
  Color accent{0.95f, 0.7f, 0.2f, 1.f};
};

// Reads content/ads/creatives.json: {"creatives": [{"id": ..., "title": ..., ...}]}.
// Errors name the file, the creative's index and the field.
bool LoadCreatives(const std::string& path, std::vector<AdCreative>* out, std::string* error);
bool ParseCreatives(const std::string& text, const std::string& shownAs,
                    std::vector<AdCreative>* out, std::string* error);

// Where a loaded advert came from.
struct ResponseInfo {
  std::string adUnitId;
  std::string creativeId;
  int requestNumber = 0;
  std::vector<std::string> keywords;
  std::string ToString() const;
};

// Handlers of one shown advert's events, all called on the SDK's thread.
struct InterstitialEvents {
  std::function<void()> onImpressionRecorded;
  std::function<void()> onClicked;
  std::function<void()> onFullScreenContentOpened;
  std::function<void()> onFullScreenContentClosed;
  std::function<void(const AdError&)> onFullScreenContentFailed;
};

// A loaded interstitial. The handle is the SDK's; every operation on it goes through the SDK.
class InterstitialAd {
 public:
  int serial() const { return serial_; }

 private:
  friend class AdvertSdk;
  enum class State { Loaded, Showing, Done, Destroyed };
  int serial_ = 0;
  State state = State::Loaded;
  AdCreative creative;
  ResponseInfo info;
  std::vector<InterstitialEvents> handlers;
};

using InterstitialHandle = std::shared_ptr<InterstitialAd>;
using LoadCallback = std::function<void(InterstitialHandle, const AdError*)>;

// What the window host draws above everything while an advert is shown.
struct AdvertOverlay {
  bool visible = false;
  AdCreative creative;
  int adSerial = 0;
  bool closeAvailable = false;
  float closeIn = 0.f;  // seconds until the close button appears
  OverlayRect creativeRect{0.f, 0.f, 1.f, 1.f};
  OverlayRect closeRect{0.885f, 0.83f, 0.09f, 0.15f};
  // The creative's own button: once the advert may be closed it closes it, as the X does.
  OverlayRect actionRect{0.35f, 0.06f, 0.3f, 0.15f};
  // Text sizes in 1080ths of the screen's height.
  float titleSize = 86.f, textSize = 44.f, labelSize = 52.f;
};

// How the house network behaves; read from the settings on the main loop, once a frame.
struct AdvertBehaviour {
  double latency = 0.3;     // seconds from a load request to its answer
  double closeDelay = 1.5;  // seconds before a shown advert can be closed
  bool noFill = false;      // every load comes back with no advert
  bool failToOpen = false;  // every show fails to open
};
AdvertBehaviour ReadAdvertBehaviour(const Settings* settings);

// A house-advert network serving full-screen interstitials from local creatives. Loads are
// answered after a latency, measured in the game time that Update is given; every callback
// and event runs on the SDK's worker thread. All calls may come from any thread.
class AdvertSdk {
 public:
  AdvertSdk(SdkWorker& worker, ScreenSlot& screen, const Settings* settings,
            const Reachability* net, std::vector<AdCreative> creatives);
  AdvertSdk(const AdvertSdk&) = delete;
  AdvertSdk& operator=(const AdvertSdk&) = delete;

  void Initialize(std::function<void()> onComplete);
  bool initialized() const;
  static AdRequest CreateRequest() { return {}; }
  void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                        LoadCallback callback);
  bool CanShowAd(const InterstitialHandle& ad) const;
  // The outcome comes through the advert's events: opened and impression, or failed.
  void Show(const InterstitialHandle& ad);
  // Handlers added before the next Update hear every event of the show.
  void AddEventHandlers(const InterstitialHandle& ad, InterstitialEvents handlers);
  void Destroy(const InterstitialHandle& ad);
  // Null for a handle without an answer; the pointer lives as long as the handle.
  const ResponseInfo* GetResponseInfo(const InterstitialHandle& ad) const;

  // Main loop, once a frame, with the game time: answers due loads, sends events.
  void Update(double now);
  // The pointer while an advert is shown: true when the overlay took it (then the game must
  // not see it). A tap on the close button closes the advert, one on the creative clicks it.
  bool HandlePointer(const PointerState& pointer);
  // The same taps without a pointer, for scripted runs. False, with the reason, when there
  // is nothing to tap.
  bool TapClose(std::string* problem);
  bool TapCreative(std::string* problem);
  AdvertOverlay Overlay() const;
  size_t PendingLoads() const;

 private:
  struct PendingLoad {
    double due;
    int number;
    std::string adUnitId;
    AdRequest request;
    LoadCallback callback;
  };
  enum class EventKind { Opened, Impression, Clicked, Closed, Failed };
  struct PendingEvent {
    InterstitialHandle ad;
    EventKind kind;
    AdError error;
  };

  void AnswerLoad(PendingLoad& load, const AdvertBehaviour& behaviour);
  void FailShow(const InterstitialHandle& ad, AdError::Code code, const std::string& why);
  bool CloseShownLocked(std::string* problem);
  bool ClickShownLocked(std::string* problem);
  void HideLocked();
  void ComputeOverlayLocked();

  SdkWorker& worker_;
  ScreenSlot& screen_;
  const Settings* settings_;
  const Reachability* net_;
  std::vector<AdCreative> creatives_;

  mutable std::mutex mutex_;
  double now_ = 0;
  AdvertBehaviour behaviour_;  // as the settings were at the last Update
  AdvertBehaviour readBehaviour_;  // cached by Update, with the settings' generation
  unsigned behaviourGeneration_ = 0;
  bool behaviourRead_ = false;
  bool initialized_ = false;
  std::vector<std::function<void()>> initCallbacks_;
  std::vector<PendingLoad> loads_;
  std::vector<PendingEvent> events_;
  int requests_ = 0;
  int served_ = 0;
  InterstitialHandle shown_;
  double shownAt_ = 0;
  double closeDelay_ = 1.5;
  TapTracker taps_;
  AdvertOverlay overlay_;
};

}  // namespace bs
