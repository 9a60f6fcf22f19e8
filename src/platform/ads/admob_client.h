#pragma once
// The AdMob interstitial client as the game uses it. Its events are reported from a thread of
// the client's own, never from the main thread: a handler must only hand work over (to a
// MainThreadQueue), never touch the scene. Handlers are subscribed before LoadAd; after
// Destroy (or the interstitial's destruction) no handler runs again.
#include <functional>
#include <memory>
#include <string>

namespace wr::ads {

// A default ad request: no keywords, no test devices, no extras.
struct AdRequest {
  static AdRequest Default() { return {}; }
};

using AdEventHandler = std::function<void()>;
using AdFailedHandler = std::function<void(const std::string& message)>;

class AdMobInterstitial {
 public:
  virtual ~AdMobInterstitial() = default;
  // Each adds one handler; handlers run in subscription order.
  virtual void OnAdLoaded(AdEventHandler h) = 0;  // the game does not use it
  virtual void OnAdFailedToLoad(AdFailedHandler h) = 0;
  virtual void OnAdOpening(AdEventHandler h) = 0;
  virtual void OnAdClosed(AdEventHandler h) = 0;
  virtual void OnAdLeavingApplication(AdEventHandler h) = 0;

  virtual void LoadAd(const AdRequest& request) = 0;
  // False once destroyed.
  virtual bool IsLoaded() const = 0;
  // Full screen, over the game. Main thread.
  virtual void Show() = 0;
  virtual void Destroy() = 0;
};

class AdMobClient {
 public:
  virtual ~AdMobClient() = default;
  virtual void Initialize(const std::string& appId) = 0;
  virtual std::unique_ptr<AdMobInterstitial> CreateInterstitial(const std::string& adUnitId) = 0;
};

}  // namespace wr::ads
