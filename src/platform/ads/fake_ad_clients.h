#pragma once
// Scriptable ad clients for tests: the test decides when an interstitial loads, fails, opens,
// closes, is clicked or the player leaves the application. AdMob events are fired from a
// thread of the fake's own, as the real client does; Audience Network callbacks are delivered
// in the frame ticks of the object the interstitial is registered with.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_activity.h"
#include "platform/ads/ad_backend.h"
#include "platform/ads/admob_events.h"
#include "platform/ads/event_thread.h"

namespace wr::ads {

class FakeAdMobInterstitial final : public AdMobInterstitial {
 public:
  explicit FakeAdMobInterstitial(std::string unit) : unitId(std::move(unit)) {}
  ~FakeAdMobInterstitial() override { events_->detach(); }
  void OnAdLoaded(AdEventHandler h) override { events_->add(AdMobEvents::Kind::Loaded, std::move(h)); }
  void OnAdFailedToLoad(AdFailedHandler h) override { events_->addFailed(std::move(h)); }
  void OnAdOpening(AdEventHandler h) override { events_->add(AdMobEvents::Kind::Opening, std::move(h)); }
  void OnAdClosed(AdEventHandler h) override { events_->add(AdMobEvents::Kind::Closed, std::move(h)); }
  void OnAdLeavingApplication(AdEventHandler h) override { events_->add(AdMobEvents::Kind::LeavingApplication, std::move(h)); }
  void LoadAd(const AdRequest&) override { ++loadRequests; }
  bool IsLoaded() const override { return !destroyed && loaded_->load(); }
  void Show() override { ++shown; }
  void Destroy() override {
    destroyed = true;
    events_->detach();
  }

  // ---- script: each fires on the fake's own thread ----
  void load() {
    auto loaded = loaded_;
    auto events = events_;
    thread_.post([loaded, events] {
      loaded->store(true);
      events->fire(AdMobEvents::Kind::Loaded);
    });
  }
  void failToLoad(std::string message) {
    auto events = events_;
    thread_.post([events, message] { events->fireFailed(message); });
  }
  void open() { fire(AdMobEvents::Kind::Opening); }
  void close() { fire(AdMobEvents::Kind::Closed); }
  void leaveApplication() { fire(AdMobEvents::Kind::LeavingApplication); }
  // Waits until the fake's thread has fired everything scripted so far.
  void flush() { thread_.waitIdle(); }

  std::string unitId;
  int loadRequests = 0;
  int shown = 0;
  bool destroyed = false;

 private:
  void fire(AdMobEvents::Kind k) {
    auto events = events_;
    thread_.post([events, k] { events->fire(k); });
  }
  std::shared_ptr<AdMobEvents> events_ = std::make_shared<AdMobEvents>();
  std::shared_ptr<std::atomic<bool>> loaded_ = std::make_shared<std::atomic<bool>>(false);
  EventThread thread_;
};

class FakeAudienceInterstitial final : public AudienceNetworkInterstitial {
 public:
  explicit FakeAudienceInterstitial(std::string placement) : placementId(std::move(placement)) {}
  ~FakeAudienceInterstitial() override { *alive_ = false; }
  void RegisterForAdActivity(SceneObject& owner) override {
    queue_ = std::make_shared<AdActivityQueue>();
    AdActivityPump::on(owner).queues.push_back(queue_);
    registered = &owner;
  }
  void LoadAd() override { ++loadRequests; }
  bool Show() override {
    if (disposed || !loaded) return false;
    loaded = false;
    ++shown;
    return true;
  }
  void Dispose() override {
    disposed = true;
    *alive_ = false;
  }

  // ---- script: delivered at the registered object's next frame tick ----
  void load() {
    deliver([this] {
      loaded = true;
      call(InterstitialAdDidLoad);
    });
  }
  void fail(std::string error) {
    deliver([this, error] {
      if (auto f = InterstitialAdDidFailWithError) f(error);
    });
  }
  void logImpression() { deliver([this] { call(InterstitialAdWillLogImpression); }); }
  void click() { deliver([this] { call(InterstitialAdDidClick); }); }
  void close() { deliver([this] { call(InterstitialAdDidClose); }); }

  std::string placementId;
  SceneObject* registered = nullptr;
  int loadRequests = 0;
  int shown = 0;
  bool loaded = false;
  bool disposed = false;

 private:
  static void call(const std::function<void()>& f) {
    if (auto copy = f) copy();
  }
  void deliver(std::function<void()> f) {
    if (!queue_) return;
    std::weak_ptr<bool> alive = alive_;
    queue_->post([alive, f] {
      if (auto a = alive.lock(); a && *a) f();
    });
  }
  std::shared_ptr<AdActivityQueue> queue_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Keeps a raw pointer to every interstitial it created so a test can script it; a pointer
// dangles once the manager has destroyed its interstitial.
class FakeAdBackend final : public AdBackend {
 public:
  struct AdMob final : AdMobClient {
    void Initialize(const std::string& appId) override { initialized.push_back(appId); }
    std::unique_ptr<AdMobInterstitial> CreateInterstitial(const std::string& unit) override {
      auto i = std::make_unique<FakeAdMobInterstitial>(unit);
      created.push_back(i.get());
      return i;
    }
    std::vector<std::string> initialized;
    std::vector<FakeAdMobInterstitial*> created;
  };
  struct Audience final : AudienceNetworkClient {
    std::unique_ptr<AudienceNetworkInterstitial> CreateInterstitial(const std::string& placement) override {
      auto i = std::make_unique<FakeAudienceInterstitial>(placement);
      created.push_back(i.get());
      return i;
    }
    std::vector<FakeAudienceInterstitial*> created;
  };
  AdMobClient& admob() override { return admobClient; }
  AudienceNetworkClient& audienceNetwork() override { return audienceClient; }
  AdMob admobClient;
  Audience audienceClient;
};

}  // namespace wr::ads
