/*
 * Drives a World frame by frame and checks which hooks, delayed calls and sequences run, in what
 * order, and what spawning, destroying and scene loads do to objects and references. Recorder
 * components write "object:event" strings to the vector behind gTrace; a test drains it with Take
 * and compares the whole list. The fixture registers component types, builds the world on that
 * registry, then points gTrace at its own vector. A test builds an object, sets it up and passes
 * it to Bring, which runs the creation hooks if the object is active. Frame(dt) then moves time by
 * a known amount, so expected time stamps can be worked out by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "support/test_services.h"

namespace bs {
namespace {

// Set while a CoreTest fixture is alive and null otherwise; with null, Trace drops the entry.
std::vector<std::string>* gTrace = nullptr;
// Entries carry the object's name, not the component's, so two Recorders on one object write equal
// lines, such as "D:step" twice in the hook-pass test.
void Trace(const Component& c, const std::string& what) {
  if (gTrace) gTrace->push_back(c.object().name + ":" + what);
}

class Recorder : public Component {
 public:
  // Registered as a field like partner, so Spawn copies it; Ping also counts its runs here.
  int calls = 0;
  Object* partner = nullptr;
  void OnCreate() override { Trace(*this, "create"); }
  void OnEnable() override { Trace(*this, "enable"); }
  void OnDisable() override { Trace(*this, "disable"); }
  void OnFirstFrame() override { Trace(*this, "first"); }
  void OnFrame() override { Trace(*this, "frame"); }
  void OnPhysicsStep() override { Trace(*this, "step"); }
  void OnSceneLoaded(const SceneInfo& s) override { Trace(*this, "loaded:" + s.name); }
  void OnQuit() override { Trace(*this, "quit"); }
  void Ping() {
    ++calls;
    // Whole milliseconds, rounded by adding 0.5 before the cast: a clock of 0.0399999 gives
    // 40.4999 and prints 40, where a bare cast would print 39.
    Trace(*this, "ping@" + std::to_string(static_cast<int>(Now() * 1000 + 0.5f)));
  }
  void Pong() { Trace(*this, "pong"); }
  // The returned Pause decides when the next step runs: step 0 asks for 0.1 s, step 1 for one
  // frame, and step 2 ends the sequence.
  Pause Blink(SequenceState& s) {
    Trace(*this, "blink" + std::to_string(s.step));
    if (s.step == 0) return Pause::For(0.1f);
    if (s.step == 1) return Pause::NextFrame();
    return Pause::Done();
  }
};

// Spawns during its creation hook, to show spawn runs creation hooks inside the call.
class Spawner : public Component {
 public:
  Object* templ = nullptr;
  // Assigned once Spawn returns, so it stays null when templ was not set before the object was
  // brought in.
  Object* made = nullptr;
  void OnCreate() override {
    if (templ) {
      Trace(*this, "spawn-begin");
      made = Spawn(templ, {1, 2, 0}, Quat::FromZ(90));
      Trace(*this, "spawn-end");
    }
  }
};

// Holds references of every kind the registry knows, to watch what happens to them.
class Holder : public Component {
 public:
  Object* obj = nullptr;
  Recorder* rec = nullptr;
  std::vector<Object*> objs;
  std::vector<Recorder*> recs;
};

class CoreTest : public ::testing::Test {
 protected:
  CoreTest() {
    // The names given here are the strings that ScheduleCall, CancelCalls, PendingCalls and
    // StartSequence take, so they must match the ones used in the tests.
    reg.Add<Recorder>("Recorder")
        .Field("calls", &Recorder::calls)
        .Field("partner", &Recorder::partner)
        .Op("Ping", &Recorder::Ping)
        .Op("Pong", &Recorder::Pong)
        .Sequence("Blink", &Recorder::Blink);
    reg.Add<Spawner>("Spawner").Field("templ", &Spawner::templ);
    reg.Add<Holder>("Holder")
        .Field("obj", &Holder::obj)
        .Field("rec", &Holder::rec)
        .Field("objs", &Holder::objs)
        .Field("recs", &Holder::recs);
    // Tests go on adding types to reg after this and then use them in this world.
    world = std::make_unique<World>(reg, svc.Bundle());
    gTrace = &trace;
  }
  // This body runs before the members are destroyed. trace is declared after world and so goes
  // first; without the reset, a hook run while world is torn down would push into a dead vector.
  ~CoreTest() override { gTrace = nullptr; }

  // Builds an object with one Recorder but does not bring it in: until the caller passes it, or a
  // parent it hangs under, to Bring, it gets no hooks and finds miss it.
  Object* Make(const std::string& name, Object* parent = nullptr, bool active = true) {
    Object* o = world->NewObject(name, parent);
    o->SetActive(active);
    o->AddComponent<Recorder>();
    return o;
  }
  // Empties the trace as it returns it, so a check sees just what was added since the last call.
  // Tests also call it for the emptying alone, to drop lines from setup.
  std::vector<std::string> Take() {
    auto t = trace;
    trace.clear();
    return t;
  }

  // reg and svc are declared before world so that they are destroyed after it, since world is
  // built from both.
  Registry reg;
  test::TestServices svc;
  std::unique_ptr<World> world;
  std::vector<std::string> trace;
};

using ::testing::ElementsAre;

TEST_F(CoreTest, HooksRunInCreationOrderAndFirstFrameComesFirst) {
  Object* a = Make("A");
  Make("B", a);
  Object* c = Make("C");
  world->Bring(a);
  // Bringing in A takes its child along, parent first. Create and enable run as a pair for one
  // object before the next object starts.
  EXPECT_THAT(Take(), ElementsAre("A:create", "A:enable", "B:create", "B:enable"));
  EXPECT_EQ(world->FindByName("C"), nullptr) << "built but not brought in";
  world->Bring(c);
  Take();
  // 0.02 s holds one physics step, hence one step line per object. Phases go across all objects:
  // every first-frame hook runs before any step.
  world->Frame(0.02f);
  EXPECT_THAT(Take(), ElementsAre("A:first", "B:first", "C:first", "A:step", "B:step", "C:step",
                                  "A:frame", "B:frame", "C:frame"));
}

TEST_F(CoreTest, InactiveObjectsGetNoHooksAndAreNotFound) {
  Object* a = Make("A", nullptr, false);
  a->tag = "T";
  world->Bring(a);
  world->Frame(0.02f);
  // Bringing in an inactive object holds its creation hooks back, and the frame skips it too.
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(world->FindWithTag("T"), nullptr);
  EXPECT_EQ(world->FindByName("A"), nullptr);
  EXPECT_TRUE(world->FindAllOfType<Recorder>().empty());
  a->SetActive(true);  // first activation creates it
  EXPECT_THAT(Take(), ElementsAre("A:create", "A:enable"));
  EXPECT_EQ(world->FindWithTag("T"), a);
  world->Frame(0.02f);
  EXPECT_THAT(Take(), ElementsAre("A:first", "A:step", "A:frame"));
  a->SetActive(false);
  EXPECT_THAT(Take(), ElementsAre("A:disable"));
  a->SetActive(true);
  // Creation and first frame happen once, so the second activation adds nothing but the enable
  // hook.
  EXPECT_THAT(Take(), ElementsAre("A:enable"));
}

TEST_F(CoreTest, SwitchedOffComponentGetsNoHooksButItsCallsRun) {
  Object* a = Make("A");
  world->Bring(a);
  auto* r = a->GetComponent<Recorder>();
  r->enabled = false;
  // Due at 0.01, but calls run when a frame reaches them, so the stamp below is the frame's 20 ms
  // and not 10.
  r->ScheduleCall("Ping", 0.01f);
  Take();
  world->Frame(0.02f);
  // First-frame waits until the component is switched on; calls run in the frame's phase.
  EXPECT_THAT(Take(), ElementsAre("A:ping@20"));
  r->enabled = true;
  world->Frame(0.02f);
  EXPECT_THAT(Take(), ElementsAre("A:first", "A:step", "A:frame"));
}

TEST_F(CoreTest, FindsByTagNameAndTypeInCreationOrder) {
  Object* a = Make("X");
  Object* b = Make("X");
  Object* c = Make("Y", nullptr, false);
  // The comma puts the tag on before Bring within one loop statement. c is inactive, so the finds
  // below must pass over it although it has the same tag.
  for (Object* o : {a, b, c}) o->tag = "Enemy", world->Bring(o);
  EXPECT_EQ(world->FindWithTag("Enemy"), a);
  EXPECT_EQ(world->FindAllWithTag("Enemy"), (std::vector<Object*>{a, b}));
  EXPECT_EQ(world->FindByName("X"), a);
  EXPECT_EQ(world->FindAllOfType<Recorder>().size(), 2u);
  a->SetActive(false);
  // With a switched off, the search moves on to the next match in creation order.
  EXPECT_EQ(world->FindWithTag("Enemy"), b);
  Object* child = Make("Kid", b);
  world->Bring(child);
  // The search starts at the object itself, so b's own Recorder wins over the one on Kid.
  EXPECT_EQ(b->GetComponentInChildren<Recorder>(), b->GetComponent<Recorder>());
  // a is named X as well, but it is inactive and has no Kid, so the path has to lead through b.
  EXPECT_EQ(world->FindByPath("X/Kid"), child);
}

TEST_F(CoreTest, SpawnCopiesTemplateRunsHooksInsideAndRemapsOwnReferences) {
  Object* t = world->NewTemplate("Bullet");
  t->tag = "BalaPlayer";
  auto* tr = t->AddComponent<Recorder>();
  Object* tip = world->NewObject("Tip", t);
  // This offset shows that the copy's rotation reaches its child. Turned by 90 degrees about z,
  // (0,1) becomes (-1,0), and from the spawn point (1,2) that lands on (0,2).
  tip->SetLocalPosition({0, 1, 0});
  // A reference from the template to its own child, the case where a plain pointer copy would
  // leave the clone pointing into the template.
  tr->partner = tip;
  tr->calls = 7;
  Object* host = world->NewObject("Host");
  // templ must be set before Bring, because Spawner spawns from its creation hook.
  host->AddComponent<Spawner>()->templ = t;
  world->Bring(host);
  auto* sp = host->GetComponent<Spawner>();
  ASSERT_NE(sp->made, nullptr);
  EXPECT_THAT(Take(), ElementsAre("Host:spawn-begin", "Bullet(Clone):create",
                                  "Bullet(Clone):enable", "Host:spawn-end"));
  Object* copy = sp->made;
  EXPECT_EQ(copy->tag, "BalaPlayer");
  auto* cr = copy->GetComponent<Recorder>();
  EXPECT_EQ(cr->calls, 7);
  ASSERT_EQ(copy->children().size(), 1u);
  EXPECT_EQ(cr->partner, copy->children()[0]);  // its own tip, not the template's
  EXPECT_NEAR(copy->children()[0]->Position().x, 0.f, 1e-5f);  // (1,2) + up turned by 90 deg
  EXPECT_NEAR(copy->children()[0]->Position().y, 2.f, 1e-5f);
  // Templates are live: later copies see a change made at run time.
  tr->calls = 9;
  Object* second = world->Spawn(t, {}, {});
  EXPECT_EQ(second->GetComponent<Recorder>()->calls, 9);
  // The template and the second copy have this tag too. The template is not found, and the first
  // copy comes earlier in creation order.
  EXPECT_EQ(world->FindWithTag("BalaPlayer"), copy);
  EXPECT_FALSE(t->activeInHierarchy());
}

TEST_F(CoreTest, DestroyIsDeferredAndDropsPendingCalls) {
  Object* a = Make("A");
  world->Bring(a);
  world->Frame(0.02f);
  Take();
  auto* r = a->GetComponent<Recorder>();
  // With no delay it would run in the very next frame, so only the Destroy below can keep it out
  // of the trace.
  r->ScheduleCall("Ping", 0.f);
  world->Destroy(a);
  EXPECT_EQ(world->FindByName("A"), a) << "still there until the end of the frame";
  world->Frame(0.02f);
  EXPECT_TRUE(Take().empty()) << "no hooks and no calls after Destroy";
  EXPECT_EQ(world->FindByName("A"), nullptr);
  // The call has left the scheduler itself; it is not merely skipped when it comes due.
  EXPECT_EQ(world->scheduler().Size(), 0u);
}

TEST_F(CoreTest, ReferencesIntoDestroyedObjectsBecomeNullWhenTheyGo) {
  Object* a = Make("A");
  Object* b = Make("B");
  // Never passed to Destroy itself, so the references to it test that destroying b clears what
  // points at b's children.
  Object* child = Make("Child", b);  // goes with its parent
  Object* keep = Make("Keep");
  Object* h = world->NewObject("H");
  auto* held = h->AddComponent<Holder>();
  auto rec = [](Object* o) { return o->GetComponent<Recorder>(); };
  held->obj = child;
  held->rec = rec(a);
  held->objs = {a, keep, child};
  held->recs = {rec(child), rec(keep)};
  // A template may name scene objects too, and its copies take what it holds.
  Object* t = world->NewTemplate("T");
  auto* inTemplate = t->AddComponent<Holder>();
  inTemplate->obj = a;
  inTemplate->rec = rec(keep);
  // t is left out because it is a template: it is never brought in, yet its references are cleared
  // like those of live objects.
  for (Object* o : {a, b, keep, h}) world->Bring(o);
  world->Frame(0.02f);

  world->Destroy(a);
  world->Destroy(b);
  EXPECT_EQ(held->obj, child) << "still there until the end of the frame";
  world->Frame(0.02f);
  EXPECT_EQ(held->obj, nullptr);
  EXPECT_EQ(held->rec, nullptr);
  // The list keeps its length of three, so index 1 still means keep for code that stored the
  // index.
  EXPECT_THAT(held->objs, ElementsAre(nullptr, keep, nullptr)) << "in place, not removed";
  EXPECT_THAT(held->recs, ElementsAre(nullptr, rec(keep)));
  EXPECT_EQ(inTemplate->obj, nullptr);
  EXPECT_EQ(inTemplate->rec, rec(keep));
  // A copy takes the template's fields as they are now. Had the template kept its pointer to a,
  // this copy would start with a dangling one.
  EXPECT_EQ(world->Spawn(t, {}, {})->GetComponent<Holder>()->obj, nullptr);
}

TEST_F(CoreTest, SurvivorsOfASceneLoadKeepNoReferenceIntoTheSceneOrItsTemplates) {
  SceneList list;
  list.entries = {{0, "Loader", ""}, {1, "Level", ""}};
  world->SetSceneList(list);
  // Both scenes make a template called "Shot", so finding one after the load does not tell whether
  // the old one went. The null in the held list does.
  world->SetSceneLoader([](World& w, const SceneEntry& e, std::string*) {
    w.NewTemplate("Shot");
    w.Bring(w.NewObject("In" + e.name));
    return true;
  });
  std::string err;
  // LoadSceneNow loads inside the call, while LoadScene further down waits for the end of the
  // frame.
  ASSERT_TRUE(world->LoadSceneNow(0, &err)) << err;
  Object* keeper = world->NewObject("Keeper");
  Object* own = world->NewObject("Own", keeper);
  auto* held = keeper->AddComponent<Holder>();
  // Two entries belong to the scene and must become null; the third is the keeper's child, which
  // survives along with its parent.
  held->objs = {world->FindByName("InLoader"), world->FindTemplate("Shot"), own};
  world->Bring(keeper);
  world->MarkSurvivesSceneLoads(keeper);
  world->LoadScene("Level");
  world->Frame(0.02f);
  ASSERT_NE(world->FindTemplate("Shot"), nullptr) << "the new scene's own";
  EXPECT_THAT(held->objs, ElementsAre(nullptr, nullptr, own));
}

TEST_F(CoreTest, DelayedCallsManyPerNameCancelPerComponentAndOrder) {
  Object* a = Make("A");
  Object* b = Make("B");
  world->Bring(a);
  world->Bring(b);
  auto* ra = a->GetComponent<Recorder>();
  auto* rb = b->GetComponent<Recorder>();
  ra->ScheduleCall("Ping", 0.04f);
  ra->ScheduleCall("Ping", 0.04f);
  ra->ScheduleCall("Pong", 0.04f);
  rb->ScheduleCall("Ping", 0.04f);
  // Both calls share a name and a due time and still count as two, as neither replaces the other.
  EXPECT_EQ(ra->PendingCalls("Ping"), 2);
  world->Frame(0.02f);
  Take();
  // The time is 0.02 and all four calls are due at 0.04, so this cancels before anything has run.
  ra->CancelCalls("Ping");
  EXPECT_EQ(ra->PendingCalls("Ping"), 0);
  EXPECT_EQ(ra->PendingCalls("Pong"), 1);
  EXPECT_EQ(rb->PendingCalls("Ping"), 1) << "cancelling touches only that component";
  world->Frame(0.02f);
  auto t = Take();
  std::vector<std::string> calls;
  // The trace also holds each Recorder's step and frame lines; only calls matter here.
  for (auto& s : t)
    if (s.find("ping") != std::string::npos || s.find("pong") != std::string::npos)
      calls.push_back(s);
  EXPECT_THAT(calls, ElementsAre("A:pong", "B:ping@40"));

  // Equal due times run in scheduling order; each scheduling is its own call.
  rb->ScheduleCall("Pong", 0.02f);
  ra->ScheduleCall("Ping", 0.02f);
  rb->ScheduleCall("Ping", 0.02f);
  world->Frame(0.02f);
  calls.clear();
  for (auto& s : Take())
    if (s.find("ping") != std::string::npos || s.find("pong") != std::string::npos)
      calls.push_back(s);
  EXPECT_THAT(calls, ElementsAre("B:pong", "A:ping@60", "B:ping@60"));
  // No operation has this name, so the request ends as an error in the log that quotes it.
  ra->ScheduleCall("Nope", 1.f);
  auto lines = svc.log.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().level, LogLevel::Error);
  EXPECT_NE(lines.back().text.find("Nope"), std::string::npos);
}

// An enemy's pattern: a call a frame per name, each due well after the next, so calls run off
// the middle of the component's list while others join it, and cancels come in between.
TEST_F(CoreTest, DelayedCallsRunningAndCancelledAmidManyKeepTheirCounts) {
  Object* a = Make("A");
  world->Bring(a);
  auto* r = a->GetComponent<Recorder>();
  int pings = 0, pongs = 0;  // scheduled and neither run nor cancelled
  // Takes the calls that ran off the expected counts, reading them from the trace and not from the
  // scheduler being tested. rfind with position 0 tests for a prefix.
  auto count = [&] {
    for (auto& s : Take()) {
      if (s.rfind("A:ping", 0) == 0) --pings;
      if (s.rfind("A:pong", 0) == 0) --pongs;
    }
  };
  for (int i = 0; i < 40; ++i) {
    if (i == 31) r->CancelCalls("Pong");  // none left: nothing to do, the pings stay
    r->ScheduleCall("Ping", 0.1f);
    ++pings;
    // Pongs wait 0.05 to 0.08 s, less than the pings' 0.1, so they leave from between pings that
    // were scheduled earlier and are still pending. Every third round adds none.
    if (i % 3 != 2) r->ScheduleCall("Pong", 0.05f + 0.01f * (i % 4)), ++pongs;
    if (i == 17 || i == 30) {
      r->CancelCalls("Pong");
      pongs = 0;
    }
    world->Frame(0.02f);
    count();
    ASSERT_EQ(r->PendingCalls("Ping"), pings) << "frame " << i;
    ASSERT_EQ(r->PendingCalls("Pong"), pongs) << "frame " << i;
    ASSERT_GE(pings, 1);
  }
  // Both names must still have calls pending here, or the two cancels below would have nothing to
  // remove.
  ASSERT_GT(pongs, 0);
  ASSERT_GT(pings, 0);
  r->CancelCalls("Pong");
  EXPECT_EQ(r->PendingCalls("Pong"), 0);
  EXPECT_EQ(world->scheduler().Size(), static_cast<size_t>(pings));
  r->CancelCalls("Ping");
  EXPECT_EQ(r->PendingCalls("Ping"), 0);
  EXPECT_EQ(world->scheduler().Size(), 0u);
}

TEST_F(CoreTest, CallsScheduledInAStepAreDueFromTheStepTime) {
  // Two steps in one frame: a call made in the first step falls due in the second frame.
  class Stepper : public Recorder {
   public:
    void OnPhysicsStep() override {
      if (!done) ScheduleCall("Ping", 0.02f), done = true;
    }
    // Stops the second step of the frame from scheduling another call.
    bool done = false;
  };
  // Naming the base lets Stepper use the "Ping" operation registered for Recorder.
  reg.AddDerived<Stepper, Recorder>("Stepper");
  Object* a = world->NewObject("S");
  a->AddComponent<Stepper>();
  world->Bring(a);
  world->Frame(0.04f);  // steps at 0.02 and 0.04; call due at 0.04 runs this frame
  auto t = Take();
  // The call is made at step time 0.02, so it is due at 0.04 and fits in this frame. Counted from
  // the frame's end it would be due at 0.06 and miss it.
  EXPECT_NE(std::find(t.begin(), t.end(), "S:ping@40"), t.end());
}

// A 0 s call made inside a delayed call waits for the next frame's pass, so a call that
// schedules itself again runs once a frame instead of looping in one pass; made in a frame
// hook, it runs in that same frame's pass.
TEST_F(CoreTest, ZeroDelayCallFromADelayedCallRunsInTheNextFrame) {
  class Chain : public Recorder {
   public:
    int left = 3;
    void Again() {
      Trace(*this, "again@" + std::to_string(static_cast<int>(Now() * 1000 + 0.5f)));
      // left starts at 3, so the third run brings it to 0 and schedules nothing more.
      if (--left > 0) ScheduleCall("Again", 0.f);
    }
    // Left empty to keep Recorder's step lines out of the exact lists below; OnFrame hides the
    // frame lines the same way.
    void OnPhysicsStep() override {}
    void OnFrame() override {
      if (fromFrame) ScheduleCall("Ping", 0.f), fromFrame = false;
    }
    bool fromFrame = false;
  };
  reg.AddDerived<Chain, Recorder>("Chain").Op("Again", &Chain::Again);
  Object* a = world->NewObject("C");
  auto* chain = a->AddComponent<Chain>();
  world->Bring(a);
  world->Frame(0.02f);
  Take();
  chain->ScheduleCall("Again", 0.f);
  // Frames end at 0.04, 0.06, 0.08 and 0.10. The chain uses the first three, and the fourth shows
  // that it stopped.
  for (int i = 0; i < 4; ++i) world->Frame(0.02f);
  EXPECT_THAT(Take(), ElementsAre("C:again@40", "C:again@60", "C:again@80"));
  chain->fromFrame = true;
  world->Frame(0.02f);
  EXPECT_THAT(Take(), ElementsAre("C:ping@120"));
}

TEST_F(CoreTest, SequencesPauseSecondsOrOneFrameAndStopWhenInactive) {
  Object* a = Make("A");
  world->Bring(a);
  auto* r = a->GetComponent<Recorder>();
  world->Frame(0.02f);
  Take();
  r->StartSequence("Blink");
  // Step 0 runs inside StartSequence, with no frame needed.
  EXPECT_THAT(Take(), ElementsAre("A:blink0"));
  std::vector<std::string> seen;
  // Eight frames reach past the last expected step at index 5, so a sequence that failed to end
  // would show up.
  for (int i = 0; i < 8; ++i) {
    world->Frame(0.02f);
    for (auto& s : Take())
      if (s.rfind("A:blink", 0) == 0) seen.push_back(s + "@" + std::to_string(i));
  }
  // 0.1 s after 0.02 is 0.12: frame index 4 (t = 0.12); the next step one frame later.
  EXPECT_THAT(seen, ElementsAre("A:blink1@4", "A:blink2@5"));
  r->StartSequence("Blink");
  a->SetActive(false);
  a->SetActive(true);
  // Switching the object off ended the sequence for good; switching it on again does not resume
  // it.
  EXPECT_EQ(world->RunningSequences(), 0u);
}

TEST_F(CoreTest, SceneLoadsReplaceObjectsKeepSurvivorsAndTheirCalls) {
  SceneList list;
  list.entries = {{0, "Loader", ""}, {1, "Level", ""}};
  world->SetSceneList(list);
  world->SetSceneLoader([this](World& w, const SceneEntry& e, std::string*) {
    Object* o = w.NewObject("In" + e.name);
    o->AddComponent<Recorder>();
    w.Bring(o);
    return true;
  });
  std::string err;
  ASSERT_TRUE(world->LoadSceneNow(0, &err)) << err;
  Object* keeper = Make("Keeper");
  world->Bring(keeper);
  world->MarkSurvivesSceneLoads(keeper);
  world->Frame(0.02f);
  // Half a second lies far beyond the frames run here, so both calls are still pending when the
  // scene changes.
  keeper->GetComponent<Recorder>()->ScheduleCall("Ping", 0.5f);
  world->FindByName("InLoader")->GetComponent<Recorder>()->ScheduleCall("Ping", 0.5f);
  Take();
  world->LoadScene("Level");
  EXPECT_NE(world->FindByName("InLoader"), nullptr) << "loads wait for the end of the frame";
  world->Frame(0.02f);
  auto t = Take();
  // Gives the index of an entry in the trace, or t.size() when it is absent, which is what the
  // Keeper check compares with.
  auto pos = [&](const std::string& s) { return std::find(t.begin(), t.end(), s) - t.begin(); };
  EXPECT_LT(pos("InLevel:create"), pos("InLevel:loaded:Level"));
  EXPECT_LT(pos("Keeper:frame"), pos("InLevel:create"));
  EXPECT_NE(pos("Keeper:loaded:Level"), static_cast<long>(t.size()));
  EXPECT_EQ(world->FindByName("InLoader"), nullptr);
  EXPECT_EQ(world->ActiveScene().buildIndex, 1);
  EXPECT_EQ(world->scheduler().Size(), 1u) << "only the survivor's call is left";
  world->Frame(0.02f);
  // Keeper has no first-frame line because it had one before the load. It was created before
  // InLevel, so it leads in the later passes.
  EXPECT_THAT(Take(), ElementsAre("InLevel:first", "Keeper:step", "InLevel:step", "Keeper:frame",
                                  "InLevel:frame"));
  // This index is not in the scene list, so no load is left waiting.
  world->LoadScene(99);
  EXPECT_FALSE(world->SceneLoadPending());
}

TEST_F(CoreTest, OneFrameRunsItsPhasesInContractOrder) {
  // Step hooks, first-frame of newcomers, presses, frame hooks, delayed calls, sequences,
  // animators, destroys, then a scene load.
  class Phases : public Recorder {
   public:
    void OnAnimate(float) override { Trace(*this, "animate"); }
  };
  reg.AddDerived<Phases, Recorder>("Phases");
  SceneList list;
  list.entries = {{3, "Next", ""}};
  world->SetSceneList(list);
  world->SetSceneLoader([](World& w, const SceneEntry&, std::string*) {
    if (gTrace) gTrace->push_back("load");
    return true;
  });
  // The two systems are plain callbacks, stubbed here to leave a mark where each runs in the
  // frame.
  world->pressSystem = [](World&) {
    if (gTrace) gTrace->push_back("press");
  };
  world->uiPointerSystem = [](World&) {
    if (gTrace) gTrace->push_back("ui");
  };
  Object* a = world->NewObject("A");
  auto* p = a->AddComponent<Phases>();
  world->Bring(a);
  world->Frame(0.02f);
  p->ScheduleCall("Pong", 0.f);
  p->StartSequence("Blink");
  p->ScheduleCall("Ping", 0.f);
  // Takes the build index, not the position: the list has a single entry, and its index is 3.
  world->LoadScene(3);
  world->Destroy(a);
  Take();
  // The destroy drops A's calls and sequence; a survivor shows the rest of the order.
  Object* b = world->NewObject("B");
  auto* q = b->AddComponent<Phases>();
  world->Bring(b);
  world->MarkSurvivesSceneLoads(b);
  q->ScheduleCall("Pong", 0.f);
  q->StartSequence("Blink");
  // Drops B's creation lines and blink0, which StartSequence has already run.
  Take();
  // The length matters twice: it holds five steps of 0.02 s, and it brings the 0.1 s pause after
  // blink0 to its end, so blink1 falls in this frame.
  world->Frame(0.1f);  // five steps
  EXPECT_THAT(Take(), ElementsAre("B:first", "B:step", "B:step", "B:step", "B:step", "B:step",
                                  "press", "ui", "B:frame", "B:pong", "B:blink1", "B:animate",
                                  "load", "B:loaded:Next"));
}

// Passes walk only the components whose type overrides the hook, yet keep the rules of a
// walk over every component: creation order across objects, a switch flipped on mid-pass
// counts at once, a destroy stops every later hook, a newcomer joins in its own order.
TEST_F(CoreTest, HookPassesSeeChangesMadeDuringThePassInCreationOrder) {
  class Toggler : public Component {
   public:
    Component* wake = nullptr;
    Object* doomed = nullptr;
    Object* grows = nullptr;
    bool armed = false;
    void OnPhysicsStep() override {
      if (!armed) return;
      // Cleared first, so the changes below happen in one pass and the later frame is quiet.
      armed = false;
      Trace(*this, "toggle");
      wake->enabled = true;
      Destroy(doomed);
      grows->AddComponent<Recorder>();
    }
  };
  class SelfDestroyer : public Recorder {
   public:
    bool armed = false;
    void OnPhysicsStep() override {
      Trace(*this, "step");
      // The step line is written before this, so S still shows its step but gets no frame hook
      // afterwards.
      if (armed) Destroy(&object());
    }
  };
  // Overrides a hook through its base only.
  class FrameBase : public Component {
   public:
    void OnFrame() override { Trace(*this, "base-frame"); }
  };
  // Adds nothing of its own, so the frame pass finds it only if an override inherited from a base
  // class counts.
  class FrameDerived : public FrameBase {};
  reg.Add<Toggler>("Toggler");
  reg.AddDerived<SelfDestroyer, Recorder>("SelfDestroyer");
  reg.Add<FrameDerived>("FrameDerived");

  Object* a = world->NewObject("A");
  auto* toggler = a->AddComponent<Toggler>();
  Object* s = world->NewObject("S");
  auto* selfDestroyer = s->AddComponent<SelfDestroyer>();
  Object* b = Make("B");
  Object* c = Make("C");
  Object* d = Make("D");
  Object* e = world->NewObject("E");
  e->AddComponent<FrameDerived>();
  // A comes first in creation order, so its step changes the others before the pass reaches them.
  for (Object* o : {a, s, b, c, d, e}) world->Bring(o);
  auto* late = c->GetComponent<Recorder>();
  late->enabled = false;  // started below, then off
  late->enabled = true;
  world->Frame(0.02f);
  late->enabled = false;
  toggler->wake = late;
  toggler->doomed = b;
  toggler->grows = d;
  toggler->armed = true;
  selfDestroyer->armed = true;
  Take();
  world->Frame(0.02f);
  // B is destroyed before its turn. C, just woken, steps in the same pass. D's new Recorder is
  // created inside AddComponent, misses this step pass, gets its first-frame hook and then runs
  // its frame hook after E, since order goes by when a component was made and not by its object.
  EXPECT_THAT(Take(), ElementsAre("A:toggle", "D:create", "D:enable", "S:step", "C:step",
                                  "D:step", "D:first", "C:frame", "D:frame", "E:base-frame",
                                  "D:frame"));
  // Now D's second Recorder steps too, giving D two step lines, while S and B have no lines left.
  world->Frame(0.02f);  // the destroyed are gone from every list
  EXPECT_THAT(Take(), ElementsAre("C:step", "D:step", "D:step", "C:frame", "D:frame",
                                  "E:base-frame", "D:frame"));
}

TEST_F(CoreTest, QuitRunsQuitHooksAndAsksToStop) {
  Object* a = Make("A");
  world->Bring(a);
  Take();
  world->Quit();
  // The hook has already run when Quit returns; no frame is needed in between.
  EXPECT_THAT(Take(), ElementsAre("A:quit"));
  EXPECT_TRUE(world->QuitRequested());
}

}  // namespace
}  // namespace bs
