#pragma once
// Main-thread delivery of Audience Network callbacks: an interstitial registered with a scene
// object queues its callbacks here, and a small component on that object runs them in its
// frame ticks. The queue outlives neither side's use: each holds it shared, and an
// interstitial that is disposed or destroyed clears its owner so that nothing reaches it.
#include <functional>
#include <memory>
#include <vector>

#include "platform/component.h"

namespace wr::ads {

struct AdActivityQueue {
  std::vector<std::function<void()>> pending;  // main thread only
  void post(std::function<void()> f) { pending.push_back(std::move(f)); }
};

class AdActivityPump : public Component {
 public:
  std::vector<std::shared_ptr<AdActivityQueue>> queues;
  void frameTick() override {
    for (std::size_t i = 0; i < queues.size(); ++i) {
      auto q = queues[i];  // a callback may register another interstitial
      std::vector<std::function<void()>> batch;
      batch.swap(q->pending);
      for (auto& f : batch) f();
    }
  }
  // The pump of an object, added on first use.
  static AdActivityPump& on(SceneObject& o) {
    if (auto* p = o.getComponent<AdActivityPump>()) return *p;
    return o.addComponent<AdActivityPump>();
  }
};

}  // namespace wr::ads
