/*
 * Ties the advert and consent SDKs to one world, with one worker thread and one screen slot
 * between them. Each frame both SDKs are updated first, and then the callbacks they queued may be
 * flushed. Pointer readings and scripted actions are routed to whichever overlay is up, with the
 * consent form asked before the advert. The world's after-frame hook owns the hub, while its
 * services hold only a plain pointer for lookups.
 */
#include "platform/sdk/sdk_hub.h"


#include "platform/core/world.h"
#include "platform/services/log.h"

namespace bs {
SdkHub::SdkHub(const World& world, const SdkOptions& options)
    : worker_(std::make_unique<SdkWorker>(options.threaded)),
      waitForCallbacks_(options.waitForCallbacks) {
  std::vector<AdCreative> creatives = options.creatives;
  // A file that fails to load leaves the list empty, so the creatives passed in the options are
  // not served in its place.
  if (!options.creativesFile.empty() &&
      !LoadCreatives(options.creativesFile, &creatives, &creativesError_))
    creatives.clear();
  const Services& s = world.services();
  adverts_ =
      std::make_unique<AdvertSdk>(*worker_, screen_, s.settings, s.net, std::move(creatives));
  consent_ = std::make_unique<ConsentSdk>(*worker_, screen_, s.settings, s.net, s.log,
                                          options.consentFile, options.consentReadOnly);
}

SdkHub::~SdkHub() {
  // The worker goes first: no callback may run into SDKs that are gone.
  worker_.reset();
}

void SdkHub::Update(double now) {
  adverts_->Update(now);
  consent_->Update(now);
  // Comes after both updates so that callbacks sent this frame have run on return. An unthreaded
  // worker is flushed whatever the option says, since its tasks run only inside Flush.
  if (waitForCallbacks_ || !worker_->threaded()) worker_->Flush();
}

bool SdkHub::FilterPointer(PointerState& view) {
  // Read before the pointer is handled, because a tap can close the overlay and the count below
  // needs both states.
  const bool wasShown = !ShownOverlay().empty();
  const bool taken = consent_->HandlePointer(view) || adverts_->HandlePointer(view);
  if (wasShown && view.releasedThisFrame && ShownOverlay().empty()) ++buttonTaps_;
  if (taken && (view.held || view.pressedThisFrame)) overlayGesture_ = true;
  // Worked out before the gesture flag is cleared, so the release frame is hidden too. For
  // example, a press is taken, a script closes the overlay while the button is held, and the
  // release arrives with held false: taken is false, but the flag still blanks it.
  const bool hide = taken || overlayGesture_;
  if (!view.held) overlayGesture_ = false;
  if (hide) {
    view.held = false;
    view.pressedThisFrame = false;
    view.releasedThisFrame = false;
  }
  return hide;
}

std::string SdkHub::ShownOverlay() const {
  if (consent_->Overlay().visible) return "consent form";
  if (adverts_->Overlay().visible) return "advert";
  return "";
}

bool SdkHub::ApplyScriptAction(const std::string& target, const std::string& action,
                               std::string* problem) {
  std::string why;
  bool ok = false;
  if (target == "advert" && action == "close") {
    ok = adverts_->TapClose(&why);
  } else if (target == "advert" && action == "tap") {
    ok = adverts_->TapCreative(&why);
  } else if (target == "consent" &&
             (action == "consent" || action == "decline" || action == "dismiss")) {
    const ConsentChoice c = action == "consent"   ? ConsentChoice::Consent
                            : action == "decline" ? ConsentChoice::DoNotConsent
                                                  : ConsentChoice::Dismiss;
    ok = consent_->Choose(c, &why);
  } else {
    why = "unknown action \"" + action + "\" for \"" + target +
          "\" (advert: close, tap; consent: consent, decline, dismiss)";
  }
  if (!ok && problem) *problem = why;
  return ok;
}

// The decision is null until one is made, which keeps a dismissed form distinct from "decline".
// Creative, ad and form numbers appear only while their overlay is visible.
nlohmann::json SdkHub::Describe() const {
  const AdvertOverlay a = adverts_->Overlay();
  const ConsentOverlay c = consent_->Overlay();
  const ConsentDecision d = consent_->Decision();
  nlohmann::json advert = {{"visible", a.visible},
                           {"pendingLoads", adverts_->PendingLoads()},
                           {"initialized", adverts_->initialized()}};
  if (a.visible) {
    advert["creative"] = a.creative.id;
    advert["ad"] = a.adSerial;
    advert["closeAvailable"] = a.closeAvailable;
  }
  nlohmann::json consent = {
      {"visible", c.visible},
      {"status", ConsentStatusName(consent_->GetConsentStatus())},
      {"decision",
       d.made ? nlohmann::json(d.consented ? "consent" : "decline") : nlohmann::json(nullptr)}};
  if (c.visible) consent["form"] = c.formSerial;
  return {{"advert", advert}, {"consent", consent}};
}

SdkHub& AttachSdks(World& world, const SdkOptions& options, std::string* error) {
  // On a repeated call the new options are ignored and *error is left untouched.
  if (SdkHub* existing = FindSdks(world)) return *existing;
  auto hub = std::make_shared<SdkHub>(world, options);
  // Components reach it through the world's services, as they reach the store.
  world.mutableServices().sdks = hub.get();
  if (!hub->creativesError().empty()) {
    if (world.services().log)
      world.services().log->Error("house adverts: " + hub->creativesError());
    if (error) *error = hub->creativesError();
  }
  // The world keeps the hub alive for as long as it runs frames.
  world.afterFrameSystems.push_back([hub](World& w) { hub->Update(w.NowPrecise()); });
  return *hub;
}

SdkHub* FindSdks(const World& world) { return world.services().sdks; }

std::string CreativesPath(const std::string& contentDir) {
  return contentDir + "/ads/creatives.json";
}

std::string ConsentFilePath(const std::string& dataDir) { return dataDir + "/consent.json"; }

}  // namespace bs
