/*
 * Takes one interstitial at a time through loading, showing and replacement. OnCreate reads the
 * unit id that the first load in OnFirstFrame needs. SDK callbacks post to the inbox, and OnFrame
 * drains it, which is when OnAdLoaded keeps the ad or OnAdClosed and OnAdFailedToOpen destroy it
 * and ask for the next.
 */
#include "ads/ad_manager.h"

#include "ads/ads_settings.h"
#include "platform/core/world.h"
#include "platform/sdk/advert_sdk.h"
#include "platform/sdk/main_loop_queue.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/services/log.h"
#include "platform/services/settings.h"

// The queue is shared because SDK callbacks hold it too: one that arrives after this component is
// gone still has a queue to post to, and its task stays there undrained.
AdManager::AdManager() : inbox(std::make_shared<bs::MainLoopQueue>()) {}

// A copy gets its own inbox: answers meant for the original must not reach it.
AdManager::AdManager(const AdManager& o)
    : bs::Component(o),
      showingAd(o.showingAd),
      _adUnitId(o._adUnitId),
      inbox(std::make_shared<bs::MainLoopQueue>()) {}

AdManager::~AdManager() = default;

void AdManager::OnCreate() { _adUnitId = ReadAdSetting(services(), kSettingAdUnitId); }

void AdManager::OnFirstFrame() {
  bs::SdkHub* hub = services().sdks;
  sdk = hub ? &hub->adverts() : nullptr;
  // The callback is empty: the first load is requested right after this call and does not wait for
  // an answer.
  if (sdk) sdk->Initialize([] {});
  LoadInterstitialAd();
}

void AdManager::OnFrame() { inbox->Drain(); }

void AdManager::DestroyHeldAd() {
  if (!interstitialAd) return;
  if (sdk) sdk->Destroy(interstitialAd);
  interstitialAd.reset();
}

void AdManager::LoadInterstitialAd() {
  DestroyHeldAd();
  services().log->Info("Loading the interstitial ad.");
  if (!sdk) {
    bs::AdError missing{bs::AdError::Code::Internal, "no advert SDK in this game"};
    // Called directly, not through the inbox, so the error on this stack frame is still alive
    // while it is read.
    OnAdLoaded(nullptr, &missing);
    return;
  }
  bs::AdRequest request = bs::AdvertSdk::CreateRequest();
  request.AddKeyword(ReadAdSetting(services(), kSettingAdKeyword));
  std::shared_ptr<bs::MainLoopQueue> box = inbox;
  sdk->LoadInterstitial(
      _adUnitId, request,
      [box, this](std::shared_ptr<bs::InterstitialAd> ad, const bs::AdError* error) {
        // The posted task runs at a later drain, after this callback has returned, so it carries
        // its own copy of the error. A null err means the SDK reported none.
        std::shared_ptr<bs::AdError> err;
        if (error) err = std::make_shared<bs::AdError>(*error);
        // Runs only when this component drains its own inbox.
        box->Post([this, ad, err] { OnAdLoaded(ad, err.get()); });
      });
}

void AdManager::OnAdLoaded(std::shared_ptr<bs::InterstitialAd> ad, const bs::AdError* error) {
  if (!ad || error) {
    services().log->Error("interstitial ad failed to load an ad with error : " +
                          (error ? error->ToString() : std::string()));
    // interstitialAd stays null after a failure, so ShowAd answers "not ready" until another load
    // succeeds.
    return;
  }
  // sdk needs no check here: without one, LoadInterstitialAd passes a null ad, which has already
  // returned above.
  const bs::ResponseInfo* info = sdk->GetResponseInfo(ad);
  services().log->Info("Interstitial ad loaded with response : " +
                       (info ? info->ToString() : std::string()));
  interstitialAd = ad;
}

void AdManager::ShowAd() {
  if (!interstitialAd || !sdk || !sdk->CanShowAd(interstitialAd)) {
    services().log->Error("Interstitial ad is not ready yet.");
    return;
  }
  services().log->Info("Showing interstitial ad.");
  showingAd = true;
  sdk->Show(interstitialAd);

  std::shared_ptr<bs::MainLoopQueue> box = inbox;
  // The three handlers that just log capture this pointer instead of the component, as they touch
  // none of its fields.
  bs::Log* log = services().log;
  bs::InterstitialEvents events;
  events.onImpressionRecorded = [box, log] {
    box->Post([log] { log->Info("Interstitial ad recorded an impression."); });
  };
  events.onClicked = [box, log] {
    box->Post([log] { log->Info("Interstitial ad was clicked."); });
  };
  events.onFullScreenContentOpened = [box, log] {
    box->Post([log] { log->Info("Interstitial ad full screen content opened."); });
  };
  events.onFullScreenContentClosed = [box, this] { box->Post([this] { OnAdClosed(); }); };
  events.onFullScreenContentFailed = [box, this](const bs::AdError& error) {
    box->Post([this, error] { OnAdFailedToOpen(error); });
  };
  sdk->AddEventHandlers(interstitialAd, std::move(events));
}

void AdManager::OnAdClosed() {
  services().log->Info("Interstitial ad full screen content closed.");
  showingAd = false;
  DestroyHeldAd();
  LoadInterstitialAd();
}

void AdManager::OnAdFailedToOpen(const bs::AdError& error) {
  services().log->Error("Interstitial ad failed to open full screen content with error : " +
                        error.ToString());
  // Ends the same way as a normal close: the flag is cleared and a new ad replaces the one that
  // did not open.
  showingAd = false;
  DestroyHeldAd();
  LoadInterstitialAd();
}
