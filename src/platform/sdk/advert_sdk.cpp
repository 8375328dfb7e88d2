/*
 * Serves full-screen adverts from a local list, paced by the game time passed to Update. Calls
 * such as LoadInterstitial and Show change state or queue work under mutex_, and Update later
 * stamps and answers the loads, matches queued events to their handlers and posts the resulting
 * calls to the SdkWorker. No callback is delivered unless Update keeps being called. A shown
 * advert holds the shared ScreenSlot from Show until HideLocked, which both closing and destroying
 * go through. Pointer input and the scripted taps end in the same close and click functions, so
 * both queue the same events.
 */
#include "platform/sdk/advert_sdk.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/sdk/sdk_worker.h"
#include "platform/services/json_text.h"
#include "platform/services/reachability.h"
#include "platform/services/settings.h"

namespace bs {
namespace {

// Frame times are sums of float steps: a load due "at 0.32 s" may land a hair after it.
constexpr double kDueTolerance = 1e-4;

// Used for both Claim and Release, so the slot is given back under the name it was taken with.
const char* kScreenOwner = "advert";

const char* CodeName(AdError::Code c) {
  switch (c) {
    case AdError::Code::Internal:
      return "internal error";
    case AdError::Code::InvalidRequest:
      return "invalid request";
    case AdError::Code::NetworkError:
      return "network error";
    case AdError::Code::NoFill:
      return "no fill";
    case AdError::Code::NotReady:
      return "not ready";
    case AdError::Code::ScreenBusy:
      return "screen busy";
  }
  // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
  // about a new code without a name.
  return "error";
}

// Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour. On failure *out is left untouched,
// because the values gather in v first.
bool ReadColor(const nlohmann::json& j, Color* out) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
  float v[4] = {1.f, 1.f, 1.f, 1.f};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    const double d = j[i].get<double>();
    // Written as a negation so that a NaN, which fails both comparisons, is refused too.
    if (!(d >= 0.0 && d <= 1.0)) return false;
    v[i] = static_cast<float>(d);
  }
  *out = {v[0], v[1], v[2], v[3]};
  return true;
}

}  // namespace

std::string AdError::ToString() const { return std::string(CodeName(code)) + ": " + message; }

// The set drops repeated keywords and keeps them sorted, which is the order ResponseInfo later
// lists them in.
void AdRequest::AddKeyword(const std::string& keyword) {
  if (!keyword.empty()) keywords.insert(keyword);
}

std::string ResponseInfo::ToString() const {
  std::string kw;
  for (const std::string& k : keywords) kw += (kw.empty() ? "" : ", ") + k;
  return "house network, unit \"" + adUnitId + "\", creative \"" + creativeId + "\", request " +
         std::to_string(requestNumber) + ", keywords [" + kw + "]";
}

// All or nothing: creatives gather in result and replace *out only once the whole list has passed.
// error is written without a null test, so callers must supply it. An empty list is accepted;
// loads are then answered with NoFill.
bool ParseCreatives(const std::string& text, const std::string& shownAs,
                    std::vector<AdCreative>* out, std::string* error) {
  std::string err;
  // Shared: the level tools start a host, and so read the creatives, for every run.
  const std::shared_ptr<const nlohmann::json> parsed = ParseJsonTextShared(text, &err);
  // The comma operator stores the message and then yields false; the failures below return the
  // same way.
  if (!parsed) return *error = shownAs + ": " + err, false;
  const nlohmann::json& doc = *parsed;
  // A root that is not an object takes end() here and is refused by the next test before list is
  // dereferenced.
  auto list = doc.is_object() ? doc.find("creatives") : doc.end();
  if (!doc.is_object() || list == doc.end() || !list->is_array())
    return *error = shownAs + ": expected {\"creatives\": [...]}", false;
  std::vector<AdCreative> result;
  std::set<std::string> ids;
  for (size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& c = (*list)[i];
    const std::string at = shownAs + ": creatives[" + std::to_string(i) + "]";
    if (!c.is_object()) return *error = at + ": expected an object", false;
    AdCreative a;
    for (auto& [key, value] : c.items()) {
      // Each key maps to at most one field, of text or of colour. When both pointers stay null the
      // key is unknown and fails the parse, so a misspelt name is reported; "comment" alone is let
      // through, with a value of any type.
      std::string* textField = key == "id"           ? &a.id
                               : key == "title"      ? &a.title
                               : key == "text"       ? &a.text
                               : key == "sprite"     ? &a.sprite
                               : key == "actionText" ? &a.actionText
                                                     : nullptr;
      Color* colorField = key == "background"   ? &a.background
                          : key == "titleColor" ? &a.titleColor
                          : key == "textColor"  ? &a.textColor
                          : key == "accent"     ? &a.accent
                                                : nullptr;
      if (textField) {
        if (!value.is_string()) return *error = at + ", \"" + key + "\": expected a string", false;
        *textField = value.get<std::string>();
      } else if (colorField) {
        if (!ReadColor(value, colorField))
          return *error = at + ", \"" + key + "\": expected [r, g, b] or [r, g, b, a] in 0..1",
                 false;
      } else if (key != "comment") {
        return *error = at + ", \"" + key + "\": unknown key", false;
      }
    }
    // Only these two are compulsory; other fields keep the defaults of AdCreative when their keys
    // are absent.
    if (a.id.empty() || a.title.empty())
      return *error = at + ": a creative needs an \"id\" and a \"title\"", false;
    // insert reports false in .second when the id is already in the set.
    if (!ids.insert(a.id).second)
      return *error = at + ", \"id\": \"" + a.id + "\" is used twice", false;
    result.push_back(std::move(a));
  }
  *out = std::move(result);
  return true;
}

bool LoadCreatives(const std::string& path, std::vector<AdCreative>* out, std::string* error) {
  std::string text, err;
  bool missing = false;
  if (!ReadTextFile(path, &text, &missing, &err, kMaxNamedFileBytes))
    return *error = path + ": " + (missing ? "no such file" : err), false;
  return ParseCreatives(text, path, out, error);
}

// The struct's own defaults serve as fallbacks, both for null settings and for single missing
// keys. Negative times become 0, so a latency of -1 means an answer in the same Update that first
// sees the load.
AdvertBehaviour ReadAdvertBehaviour(const Settings* s) {
  AdvertBehaviour b;
  if (!s) return b;
  b.latency = std::max(0.0, s->GetNumber("adverts.latency", b.latency));
  b.closeDelay = std::max(0.0, s->GetNumber("adverts.closeDelay", b.closeDelay));
  b.noFill = s->GetBool("adverts.noFill", b.noFill);
  b.failToOpen = s->GetBool("adverts.failToOpen", b.failToOpen);
  return b;
}

// The worker and screen are held by reference, the settings and network by pointer, so they must
// outlive this object. Null settings mean default behaviour, and a null net skips the network
// test.
AdvertSdk::AdvertSdk(SdkWorker& worker, ScreenSlot& screen, const Settings* settings,
                     const Reachability* net, std::vector<AdCreative> creatives)
    : worker_(worker),
      screen_(screen),
      settings_(settings),
      net_(net),
      creatives_(std::move(creatives)) {}

// A null onComplete is replaced by an empty function: Update sets initialized_ only when the queue
// has an entry, so a call without a callback must still leave one.
void AdvertSdk::Initialize(std::function<void()> onComplete) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Answered at the next Update, like every other call: nothing runs inside the caller.
  initCallbacks_.push_back(onComplete ? std::move(onComplete) : [] {});
}

// Turns true inside Update before the completion callbacks are posted, so a callback that asks
// gets true.
bool AdvertSdk::initialized() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return initialized_;
}

// A due time of -1 marks the load as not yet stamped. Numbers start at 1 and follow the order of
// calls; the number becomes the advert's serial and its requestNumber.
void AdvertSdk::LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                 LoadCallback callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Timed from the next Update, which knows the frame's time and reads the latency.
  loads_.push_back({-1, ++requests_, adUnitId, request, std::move(callback)});
}

// Looks only at the advert's own state. Show can still fail after a true answer, for instance when
// other content holds the screen.
bool AdvertSdk::CanShowAd(const InterstitialHandle& ad) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ad && ad->state == InterstitialAd::State::Loaded;
}

// Every outcome for a non-null handle becomes a queued event, sent by the next Update. The screen
// is claimed after the other checks, so a show that fails never holds the slot.
void AdvertSdk::Show(const InterstitialHandle& ad) {
  if (!ad) return;
  std::lock_guard<std::mutex> lock(mutex_);
  const AdvertBehaviour& b = behaviour_;
  // Showing an advert that is already on screen also ends here. FailShow changes only a Loaded
  // state, so the running show carries on and just a Failed event is added.
  if (ad->state != InterstitialAd::State::Loaded)
    return FailShow(ad, AdError::Code::NotReady,
                    ad->state == InterstitialAd::State::Destroyed
                        ? "the advert was destroyed"
                        : "the advert has already been shown");
  if (b.failToOpen)
    return FailShow(ad, AdError::Code::Internal, "the full-screen content could not open");
  if (!screen_.Claim(kScreenOwner))
    return FailShow(ad, AdError::Code::ScreenBusy,
                    "another full-screen content is showing (" + screen_.Holder() + ")");
  ad->state = InterstitialAd::State::Showing;
  shown_ = ad;
  // now_ is the time of the last Update. The delay is copied as well, so changing the setting
  // during a show does not move the moment the close button appears.
  shownAt_ = now_;
  closeDelay_ = b.closeDelay;
  taps_.Reset();
  overlay_ = AdvertOverlay{};
  overlay_.visible = true;
  overlay_.creative = ad->creative;
  overlay_.adSerial = ad->serial_;
  // Fills in the countdown at once, so an overlay read before the next Update is already right.
  ComputeOverlayLocked();
  events_.push_back({ad, EventKind::Opened, {}});
  events_.push_back({ad, EventKind::Impression, {}});
}

// The caller holds mutex_. A failed first show uses the advert up, even when the screen was merely
// busy: Loaded becomes Done, and another attempt needs a new load.
void AdvertSdk::FailShow(const InterstitialHandle& ad, AdError::Code code, const std::string& why) {
  if (ad->state == InterstitialAd::State::Loaded) ad->state = InterstitialAd::State::Done;
  events_.push_back({ad, EventKind::Failed, {code, why}});
}

void AdvertSdk::AddEventHandlers(const InterstitialHandle& ad, InterstitialEvents handlers) {
  if (!ad) return;
  std::lock_guard<std::mutex> lock(mutex_);
  ad->handlers.push_back(std::move(handlers));
}

// An advert on screen is taken down and its slot freed, but no Closed event follows. Calls already
// posted to the worker are not withdrawn.
void AdvertSdk::Destroy(const InterstitialHandle& ad) {
  if (!ad) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (shown_ == ad) HideLocked();
  ad->state = InterstitialAd::State::Destroyed;
  ad->handlers.clear();
  // A destroyed advert says nothing more.
  events_.erase(std::remove_if(events_.begin(), events_.end(),
                               [&](const PendingEvent& e) { return e.ad == ad; }),
                events_.end());
}

// Needs no lock: info is filled in by AnswerLoad before the handle is handed out and is not
// changed afterwards.
const ResponseInfo* AdvertSdk::GetResponseInfo(const InterstitialHandle& ad) const {
  return ad ? &ad->info : nullptr;
}

// Update calls this after releasing mutex_. The checks run in a fixed order, so an empty unit is
// reported as InvalidRequest even when the network is down.
void AdvertSdk::AnswerLoad(PendingLoad& load, const AdvertBehaviour& b) {
  AdError error;
  bool failed = true;
  if (load.adUnitId.empty()) {
    error = {AdError::Code::InvalidRequest, "the advert unit identifier is empty"};
  } else if (net_ && net_->Check() == NetworkReachability::NotReachable) {
    error = {AdError::Code::NetworkError, "the network is not reachable"};
  } else if (b.noFill || creatives_.empty()) {
    error = {AdError::Code::NoFill, "no advert to serve for unit \"" + load.adUnitId + "\""};
  } else {
    failed = false;
  }
  LoadCallback cb = std::move(load.callback);
  // Without a callback nobody could receive the handle, so no advert is made and the rotation does
  // not advance.
  if (!cb) return;
  if (failed) {
    // The error is captured by value; the pointer given to the callback is good only during that
    // call.
    worker_.Post([cb, error] { cb(nullptr, &error); });
    return;
  }
  auto ad = std::make_shared<InterstitialAd>();
  ad->serial_ = load.number;
  // Takes the creatives in turn: with three of them, served_ values 0, 1, 2, 3 pick 0, 1, 2, 0.
  // Failed loads do not use up a turn.
  ad->creative = creatives_[static_cast<size_t>(served_++) % creatives_.size()];
  ad->info.adUnitId = load.adUnitId;
  ad->info.creativeId = ad->creative.id;
  ad->info.requestNumber = load.number;
  ad->info.keywords.assign(load.request.keywords.begin(), load.request.keywords.end());
  worker_.Post([cb, ad] { cb(ad, nullptr); });
}

// Work is stamped and collected under the lock. Event handlers are posted first, then, with the
// lock released, the init callbacks and the load answers. Events queued while this runs wait for
// the next call.
void AdvertSdk::Update(double now) {
  // Read again only when a setting was set since: four look-ups a frame showed in profiles.
  if (!behaviourRead_ || (settings_ && settings_->generation() != behaviourGeneration_)) {
    readBehaviour_ = ReadAdvertBehaviour(settings_);
    behaviourGeneration_ = settings_ ? settings_->generation() : 0;
    behaviourRead_ = true;
  }
  const AdvertBehaviour b = readBehaviour_;
  std::vector<std::function<void()>> inits;
  std::vector<PendingLoad> due;
  std::vector<PendingEvent> events;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = now;
    behaviour_ = b;
    if (!initCallbacks_.empty()) {
      initialized_ = true;
      inits.swap(initCallbacks_);
    }
    // A load first seen at 10.0 with a latency of 0.3 falls due at 10.3. Later changes to the
    // latency do not move it.
    for (PendingLoad& l : loads_)
      if (l.due < 0) l.due = now + b.latency;
    // Loads still waiting go to the front and due ones behind, both in request order. The
    // tolerance lets a load due at 10.3 be answered in a frame at 10.29995.
    auto split = std::stable_partition(loads_.begin(), loads_.end(), [&](const PendingLoad& l) {
      return l.due > now + kDueTolerance;
    });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(loads_.end()));
    loads_.erase(split, loads_.end());
    events.swap(events_);
    if (shown_) ComputeOverlayLocked();
    // Handlers are taken now, on the main loop, so the worker never reads a list that grows.
    for (PendingEvent& e : events) {
      for (const InterstitialEvents& h : e.ad->handlers) {
        std::function<void()> call;
        switch (e.kind) {
          case EventKind::Opened:
            call = h.onFullScreenContentOpened;
            break;
          case EventKind::Impression:
            call = h.onImpressionRecorded;
            break;
          case EventKind::Clicked:
            call = h.onClicked;
            break;
          case EventKind::Closed:
            call = h.onFullScreenContentClosed;
            break;
          case EventKind::Failed:
            // The test comes before wrapping: a lambda around an empty function would make call
            // look set, and running it would throw std::bad_function_call.
            if (h.onFullScreenContentFailed) {
              auto f = h.onFullScreenContentFailed;
              AdError err = e.error;
              call = [f, err] { f(err); };
            }
            break;
        }
        if (call) worker_.Post(std::move(call));
      }
    }
  }
  // Init callbacks go ahead of the load answers, so when both are ready in one frame the
  // completion is posted first.
  for (auto& cb : inits) worker_.Post(std::move(cb));
  for (PendingLoad& l : due) AnswerLoad(l, b);
}

// Needs mutex_ held and an advert shown. With shownAt_ 10.0 and a delay of 1.5, now_ 10.5 leaves
// closeIn at 1.0, and from 11.5 the button is available with closeIn at 0.
void AdvertSdk::ComputeOverlayLocked() {
  const double left = shownAt_ + closeDelay_ - now_;
  overlay_.closeAvailable = left <= kDueTolerance;
  overlay_.closeIn = overlay_.closeAvailable ? 0.f : static_cast<float>(left);
}

// Clears what belongs to the show and frees the slot. The advert's state and any event are left to
// the caller, since closing and destroying differ there.
void AdvertSdk::HideLocked() {
  shown_.reset();
  overlay_ = AdvertOverlay{};
  taps_.Reset();
  screen_.Release(kScreenOwner);
}

// Relies on overlay_.closeAvailable, so callers run ComputeOverlayLocked first.
bool AdvertSdk::CloseShownLocked(std::string* problem) {
  if (!shown_) return Refuse(problem, "no advert is shown");
  if (!overlay_.closeAvailable) return Refuse(problem, "the close button is not there yet");
  // A copy of the handle, because HideLocked resets shown_ and the Closed event still needs the
  // advert.
  InterstitialHandle ad = shown_;
  ad->state = InterstitialAd::State::Done;
  HideLocked();
  events_.push_back({ad, EventKind::Closed, {}});
  return true;
}

// The advert stays on screen after a click, so each further tap queues another Clicked event.
bool AdvertSdk::ClickShownLocked(std::string* problem) {
  if (!shown_) return Refuse(problem, "no advert is shown");
  events_.push_back({shown_, EventKind::Clicked, {}});
  return true;
}

// Returns true for any pointer state while an advert is shown, even a miss, which keeps input from
// the game beneath.
bool AdvertSdk::HandlePointer(const PointerState& pointer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!shown_) return false;
  ComputeOverlayLocked();
  const OverlayRect close = overlay_.closeRect, creative = overlay_.creativeRect;
  const OverlayRect action = overlay_.actionRect;
  const bool closeThere = overlay_.closeAvailable;
  const bool hasAction = !overlay_.creative.actionText.empty();
  const int tapped = taps_.Feed(pointer, [&](Vec2 p) {
    if (closeThere && close.Contains(p)) return 1;
    // "Keep playing" and its like send the player back to the game, as the X does.
    if (closeThere && hasAction && action.Contains(p)) return 1;
    // Tested last because creativeRect covers the whole screen by default and would otherwise hide
    // the buttons. Until closing is allowed, a tap where the X will appear therefore counts as a
    // click on the creative.
    return creative.Contains(p) ? 0 : -1;
  });
  if (tapped == 1) CloseShownLocked(nullptr);
  if (tapped == 0) ClickShownLocked(nullptr);
  return true;
}

// Refreshes the countdown against the last Update's time, so a scripted close is held to the same
// delay as a pointer tap.
bool AdvertSdk::TapClose(std::string* problem) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (shown_) ComputeOverlayLocked();
  return CloseShownLocked(problem);
}

bool AdvertSdk::TapCreative(std::string* problem) {
  std::lock_guard<std::mutex> lock(mutex_);
  return ClickShownLocked(problem);
}

// Returns a copy, so the drawing code can use it without the lock.
AdvertOverlay AdvertSdk::Overlay() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return overlay_;
}

// Counts loads that Update has not yet taken; one whose callback is posted but has not run is no
// longer included.
size_t AdvertSdk::PendingLoads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loads_.size();
}

}  // namespace bs
