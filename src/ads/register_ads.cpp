/*
 * Describes the advert, host and consent components to the registry. Members that are SDK objects
 * or a static pointer are exposed through small functions that turn them into JSON values.
 */
#include "ads/register_ads.h"

#include "ads/ad_manager.h"
#include "ads/gdpr_script.h"
#include "ads/persistent_object.h"
#include "platform/core/object.h"
#include "platform/data/registry.h"
#include "platform/sdk/advert_sdk.h"
#include "platform/sdk/consent_sdk.h"

void RegisterAdsComponents(bs::Registry& reg) {
  reg.Add<AdManager>("AdManager")
      .Private("_adUnitId", &AdManager::_adUnitId)
      .Computed("interstitialAd", "int",
                [](const AdManager& m) {
                  // The held advert by its number, for dumps; null when none is held.
                  return m.interstitialAd ? bs::Json(m.interstitialAd->serial())
                                          : bs::Json(nullptr);
                })
      .Field("showingAd", &AdManager::showingAd)
      .Op("LoadInterstitialAd", &AdManager::LoadInterstitialAd)
      .Op("ShowAd", &AdManager::ShowAd);

  // instance is static, so the component passed in is ignored and every PersistentObject reports
  // the same host path, or null when there is no host.
  reg.Add<PersistentObject>("PersistentObject")
      .Computed("instance", "object", [](const PersistentObject&) {
        PersistentObject* host = PersistentObject::instance;
        return host ? bs::Json(host->object().Path()) : bs::Json(nullptr);
      });

  // The form is shown by its serial number, or null until a load has succeeded.
  reg.Add<GDPRScript>("GDPRScript")
      .Computed("_consentForm", "int",
                [](const GDPRScript& g) {
                  return g._consentForm ? bs::Json(g._consentForm->serial()) : bs::Json(nullptr);
                })
      .Op("LoadConsentForm", &GDPRScript::LoadConsentForm);
}
