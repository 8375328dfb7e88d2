/*
 * Runs the consent exchange as a chain of requests, each answered through the inbox and continued
 * from OnFrame. An info update leads to loading a form if one is available, a loaded form is shown
 * while consent is Required, and its dismissal loads the next. The chain ends at the first error,
 * or when the status is no longer Required.
 */
#include "ads/gdpr_script.h"

#include "ads/ads_settings.h"
#include "platform/core/world.h"
#include "platform/sdk/consent_sdk.h"
#include "platform/sdk/main_loop_queue.h"
#include "platform/sdk/sdk_hub.h"
#include "platform/services/log.h"

namespace {

// The SDK's error is copied: the one it passed dies with its call.
std::shared_ptr<bs::FormError> Copy(const bs::FormError* e) {
  // Null stays null, which the handlers read as success.
  return e ? std::make_shared<bs::FormError>(*e) : nullptr;
}

}  // namespace

GDPRScript::GDPRScript() : inbox(std::make_shared<bs::MainLoopQueue>()) {}

// The copy starts with no form and no SDK pointer, and with its own queue, so answers to the
// original's requests do not reach it.
GDPRScript::GDPRScript(const GDPRScript& o)
    : bs::Component(o), inbox(std::make_shared<bs::MainLoopQueue>()) {}

GDPRScript::~GDPRScript() = default;

void GDPRScript::OnFirstFrame() {
  bs::SdkHub* hub = services().sdks;
  sdk = hub ? &hub->consent() : nullptr;
  if (!sdk) {
    services().log->Error("consent: no consent SDK in this game");
    return;
  }
  bs::ConsentDebugSettings debug;
  debug.debugGeography = bs::DebugGeography::EEA;
  debug.testDeviceHashedIds = {ReadAdSetting(services(), kSettingConsentTestDeviceId)};
  bs::ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.consentDebugSettings = debug;
  std::shared_ptr<bs::MainLoopQueue> box = inbox;
  sdk->RequestConsentInfoUpdate(request, [box, this](const bs::FormError* error) {
    // Copy runs here, inside the SDK's call, while error is still valid; the task then owns the
    // result until its handler returns.
    box->Post([this, err = Copy(error)] { OnConsentInfoUpdated(err.get()); });
  });
}

void GDPRScript::OnFrame() { inbox->Drain(); }

void GDPRScript::OnConsentInfoUpdated(const bs::FormError* error) {
  if (error) {
    services().log->Error(error->ToString());
    return;
  }
  if (sdk->IsConsentFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
  if (!sdk) return;
  std::shared_ptr<bs::MainLoopQueue> box = inbox;
  sdk->LoadForm([box, this](std::shared_ptr<bs::ConsentForm> form, const bs::FormError* error) {
    box->Post([this, form, err = Copy(error)] { OnLoadConsentForm(form, err.get()); });
  });
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<bs::ConsentForm> form,
                                   const bs::FormError* error) {
  if (error) {
    services().log->Error(error->ToString());
    return;
  }
  // Stored before the status is looked at, so the form is held even when it is not shown.
  _consentForm = form;
  if (sdk->GetConsentStatus() != bs::ConsentStatus::Required) return;
  std::shared_ptr<bs::MainLoopQueue> box = inbox;
  sdk->ShowForm(_consentForm, [box, this](const bs::FormError* err) {
    box->Post([this, e = Copy(err)] { OnShowForm(e.get()); });
  });
}

void GDPRScript::OnShowForm(const bs::FormError* error) {
  if (error) {
    services().log->Error(error->ToString());
    return;
  }
  // Loading again brings control back to the status check in OnLoadConsentForm: still Required
  // shows the new form, anything else stops there.
  LoadConsentForm();
}
