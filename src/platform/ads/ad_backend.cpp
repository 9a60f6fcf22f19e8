/*
 * Hands out the backend in use: an installed one wins, otherwise a simulated network is built on
 * first request and kept while the engine stays the same.
 */
#include "platform/ads/ad_backend.h"

#include <memory>
#include <optional>

#include "platform/ads/simulated_ad_network.h"

namespace wr::ads {

namespace {
AdBackend* installed = nullptr;
std::unique_ptr<SimulatedAdNetwork> simulated;
std::optional<SimulatedAdSettings> configured;
}  // namespace

AdBackend& adBackend(Engine& engine) {
  if (installed) return *installed;
  // A different engine gets a fresh network, whose draws start over from the seed.
  if (!simulated || &simulated->engine() != &engine)
    simulated = std::make_unique<SimulatedAdNetwork>(engine, configured ? *configured : SimulatedAdSettings::fromEnvironment());
  return *simulated;
}

void setAdBackend(AdBackend* backend) { installed = backend; }

void configureSimulatedAds(const SimulatedAdSettings& settings) {
  configured = settings;
  simulated.reset();
}

}  // namespace wr::ads
