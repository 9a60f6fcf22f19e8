#pragma once
// The subscribed handlers of one AdMob-like interstitial, shared by its backends. Handlers are
// copied under the lock and run outside it, on the client's own thread; once detached, no
// handler runs again.
#include <mutex>
#include <vector>

#include "platform/ads/admob_client.h"

namespace wr::ads {

class AdMobEvents {
 public:
  enum class Kind { Loaded, FailedToLoad, Opening, Closed, LeavingApplication };

  void add(Kind k, AdEventHandler h) {
    std::lock_guard lock(mutex_);
    plain_.push_back({k, std::move(h)});
  }
  void addFailed(AdFailedHandler h) {
    std::lock_guard lock(mutex_);
    failed_.push_back(std::move(h));
  }
  void detach() {
    std::lock_guard lock(mutex_);
    detached_ = true;
    plain_.clear();
    failed_.clear();
  }
  void fire(Kind k) {
    std::vector<AdEventHandler> run;
    {
      std::lock_guard lock(mutex_);
      if (detached_) return;
      for (auto& [kind, h] : plain_)
        if (kind == k) run.push_back(h);
    }
    for (auto& h : run) h();
  }
  void fireFailed(const std::string& message) {
    std::vector<AdFailedHandler> run;
    {
      std::lock_guard lock(mutex_);
      if (detached_) return;
      run = failed_;
    }
    for (auto& h : run) h(message);
  }

 private:
  std::mutex mutex_;
  bool detached_ = false;
  std::vector<std::pair<Kind, AdEventHandler>> plain_;
  std::vector<AdFailedHandler> failed_;
};

}  // namespace wr::ads
