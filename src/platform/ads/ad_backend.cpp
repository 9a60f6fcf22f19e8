#include "platform/ads/ad_backend.h"

#include <memory>

#include "platform/ads/simulated_ad_network.h"

namespace wr::ads {

namespace {
AdBackend* installed = nullptr;
std::unique_ptr<SimulatedAdNetwork> simulated;
}  // namespace

AdBackend& adBackend(Engine& engine) {
  if (installed) return *installed;
  if (!simulated || &simulated->engine() != &engine)
    simulated = std::make_unique<SimulatedAdNetwork>(engine, SimulatedAdSettings::fromEnvironment());
  return *simulated;
}

void setAdBackend(AdBackend* backend) { installed = backend; }

}  // namespace wr::ads
