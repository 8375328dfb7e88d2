// Enemies schedule one delayed call every physics step (about 50 pending each at 1 s) and
// now and then cancel all of theirs by name; this measures the scheduler under that load.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/services/random.h"
#include "platform/services/services.h"

namespace {

class Watcher : public bs::Component {
 public:
  int index = 0;
  int runs = 0;
  void OnPhysicsStep() override {
    ++step_;
    // A sighting every 100 steps, staggered per enemy: drop the pending returns to patrol.
    if ((step_ + index) % 100 == 0) CancelCalls("FinDetectar");
    ScheduleCall("FinDetectar", 1.0f);
  }
  void FinDetectar() { ++runs; }

 private:
  int step_ = 0;
};

void BM_EnemyLikeDelayedCalls(benchmark::State& state) {
  bs::Registry reg;
  reg.Add<Watcher>("Watcher").Op("FinDetectar", &Watcher::FinDetectar);
  bs::Services services;
  bs::World world(reg, services);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    bs::Object* o = world.NewObject("Enemy" + std::to_string(i));
    o->AddComponent<Watcher>()->index = i;
    world.Bring(o);
  }
  for (int i = 0; i < 60; ++i) world.Frame(0.02f);  // reach the steady ~50 pending each
  auto& s = world.scheduler();
  uint64_t scheduled0 = s.scheduledTotal, run0 = s.runTotal, cancelled0 = s.cancelledTotal;
  for (auto _ : state) world.Frame(0.02f);
  state.counters["pending"] = static_cast<double>(s.Size());
  state.counters["scheduled/s"] =
      benchmark::Counter(static_cast<double>(s.scheduledTotal - scheduled0),
                         benchmark::Counter::kIsRate);
  state.counters["run/s"] =
      benchmark::Counter(static_cast<double>(s.runTotal - run0), benchmark::Counter::kIsRate);
  state.counters["cancelled/s"] = benchmark::Counter(
      static_cast<double>(s.cancelledTotal - cancelled0), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnemyLikeDelayedCalls)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
