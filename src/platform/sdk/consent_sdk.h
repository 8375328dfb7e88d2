#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/input/pointer.h"
#include "platform/sdk/overlay.h"
#include "platform/storage/pref_store.h"

namespace bs {

class Settings;
class Reachability;
class Log;
class SdkWorker;

enum class DebugGeography { Disabled, EEA, NotEEA };
enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
const char* ConsentStatusName(ConsentStatus s);

// Debug settings of a request: they apply only on a device listed as a test device.
struct ConsentDebugSettings {
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings consentDebugSettings;
};

struct FormError {
  enum class Code { Internal, NetworkError, Unavailable, AlreadyUsed, ScreenBusy };
  Code code = Code::Internal;
  std::string message;
  std::string ToString() const;
};

// A loaded consent form; shown once at most.
class ConsentForm {
 public:
  int serial() const { return serial_; }

 private:
  friend class ConsentSdk;
  int serial_ = 0;
  bool used_ = false;
};
using ConsentFormHandle = std::shared_ptr<ConsentForm>;

enum class ConsentChoice { Consent, DoNotConsent, Dismiss };

// What the window host draws while the form is shown: a title, a text and three buttons.
struct ConsentOverlay {
  bool visible = false;
  int formSerial = 0;
  std::string title;
  std::string text;
  std::string consentLabel, declineLabel, dismissLabel;
  // Big enough for a thumb on a phone held sideways (a 412 px tall screen: 0.14 is 58 px).
  OverlayRect consentRect{0.25f, 0.24f, 0.24f, 0.14f};
  OverlayRect declineRect{0.51f, 0.24f, 0.24f, 0.14f};
  OverlayRect dismissRect{0.885f, 0.83f, 0.09f, 0.15f};
  // Text sizes in 1080ths of the screen's height.
  float titleSize = 64.f, textSize = 40.f, labelSize = 44.f;
};

// The user's decision, kept in its own file beside the preferences.
struct ConsentDecision {
  bool made = false;
  bool consented = false;
};

// The user-consent service. A decision (consent or not) is kept and makes the status
// "obtained"; dismissing the form decides nothing. Whether consent is required at all is
// the user's geography: the setting "consent.geography" ("EEA", the default, or "other"),
// or the request's debug geography when this device ("consent.deviceId") is one of the
// request's test devices. Every callback runs on the SDK's worker thread.
class ConsentSdk {
 public:
  // `decisionFile` empty: the decision lives in memory only. `readOnly`: the file is read
  // but never written, moved or removed (another copy of the game owns the folder).
  ConsentSdk(SdkWorker& worker, ScreenSlot& screen, const Settings* settings,
             const Reachability* net, Log* log, std::string decisionFile,
             bool readOnly = false);
  ConsentSdk(const ConsentSdk&) = delete;
  ConsentSdk& operator=(const ConsentSdk&) = delete;

  void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                std::function<void(const FormError*)> onDone);
  bool IsConsentFormAvailable() const;
  ConsentStatus GetConsentStatus() const;
  void LoadForm(std::function<void(ConsentFormHandle, const FormError*)> onLoaded);
  // The callback comes when the user has chosen or dismissed the form.
  void ShowForm(const ConsentFormHandle& form, std::function<void(const FormError*)> onDismissed);
  // Forgets the decision (and its file): the next update asks again.
  void Reset();
  ConsentDecision Decision() const;

  void Update(double now);
  bool HandlePointer(const PointerState& pointer);
  // A choice without a pointer, for scripted runs; false with the reason when no form is up.
  bool Choose(ConsentChoice choice, std::string* problem);
  ConsentOverlay Overlay() const;
  const std::string& decisionFile() const { return file_; }
  // Why the decision cannot be kept just now (its file could not be read, or its last
  // write failed); empty while it can.
  SaveProblem Problem() const;
  // Set when the file was read but could not be understood, and so was moved aside.
  SaveProblem LoadProblem() const;

 private:
  enum class Job { Update, Load };
  struct Pending {
    Job job;
    double due;
    ConsentRequestParameters parameters;
    std::function<void(const FormError*)> onDone;
    std::function<void(ConsentFormHandle, const FormError*)> onLoaded;
  };
  void AnswerLocked(Pending& p, std::vector<std::function<void()>>* calls);
  ConsentStatus StatusForLocked(bool required) const;
  bool ChooseLocked(ConsentChoice choice, std::string* problem);
  void LoadDecision();
  void SaveDecisionLocked();

  SdkWorker& worker_;
  ScreenSlot& screen_;
  const Settings* settings_;
  const Reachability* net_;
  Log* log_;
  std::string file_;
  bool readOnly_;

  mutable std::mutex mutex_;
  std::vector<Pending> pending_;
  std::vector<std::function<void()>> toSend_;
  ConsentDecision decision_;
  SaveProblem problem_;
  SaveProblem loadProblem_;
  bool updated_ = false;   // an update has succeeded
  bool required_ = false;  // the user's geography asks for consent
  bool formAvailable_ = false;
  int forms_ = 0;
  ConsentFormHandle shown_;
  std::function<void(const FormError*)> onDismissed_;
  TapTracker taps_;
  ConsentOverlay overlay_;
};

}  // namespace bs
