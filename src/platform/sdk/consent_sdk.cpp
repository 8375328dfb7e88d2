/*
 * Runs the consent flow and keeps the user's answer in a small JSON file. Info updates and form
 * loads wait in pending_ until Update finds them due, while the outcomes of showing a form wait in
 * toSend_; Update posts both to the SdkWorker. A load yields a form only after an update has
 * succeeded and found consent to be required. The form shown holds the shared ScreenSlot until
 * ChooseLocked records the choice and frees it. mutex_ guards this state once the constructor has
 * read the file.
 */
#include "platform/sdk/consent_sdk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/sdk/sdk_worker.h"
#include "platform/services/json_text.h"
#include "platform/services/log.h"
#include "platform/services/reachability.h"
#include "platform/services/settings.h"
#include "platform/storage/file_write.h"

namespace bs {
namespace {

// Frame times are sums of float steps: a load due "at 0.32 s" may land a hair after it.
constexpr double kDueTolerance = 1e-4;

const char* kScreenOwner = "consent form";

// Ignores case but matches nothing else, so "eea" counts and "EEA " with a space does not. The
// cast to unsigned char is needed because toupper is undefined for negative values.
bool IsEEA(const std::string& geography) {
  std::string g;
  for (char c : geography) g += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return g == "EEA";
}

// A file that exists but cannot be read still counts, so LoadDecision does not pick a name that is
// taken.
bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

const char* ConsentStatusName(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown:
      return "unknown";
    case ConsentStatus::NotRequired:
      return "not required";
    case ConsentStatus::Required:
      return "required";
    case ConsentStatus::Obtained:
      return "obtained";
  }
  return "unknown";
}

// name starts with the Internal text, which therefore also covers a value outside the enum.
std::string FormError::ToString() const {
  const char* name = "internal error";
  switch (code) {
    case Code::Internal:
      break;
    case Code::NetworkError:
      name = "network error";
      break;
    case Code::Unavailable:
      name = "form unavailable";
      break;
    case Code::AlreadyUsed:
      name = "form already used";
      break;
    case Code::ScreenBusy:
      name = "screen busy";
      break;
  }
  return std::string(name) + ": " + message;
}

ConsentSdk::ConsentSdk(SdkWorker& worker, ScreenSlot& screen, const Settings* settings,
                       const Reachability* net, Log* log, std::string decisionFile,
                       bool readOnly)
    : worker_(worker),
      screen_(screen),
      settings_(settings),
      net_(net),
      log_(log),
      file_(std::move(decisionFile)),
      readOnly_(readOnly) {
  // Runs without the lock, as no other thread can have the object yet. Reading the file here lets
  // GetConsentStatus report a stored answer before any update.
  LoadDecision();
}

// Whatever goes wrong here, decision_ stays unmade and the user is asked again. What differs is
// the file: an unreadable one is left in place, and a damaged one is moved aside unless saving is
// off.
void ConsentSdk::LoadDecision() {
  if (file_.empty()) return;
  std::string text, err;
  bool missing = false;
  if (!ReadTextFile(file_, &text, &missing, &err)) {
    // No file is the normal state before the first answer, so nothing is logged.
    if (missing) return;
    // Unread is not wrong: keep the file for when it can be read again.
    readOnly_ = true;
    const std::string line = file_ + ": cannot read the consent decision: " + err +
                             "; left as it is, consent will be asked again and not saved";
    if (log_) log_->Error(line);
    // Since readOnly_ now stops every save, no later save clears this problem and it stays for the
    // life of the object.
    problem_ = {FileNameOf(file_) + " could not be read", line};
    return;
  }
  nlohmann::json doc;
  std::string problem;
  if (!ParseJsonText(text, &doc, &problem)) {
    problem = "not JSON (" + problem + ")";
  } else {
    auto d = doc.is_object() ? doc.find("decision") : doc.end();
    // Only these two exact strings are accepted; other keys in the object are ignored.
    if (d != doc.end() && d->is_string() && (*d == "consent" || *d == "decline")) {
      decision_.made = true;
      decision_.consented = *d == "consent";
      return;
    }
    problem = "expected {\"decision\": \"consent\"} or {\"decision\": \"decline\"}";
  }
  if (readOnly_) {
    if (log_) log_->Error(file_ + ": " + problem + "; consent will be asked again");
    return;
  }
  // Kept for inspection, never deleted; the user is simply asked again.
  std::string aside = file_ + ".corrupt";
  // Tries ".corrupt", then ".corrupt-1", ".corrupt-2" and so on until a name is free, because
  // rename would silently replace an earlier copy.
  for (int i = 1; FileExists(aside); ++i) aside = file_ + ".corrupt-" + std::to_string(i);
  const bool moved = std::rename(file_.c_str(), aside.c_str()) == 0;
  const std::string line = file_ + ": " + problem + "; " +
                           (moved ? "moved to " + aside : std::string("could not move it aside")) +
                           ", consent will be asked again";
  if (log_) log_->Error(line);
  loadProblem_ = {FileNameOf(file_) + " was damaged" +
                      (moved ? " and is kept as " + FileNameOf(aside) : std::string()),
                  line};
}

// The caller holds mutex_. A failed write is logged and kept in problem_, but decision_ stands, so
// the answer still holds for this session.
void ConsentSdk::SaveDecisionLocked() {
  if (file_.empty() || readOnly_) return;
  std::string err, reason;
  if (!decision_.made) {
    // No answer is stored as no file, so an unmade decision deletes it. ENOENT counts as success,
    // since the file is already gone.
    if (std::remove(file_.c_str()) != 0 && errno != ENOENT) {
      reason = std::strerror(errno);
      err = file_ + ": cannot remove the consent decision: " + reason;
      if (log_) log_->Error(err);
      problem_ = {reason, err};
    } else {
      problem_ = {};
    }
    return;
  }
  const nlohmann::json doc = {{"decision", decision_.consented ? "consent" : "decline"}};
  // The file holds one line, such as {"decision":"consent"}. Mode 0600 lets only its owner read
  // and write it.
  if (ReplaceFileAtomically(file_, doc.dump() + "\n", 0600, &err, &reason)) {
    problem_ = {};
    return;
  }
  if (log_) log_->Error("cannot save the consent decision: " + err);
  problem_ = {reason.empty() ? "the consent answer could not be written" : reason, err};
}

// Describes the latest trouble with the file; a later save that succeeds empties it.
SaveProblem ConsentSdk::Problem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problem_;
}

// Set at most once, during construction, and not cleared by later saves.
SaveProblem ConsentSdk::LoadProblem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loadProblem_;
}

// The due time of -1 means not yet stamped; the next Update sets it from its own clock.
void ConsentSdk::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          std::function<void(const FormError*)> onDone) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back({Job::Update, -1, parameters, std::move(onDone), nullptr});
}

bool ConsentSdk::IsConsentFormAvailable() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return formAvailable_;
}

// A stored answer gives Obtained before any update. Once an update has found consent not required,
// the result is NotRequired even if an answer exists.
ConsentStatus ConsentSdk::StatusForLocked(bool required) const {
  if (decision_.made && (required || !updated_)) return ConsentStatus::Obtained;
  if (!updated_) return ConsentStatus::Unknown;
  return required ? ConsentStatus::Required : ConsentStatus::NotRequired;
}

ConsentStatus ConsentSdk::GetConsentStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return StatusForLocked(required_);
}

// Shares one queue with the info updates, so a load asked for right after an update can already
// rely on its result.
void ConsentSdk::LoadForm(std::function<void(ConsentFormHandle, const FormError*)> onLoaded) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back({Job::Load, -1, {}, nullptr, std::move(onLoaded)});
}

// onDismissed hears of every outcome: failures are queued here for the next Update, and a
// successful show keeps it in onDismissed_ until a choice is made.
void ConsentSdk::ShowForm(const ConsentFormHandle& form,
                          std::function<void(const FormError*)> onDismissed) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto fail = [&](FormError::Code code, const std::string& why) {
    if (!onDismissed) return;
    // Captured by value below, so the pointer passed to the callback is valid only during that
    // call.
    FormError e{code, why};
    toSend_.push_back([onDismissed, e] { onDismissed(&e); });
  };
  if (!form) return fail(FormError::Code::Unavailable, "no form to show");
  if (form->used_) return fail(FormError::Code::AlreadyUsed, "this form has been shown already");
  if (!screen_.Claim(kScreenOwner))
    return fail(FormError::Code::ScreenBusy,
                "another full-screen content is showing (" + screen_.Holder() + ")");
  // Marked only after the screen is claimed, so a form refused because the screen was busy can be
  // shown later. After that it is good for one showing.
  form->used_ = true;
  shown_ = form;
  onDismissed_ = std::move(onDismissed);
  taps_.Reset();
  overlay_ = ConsentOverlay{};
  overlay_.visible = true;
  overlay_.formSerial = form->serial_;
  overlay_.title = "Your privacy";
  overlay_.text =
      "Bankshot shows adverts when a level is lost. May we use your data to choose the "
      "adverts you see?";
  overlay_.consentLabel = "Consent";
  overlay_.declineLabel = "Do not consent";
  overlay_.dismissLabel = "Close";
}

// Forgets the answer and removes its file, unless saving is off. The result of the last update
// stays, so the status falls back to Required or NotRequired without a new request, and a form on
// screen stays open.
void ConsentSdk::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  decision_ = {};
  SaveDecisionLocked();
}

ConsentDecision ConsentSdk::Decision() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return decision_;
}

// Runs with mutex_ held, so callbacks are added to calls and not run here; Update posts them after
// unlocking.
void ConsentSdk::AnswerLocked(Pending& p, std::vector<std::function<void()>>* calls) {
  const bool offline = net_ && net_->Check() == NetworkReachability::NotReachable;
  if (p.job == Job::Update) {
    auto done = p.onDone;
    if (offline) {
      FormError e{FormError::Code::NetworkError,
                  "the network is not reachable; consent information not updated"};
      if (done) calls->push_back([done, e] { done(&e); });
      // Leaves required_, formAvailable_ and updated_ as an earlier successful update set them.
      return;
    }
    const ConsentDebugSettings& debug = p.parameters.consentDebugSettings;
    const std::string device = settings_ ? settings_->GetString("consent.deviceId", "") : "";
    const bool testDevice = !device.empty() && std::find(debug.testDeviceHashedIds.begin(),
                                                         debug.testDeviceHashedIds.end(),
                                                         device) != debug.testDeviceHashedIds.end();
    // With no setting the user is taken to be in the EEA, so the default is to ask.
    bool eea = IsEEA(settings_ ? settings_->GetString("consent.geography", "EEA") : "EEA");
    // The debug geography counts only when this device's id is in the request's list. A listed
    // device with a geography other than EEA or Disabled gets eea false, whatever the setting
    // says.
    if (testDevice && debug.debugGeography != DebugGeography::Disabled)
      eea = debug.debugGeography == DebugGeography::EEA;
    // Users tagged as under age are never shown the form.
    required_ = eea && !p.parameters.tagForUnderAgeOfConsent;
    formAvailable_ = required_;
    updated_ = true;
    if (done) calls->push_back([done] { done(nullptr); });
    return;
  }
  auto loaded = p.onLoaded;
  if (!loaded) return;
  FormError e;
  if (offline) {
    // Being offline refuses the form even when an earlier update found one available.
    e = {FormError::Code::NetworkError, "the network is not reachable; no form loaded"};
  } else if (!updated_ || !formAvailable_) {
    e = {FormError::Code::Unavailable, "no consent form is available for this user"};
  } else {
    auto form = std::make_shared<ConsentForm>();
    form->serial_ = ++forms_;
    calls->push_back([loaded, form] { loaded(form, nullptr); });
    return;
  }
  calls->push_back([loaded, e] { loaded(nullptr, &e); });
}

// Stamps new requests, answers the due ones and posts the callbacks once the lock is released.
void ConsentSdk::Update(double now) {
  // Read only when a request is waiting for it: a look-up every frame showed in profiles.
  double latency = -1;
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken first, so form outcomes already waiting are posted ahead of the answers made in this
    // frame.
    calls.swap(toSend_);
    // In request order, so an update answered in this frame counts for a load behind it.
    for (size_t i = 0; i < pending_.size();) {
      Pending& p = pending_[i];
      if (p.due < 0) {
        // -1 means not read yet, so the setting is looked up at most once per call, however many
        // requests are new.
        if (latency < 0)
          latency = settings_ ? std::max(0.0, settings_->GetNumber("consent.latency", 0.2)) : 0.2;
        p.due = now + latency;
      }
      // A request due at 0.32 is answered in a frame at 0.31995. i does not move after an erase,
      // because the next request slides into its place.
      if (p.due > now + kDueTolerance) {
        ++i;
        continue;
      }
      AnswerLocked(p, &calls);
      pending_.erase(pending_.begin() + static_cast<long>(i));
    }
  }
  for (auto& c : calls) worker_.Post(std::move(c));
}

bool ConsentSdk::ChooseLocked(ConsentChoice choice, std::string* problem) {
  if (!shown_) return Refuse(problem, "no consent form is shown");
  // Dismissing records nothing, so an earlier answer stays in memory and in the file.
  if (choice != ConsentChoice::Dismiss) {
    decision_.made = true;
    decision_.consented = choice == ConsentChoice::Consent;
    SaveDecisionLocked();
  }
  // Taken out before the form is cleared, then emptied explicitly, since a moved-from
  // std::function has an unspecified value. The callback gets a null error for any choice, so it
  // must read the decision to learn which was made.
  auto done = std::move(onDismissed_);
  onDismissed_ = nullptr;
  shown_.reset();
  overlay_ = ConsentOverlay{};
  taps_.Reset();
  screen_.Release(kScreenOwner);
  if (done) toSend_.push_back([done] { done(nullptr); });
  return true;
}

// Takes every pointer state while the form is up. A tap outside the three buttons leaves the form
// open.
bool ConsentSdk::HandlePointer(const PointerState& pointer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!shown_) return false;
  const ConsentOverlay o = overlay_;
  const int tapped = taps_.Feed(pointer, [&](Vec2 p) {
    if (o.consentRect.Contains(p)) return 0;
    if (o.declineRect.Contains(p)) return 1;
    if (o.dismissRect.Contains(p)) return 2;
    return -1;
  });
  // The numbers returned above become ConsentChoice values directly, so they must stay in step
  // with the order of that enum.
  if (tapped >= 0) ChooseLocked(static_cast<ConsentChoice>(tapped), nullptr);
  return true;
}

// Makes the same choice without a pointer, with the same saving and callback.
bool ConsentSdk::Choose(ConsentChoice choice, std::string* problem) {
  std::lock_guard<std::mutex> lock(mutex_);
  return ChooseLocked(choice, problem);
}

// A copy, so the caller can draw from it after the lock is released.
ConsentOverlay ConsentSdk::Overlay() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return overlay_;
}

}  // namespace bs
