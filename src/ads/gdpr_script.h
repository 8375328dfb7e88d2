#pragma once
#include <memory>

#include "platform/core/component.h"

namespace bs {
class ConsentForm;
class ConsentSdk;
class MainLoopQueue;
class Registry;
struct FormError;
}  // namespace bs

// Asks the consent SDK whether the user must consent to advertising and, while that stays
// so, shows its form again after every dismissal. The SDK's answers come on its own thread
// and are handled in the frame hook, on the main loop.
class GDPRScript : public bs::Component {
 public:
  GDPRScript();
  GDPRScript(const GDPRScript& o);
  ~GDPRScript() override;

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  friend void RegisterAdsComponents(bs::Registry& registry);
  void OnConsentInfoUpdated(const bs::FormError* error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<bs::ConsentForm> form, const bs::FormError* error);
  void OnShowForm(const bs::FormError* error);

  std::shared_ptr<bs::ConsentForm> _consentForm;
  bs::ConsentSdk* sdk = nullptr;
  std::shared_ptr<bs::MainLoopQueue> inbox;
};
