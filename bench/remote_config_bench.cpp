// What the boot spends on the remote configuration file: cutting the "AdGroup" elements and
// reading the three "Ads" objects it uses, against parsing the same text whole with
// nlohmann-json. A file as the game serves it (a few KB) and one of about 1 MB.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "frontend/json_helper.h"
#include "frontend/remote_info.h"

namespace {

using namespace wr;

std::string element(int i) {
  // The shape of a real entry: an "Ads" object among bookkeeping keys of the hosting side.
  const std::string n = std::to_string(i);
  return "    {\n      \"Name\": \"Campaign " + n + "\",\n      \"Enabled\": true,\n      \"Weight\": " + n +
         ",\n      \"Tags\": [\"menu\", \"race\", \"level-select\"],\n      \"Ads\": {\n"
         "        \"Imagen\": \"https://cdn.example.com/promo/worksite-rush-" + n + ".png\",\n"
         "        \"URL\": \"https://play.example.com/store/apps/details?id=com.example.game" + n + "\",\n"
         "        \"google_id\": \"ca-app-pub-3940256099942544~3347511713\",\n"
         "        \"google_inter_1\": \"ca-app-pub-3940256099942544/1033173712\",\n"
         "        \"google_inter_2\": \"ca-app-pub-3940256099942544/1033173712\",\n"
         "        \"facebook_id\": \"1234567890123456\",\n"
         "        \"facebook_inter_1\": \"1234567890123456_1111111111111111\",\n"
         "        \"facebook_inter_2\": \"1234567890123456_2222222222222222\"\n"
         "      },\n      \"Schedule\": {\"from\": \"2026-01-01\", \"to\": \"2026-12-31\", \"hours\": [8, 22]}\n    }";
}

std::string configuration(std::size_t atLeastBytes) {
  std::string out = "{\n  \"Version\": 7,\n  \"Updated\": \"2026-12-01T10:00:00Z\",\n  \"AdGroup\": [\n";
  for (int i = 0; i < 4 || out.size() < atLeastBytes; ++i) out += (i ? ",\n" : "") + element(i);
  return out + "\n  ]\n}\n";
}

// What the boot does with the text: the elements, then the first "Ads" object of 0, 1 and 3.
void extract(const std::string& text, benchmark::State& state) {
  const auto elements = JsonHelper::GetJsonObjectArray(text, "AdGroup");
  if (!elements.found() || elements.value.size() < 4) state.SkipWithError("bad file");
  for (const std::size_t i : {std::size_t{3}, std::size_t{1}, std::size_t{0}}) {
    const auto ads = JsonHelper::GetJsonObject(elements.value[i], "Ads");
    auto info = RemoteInfo::FromJson(ads.value);
    benchmark::DoNotOptimize(info);
  }
}

void BM_RemoteConfigExtraction(benchmark::State& state) {
  const std::string text = configuration(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) extract(text, state);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["file_bytes"] = static_cast<double>(text.size());
}

void BM_RemoteConfigFullParse(benchmark::State& state) {
  const std::string text = configuration(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["file_bytes"] = static_cast<double>(text.size());
}

BENCHMARK(BM_RemoteConfigExtraction)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoteConfigFullParse)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
