// What the window host makes before its first frame (sprites, glyphs, sounds) and what the
// music costs as it plays. The start-to-first-frame budget is 0.5 s in all.
#include <benchmark/benchmark.h>

#include "art/atlas.h"
#include "art/dump.h"
#include "art/sounds.h"
#include "platform/render/font.h"

namespace {

void BM_BuildGameAtlas(benchmark::State& state) {
  for (auto _ : state) {
    // The atlas lives for one pass only, so each timing covers a full build plus its destruction.
    bs::Atlas atlas = bs::art::BuildGameAtlas();
    benchmark::DoNotOptimize(atlas.rgba.data());
  }
}
// Reported in milliseconds, so the four figures can be added up against the 500 ms budget.
BENCHMARK(BM_BuildGameAtlas)->Unit(benchmark::kMillisecond);

void BM_LoadFont(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh font each pass, so no load starts from an object an earlier pass filled.
    bs::Font font;
    std::string error;
    if (!font.Load(bs::art::kGameFontPath, &error)) {
      // Marks the run as failed with the loader's message but does not leave the loop, hence the
      // break.
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(font.sdf.data());
  }
}
BENCHMARK(BM_LoadFont)->Unit(benchmark::kMillisecond);

void BM_BuildGameSounds(benchmark::State& state) {
  for (auto _ : state) {
    auto clips = bs::art::BuildGameSounds();
    benchmark::DoNotOptimize(clips.data());
  }
}
BENCHMARK(BM_BuildGameSounds)->Unit(benchmark::kMillisecond);

// What the music costs while it plays: one second of a chapter's track.
void BM_MusicSecond(benchmark::State& state) {
  auto music = bs::art::OpenMusic(5);
  std::vector<int16_t> second(44100);
  for (auto _ : state) {
    music->Read(second.data(), static_cast<int>(second.size()));
    benchmark::DoNotOptimize(second.data());
  }
}
BENCHMARK(BM_MusicSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
