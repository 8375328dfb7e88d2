#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "support/test_services.h"

namespace bs {
namespace {

// What ran, in order, as (caller, operation).
struct Ran {
  int who;
  int op;
  bool operator==(const Ran& o) const { return who == o.who && op == o.op; }
};
std::vector<Ran>* gRan = nullptr;

// The order the calls must run in, kept beside the scheduler: by due time, then by scheduling.
struct Expected {
  double due;
  uint64_t seq;
  int who, op;
};
std::vector<Expected>* gModel = nullptr;
uint64_t gSeq = 0;

const char* const kOps[] = {"Tick", "Tock", "Chain"};

class Caller : public Component {
 public:
  int id = 0;
  void Schedule(int op, float delay) {
    gModel->push_back({world().NowPrecise() + delay, gSeq++, id, op});
    ScheduleCall(kOps[op], delay);
  }
  void Cancel(int op) {
    gModel->erase(std::remove_if(gModel->begin(), gModel->end(),
                                 [&](const Expected& e) { return e.who == id && e.op == op; }),
                  gModel->end());
    CancelCalls(kOps[op]);
  }
  void Tick() { gRan->push_back({id, 0}); }
  void Tock() { gRan->push_back({id, 1}); }
  // Calls made while calls run wait for the next pass, overdue or not.
  void Chain() {
    gRan->push_back({id, 2});
    Schedule(0, (id % 2) ? 0.f : -1.f);
  }
};

class SchedulerTest : public ::testing::Test {
 protected:
  SchedulerTest() {
    reg.Add<Caller>("Caller")
        .Op("Tick", &Caller::Tick)
        .Op("Tock", &Caller::Tock)
        .Op("Chain", &Caller::Chain);
    world = std::make_unique<World>(reg, svc.Bundle());
    gRan = &ran;
    gModel = &model;
    gSeq = 0;
  }
  ~SchedulerTest() override { gRan = nullptr, gModel = nullptr; }
  Caller* Make(int id) {
    Object* o = world->NewObject("C" + std::to_string(id));
    auto* c = o->AddComponent<Caller>();
    c->id = id;
    world->Bring(o);
    return c;
  }
  // One frame; what ran must be what the model says was due, in its order.
  void FrameAndCheck(float dt, int frame) {
    const double now = world->NowPrecise() + dt;
    std::vector<Expected> due;
    for (const Expected& e : model)
      if (e.due <= now + 1e-7) due.push_back(e);
    std::sort(due.begin(), due.end(), [](const Expected& a, const Expected& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    model.erase(std::remove_if(model.begin(), model.end(),
                               [&](const Expected& e) { return e.due <= now + 1e-7; }),
                model.end());
    ran.clear();
    world->Frame(dt);
    std::vector<Ran> want;
    for (const Expected& e : due) want.push_back({e.who, e.op});
    ASSERT_EQ(ran.size(), want.size()) << "frame " << frame;
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_TRUE(ran[i] == want[i])
          << "frame " << frame << ", call " << i << ": ran " << ran[i].who << "/" << ran[i].op
          << ", expected " << want[i].who << "/" << want[i].op;
    ASSERT_EQ(world->scheduler().Size(), model.size()) << "frame " << frame;
  }

  Registry reg;
  test::TestServices svc;
  std::unique_ptr<World> world;
  std::vector<Ran> ran;
  std::vector<Expected> model;
};

// Enemies' one delay per name, ties between callers and within one, more distinct delays
// than the scheduler keeps in order by themselves, overdue and never-due calls, cancels, and
// calls made while calls run: always by due time, then by scheduling order.
TEST_F(SchedulerTest, CallsRunByDueTimeThenSchedulingOrderWhateverTheMix) {
  std::vector<Caller*> callers;
  for (int i = 0; i < 12; ++i) callers.push_back(Make(i));
  uint32_t rng = 99;
  auto next = [&](uint32_t n) {
    rng = rng * 1664525u + 1013904223u;
    return (rng >> 8) % n;
  };
  const float kFixed[] = {0.02f, 0.1f, 0.5f, 1.f, 0.2f};
  for (int frame = 0; frame < 400; ++frame) {
    for (Caller* c : callers) {
      // The enemies' way: one of two delays every step.
      c->Schedule(c->id % 2, kFixed[c->id % 5]);
      const uint32_t r = next(100);
      if (r < 20) {
        c->Schedule(next(2), 0.01f * static_cast<float>(next(90)));  // many distinct delays
      } else if (r < 24) {
        c->Schedule(2, 0.04f);
      } else if (r < 26) {
        c->Schedule(0, -0.5f * static_cast<float>(next(3)));  // overdue
      } else if (r < 27) {
        c->Schedule(1, std::numeric_limits<float>::infinity());
      } else if (r < 28) {
        c->Schedule(1, -std::numeric_limits<float>::infinity());
      } else if (r < 31) {
        c->Cancel(next(3));
      }
    }
    // Long and short frames, so passes take several steps' worth of calls or none.
    const float dt = frame % 7 == 3 ? 0.07f : frame % 5 == 1 ? 0.005f : 0.02f;
    ASSERT_NO_FATAL_FAILURE(FrameAndCheck(dt, frame));
  }
  ASSERT_GT(world->scheduler().runTotal, 5000u);
  EXPECT_TRUE(svc.log.Lines().empty());
}

// A delay that is not a number has no due time: refused with an error that names the call,
// the component and the object; the calls around it are untouched. An infinite delay stays
// pending until cancelled, an overdue call runs at the next pass ahead of calls due later.
TEST_F(SchedulerTest, NotANumberDelayIsRefusedInfiniteNeverRunsNegativeIsOverdue) {
  Caller* a = Make(0);
  a->Schedule(0, 0.04f);
  a->ScheduleCall("Tock", std::nanf(""));
  EXPECT_EQ(a->PendingCalls("Tock"), 0);
  EXPECT_EQ(world->scheduler().Size(), 1u);
  auto lines = svc.log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  for (const char* part : {"\"Tock\"", "Caller", "\"C0\"", "not a number"})
    EXPECT_NE(lines[0].text.find(part), std::string::npos) << lines[0].text;

  a->Schedule(1, std::numeric_limits<float>::infinity());
  a->Schedule(1, -0.3f);
  ASSERT_NO_FATAL_FAILURE(FrameAndCheck(0.02f, 0));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_TRUE(ran[0] == (Ran{0, 1})) << "the overdue call first";
  ASSERT_NO_FATAL_FAILURE(FrameAndCheck(0.02f, 1));
  EXPECT_EQ(ran.size(), 1u);
  for (int i = 0; i < 50; ++i) world->Frame(1.f);
  EXPECT_EQ(a->PendingCalls("Tock"), 1) << "never due";
  a->CancelCalls("Tock");
  EXPECT_EQ(world->scheduler().Size(), 0u);
}

}  // namespace
}  // namespace bs
