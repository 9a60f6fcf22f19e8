#pragma once
// Which ad clients the managers get: the simulated ad network unless a test (or a run mode)
// installs another backend. Process-wide; set it from the main thread before scenes load.
#include "platform/ads/admob_client.h"
#include "platform/ads/audience_network_client.h"

namespace wr {
class Engine;
}

namespace wr::ads {

class AdBackend {
 public:
  virtual ~AdBackend() = default;
  virtual AdMobClient& admob() = 0;
  virtual AudienceNetworkClient& audienceNetwork() = 0;
};

// The installed backend, or the simulated network drawing into `engine`'s scenes.
AdBackend& adBackend(Engine& engine);
// Null restores the simulated network.
void setAdBackend(AdBackend* backend);

struct SimulatedAdSettings;
// The settings of the simulated network from now on (the run modes pass the run's seed and the
// environment's settings); the next request builds it afresh. Until then it reads the environment.
void configureSimulatedAds(const SimulatedAdSettings& settings);

// Installs a backend for the life of a scope (tests).
class ScopedAdBackend {
 public:
  explicit ScopedAdBackend(AdBackend& b) { setAdBackend(&b); }
  ~ScopedAdBackend() { setAdBackend(nullptr); }
  ScopedAdBackend(const ScopedAdBackend&) = delete;
  ScopedAdBackend& operator=(const ScopedAdBackend&) = delete;
};

}  // namespace wr::ads
