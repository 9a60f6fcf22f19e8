#pragma once
// The game's own ad network for desktop and headless runs: each request fills with
// `fillRate` after `latencySeconds` of wall-clock time, and a shown interstitial is drawn with
// the game's UI over everything: a full-screen canvas with an advert image (a press on it is
// the click-through) and a close button. The AdMob-like client reports from a thread of its own.
// Settings come from the environment when set: WR_AD_FILL_RATE (0..1), WR_AD_LATENCY (seconds).
#include <memory>
#include <string>

#include "platform/ads/ad_backend.h"
#include "platform/component.h"
#include "platform/component_registry.h"

namespace wr::ads {

struct SimulatedAdSettings {
  double fillRate = 1.0;
  double latencySeconds = 0.5;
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
  // Decides one request's fill (thread-safe).
  bool fills();

 private:
  class AdMob;
  class Audience;
  Engine& engine_;
  SimulatedAdSettings settings_;
  std::unique_ptr<AdMob> admob_;
  std::unique_ptr<Audience> audience_;
  struct Rng;
  std::unique_ptr<Rng> rng_;
};

}  // namespace wr::ads
