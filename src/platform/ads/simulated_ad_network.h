#pragma once
// The game's own ad network for desktop and headless runs: each request fills with its
// network's fill rate after `latencySeconds` of the engine's real time, and a shown interstitial
// is drawn with the game's UI over everything: a full-screen canvas with an advert image (a press
// on it is the click-through) and a close button. An empty unit or placement identifier is
// refused with a failed load, as the real clients do.
//
// The AdMob-like client reports from a thread of its own, but when it reports is decided on the
// main thread: every event gets a due time on the engine's real-time clock, and at the start of
// the first frame at or past it (where the engine runs work handed to the main thread) the event
// is handed to the client's thread, and the main thread waits until that thread has run it and is
// idle again. Whatever its handlers hand over to the main thread is therefore queued before the
// frame goes on, in due order, and a headless run is a function of its seed, settings and input.
//
// Settings come from the environment when set: WR_AD_FILL_RATE (0..1, both networks),
// WR_ADMOB_FILL_RATE and WR_AUDIENCE_FILL_RATE (0..1, one network each, over the shared rate),
// WR_AD_LATENCY (real seconds). Fill decisions draw from one generator per network, seeded from
// `seed` (the run's --seed in the simulator).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_backend.h"
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr::ads {

struct AdMobEmitter;

struct SimulatedAdSettings {
  double fillRate = 1.0;                 // both networks, unless one has its own
  std::optional<double> admobFillRate;    // overrides fillRate for AdMob
  std::optional<double> audienceFillRate;  // overrides fillRate for the Audience Network
  double latencySeconds = 0.5;           // real seconds from a request to its answer
  std::uint64_t seed = 1;
  double admobFill() const { return admobFillRate.value_or(fillRate); }
  double audienceFill() const { return audienceFillRate.value_or(fillRate); }
  static SimulatedAdSettings fromEnvironment();
};

// The on-screen advert. Close and ClickThrough are the actions of its two buttons.
class SimulatedInterstitial : public Component {
 public:
  ~SimulatedInterstitial() override;
  void Close();
  void ClickThrough();
  static void describe(ComponentFields<SimulatedInterstitial>& f);

  struct Listener {
    virtual ~Listener() = default;
    virtual void viewClosed() = 0;
    virtual void viewClicked() = 0;
    virtual void viewGone() = 0;  // destroyed with its scene
  };
  Listener* listener = nullptr;
  // Builds the advert in the active scene; null when there is none.
  static SimulatedInterstitial* show(Engine& engine, const std::string& network, Listener& listener);
  void hide();
};

class SimulatedAdNetwork : public AdBackend {
 public:
  SimulatedAdNetwork(Engine& engine, SimulatedAdSettings settings);
  ~SimulatedAdNetwork() override;
  AdMobClient& admob() override;
  AudienceNetworkClient& audienceNetwork() override;
  Engine& engine() const { return engine_; }
  const SimulatedAdSettings& settings() const { return settings_; }
  enum class Network { AdMob, Audience };
  // Decides one request's fill. Main thread.
  bool fills(Network network);

  // The AdMob-like client's emissions, due on the engine's real-time clock (see above).
  class AdMobSchedule;
  AdMobSchedule& adMobSchedule() { return *schedule_; }

 private:
  class AdMob;
  class Audience;
  Engine& engine_;
  SimulatedAdSettings settings_;
  std::unique_ptr<AdMob> admob_;
  std::unique_ptr<Audience> audience_;
  struct Draws;
  std::unique_ptr<Draws> draws_;
  std::shared_ptr<AdMobSchedule> schedule_;
};

}  // namespace wr::ads
