#pragma once
#include <memory>
#include <string>

#include "platform/core/component.h"

namespace bs {
class AdvertSdk;
class InterstitialAd;
class MainLoopQueue;
class Registry;
struct AdError;
}  // namespace bs

// Keeps one interstitial advert loaded on the persistent host and shows it when a level is
// lost. The SDK answers on its own thread; every answer is handed to the main loop and
// handled in the frame hook, so the fields below are only ever touched from the main loop.
class AdManager : public bs::Component {
 public:
  AdManager();
  AdManager(const AdManager& o);
  ~AdManager() override;

  bool showingAd = false;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void LoadInterstitialAd();
  void ShowAd();

 private:
  friend void RegisterAdsComponents(bs::Registry& registry);
  void OnAdLoaded(std::shared_ptr<bs::InterstitialAd> ad, const bs::AdError* error);
  void OnAdClosed();
  void OnAdFailedToOpen(const bs::AdError& error);
  void DestroyHeldAd();

  std::string _adUnitId;
  std::shared_ptr<bs::InterstitialAd> interstitialAd;
  bs::AdvertSdk* sdk = nullptr;
  std::shared_ptr<bs::MainLoopQueue> inbox;
};
