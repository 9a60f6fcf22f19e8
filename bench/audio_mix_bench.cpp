// The audio callback's cost: one 1024-frame buffer (23 ms of sound at 44.1 kHz) mixed from a
// number of playing voices at mixed pitches. It must stay far below the buffer's own length.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"

namespace {

void BM_MixBuffer(benchmark::State& state) {
  wr::AudioMixer mixer;
  const char* names[] = {"engine", "siren", "skid", "water"};
  for (int i = 0; i < state.range(0); ++i)
    mixer.start(wr::AudioClip::named(names[i % 4]), 0.2f, 0.7f + 0.1f * float(i % 7), true);
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    mixer.mix(out.data(), 1024, 44100);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
