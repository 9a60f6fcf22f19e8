#pragma once
// The Audience Network interstitial client as the game uses it. Its callbacks run on the main
// thread, in the frame ticks of the scene object the interstitial is registered with; an
// interstitial that is not registered delivers nothing.
#include <functional>
#include <memory>
#include <string>

namespace wr {
class SceneObject;
}

namespace wr::ads {

class AudienceNetworkInterstitial {
 public:
  virtual ~AudienceNetworkInterstitial() = default;
  virtual void RegisterForAdActivity(SceneObject& owner) = 0;

  std::function<void()> InterstitialAdDidLoad;
  std::function<void(const std::string& error)> InterstitialAdDidFailWithError;
  std::function<void()> InterstitialAdWillLogImpression;
  std::function<void()> InterstitialAdDidClick;
  std::function<void()> InterstitialAdDidClose;

  virtual void LoadAd() = 0;
  // False when nothing is loaded.
  virtual bool Show() = 0;
  // No callback runs after it.
  virtual void Dispose() = 0;
};

class AudienceNetworkClient {
 public:
  virtual ~AudienceNetworkClient() = default;
  virtual std::unique_ptr<AudienceNetworkInterstitial> CreateInterstitial(const std::string& placementId) = 0;
};

}  // namespace wr::ads
