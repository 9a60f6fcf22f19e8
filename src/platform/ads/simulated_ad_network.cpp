/*
 * Plays both ad networks inside the running game: a seeded draw decides each request, the outcome
 * arrives after a set latency, and a shown ad is a canvas built in the active scene. AdMob-like
 * events wait in a main-thread schedule, which hands them to the interstitial's own thread and
 * waits for it. Audience Network callbacks run in the ticks of the registered scene object, so
 * registering has to come before loading. The advert reports a close, a click or its own
 * destruction to the interstitial that showed it, and whichever of the two goes first clears the
 * other's pointer.
 */
#include "platform/ads/simulated_ad_network.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/ads/ad_activity.h"
#include "platform/ads/admob_events.h"
#include "platform/ads/event_thread.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace wr::ads {

namespace {
// A rate from the environment, or nothing when unset or not a number.
std::optional<double> rateFromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // The whole text must be a number, so "0.5x" is refused; strtod also accepts "inf" and "nan",
  // which the finite test drops. What passes is clamped, so 1.7 becomes 1.
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  return std::clamp(v, 0.0, 1.0);
}
}  // namespace

SimulatedAdSettings SimulatedAdSettings::fromEnvironment() {
  SimulatedAdSettings s;
  if (auto fill = rateFromEnvironment("WR_AD_FILL_RATE")) s.fillRate = *fill;
  s.admobFillRate = rateFromEnvironment("WR_ADMOB_FILL_RATE");
  s.audienceFillRate = rateFromEnvironment("WR_AUDIENCE_FILL_RATE");
  if (const char* latency = std::getenv("WR_AD_LATENCY")) {
    char* end = nullptr;
    const double v = std::strtod(latency, &end);
    // Text that is empty or not wholly a number leaves the default latency in place; a negative
    // one such as "-2" becomes 0.
    if (*latency && *end == '\0' && std::isfinite(v)) s.latencySeconds = std::max(0.0, v);
  }
  return s;
}

// ---- the on-screen advert ----

SimulatedInterstitial::~SimulatedInterstitial() {
  // Reached with a listener still set when the scene ends under an open advert; the interstitial
  // must then forget its pointer to this view.
  if (listener) listener->viewGone();
}

void SimulatedInterstitial::hide() {
  // Cleared first so that nothing is reported after hiding, neither by a button nor by the
  // destructor, which may run long after the interstitial is gone.
  listener = nullptr;
  object().setActive(false);  // objects live until their scene ends
}

void SimulatedInterstitial::Close() {
  // Copied because hide() clears the member; the advert is already inactive when the listener
  // hears of it.
  Listener* l = listener;
  hide();
  if (l) l->viewClosed();
}

void SimulatedInterstitial::ClickThrough() {
  Listener* l = listener;
  hide();
  if (l) l->viewClicked();
}

void SimulatedInterstitial::describe(ComponentFields<SimulatedInterstitial>& f) {
  // bind() looks the operations up by these names, so a rename here has to be made in show() too.
  f.action("Close", &SimulatedInterstitial::Close).action("ClickThrough", &SimulatedInterstitial::ClickThrough);
}

namespace {
UiRect& rect(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
  auto& r = o.addComponent<UiRect>();
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}
void label(Scene& scene, SceneObject& parent, const std::string& name, const std::string& text, float size, Vec2 pos) {
  SceneObject& o = scene.createObject(name, &parent);
  rect(o, {0, 0}, {1, 1}, pos, {0, 0});
  auto& t = o.addComponent<TextLabel>();
  t.text = text;
  t.fontSize = size;
}
// Builds the binding in code instead of reading it from a scene file. With the type or operation
// not found, action stays null and the button does nothing.
ActionBinding bind(SimulatedInterstitial& view, const char* action) {
  ActionBinding b;
  b.target = &view;
  const ComponentType* type = ComponentRegistry::global().find(std::type_index(typeid(SimulatedInterstitial)));
  b.action = type ? type->findAction(action) : nullptr;
  b.description = std::string("SimulatedInterstitial.") + action;
  return b;
}
}  // namespace

// Returns null when no live scene can hold the advert, which callers must check. The listener has
// to clear view.listener before it dies, or the view would call into a destroyed object.
SimulatedInterstitial* SimulatedInterstitial::show(Engine& engine, const std::string& network, Listener& listener) {
  Scene* scene = engine.activeScene();
  if (!scene || !scene->isLive()) return nullptr;
  // Needed before the bind() calls below, which search the registry for this type.
  ComponentRegistry::global().add<SimulatedInterstitial>("SimulatedInterstitial");
  SceneObject& root = scene->createObject("SimulatedInterstitial");
  auto& canvas = root.addComponent<Canvas>();
  canvas.sortOrder = Canvas::kAboveOverlay;  // over every game canvas and the overlay pass
  rect(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto& view = root.addComponent<SimulatedInterstitial>();

  SceneObject& backdrop = scene->createObject("AdBackdrop", &root);
  rect(backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  backdrop.addComponent<Image>().color = Color{0.05f, 0.05f, 0.08f, 0.96f};

  SceneObject& advert = scene->createObject("AdClickThrough", &root);
  rect(advert, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {820, 460});
  auto& art = advert.addComponent<Image>();
  art.color = Color{0.95f, 0.6f, 0.1f, 1};
  art.rounded = true;
  advert.addComponent<Button>().onClick = bind(view, "ClickThrough");
  label(*scene, advert, "AdTitle", network + " test advert", 44, {0, 60});
  label(*scene, advert, "AdBody", "Tap to visit the advertiser", 28, {0, -40});

  SceneObject& close = scene->createObject("AdCloseButton", &root);
  rect(close, {1, 1}, {1, 1}, {-60, -60}, {80, 80});
  auto& closeImage = close.addComponent<Image>();
  closeImage.color = Color{0.9f, 0.9f, 0.9f, 1};
  closeImage.rounded = true;
  close.addComponent<Button>().onClick = bind(view, "Close");
  label(*scene, close, "AdCloseLabel", "X", 40, {0, 0});
  close.findChild("AdCloseLabel")->getComponent<TextLabel>()->color = Color{0.1f, 0.1f, 0.1f, 1};

  view.listener = &listener;
  return &view;
}

// ---- fill decisions ----

namespace {
// Spreads one run seed into independent streams, so that one network's requests never shift
// the other's draws.
std::uint64_t streamSeed(std::uint64_t seed, std::uint64_t stream) {
  // Unsigned arithmetic wraps, so no seed overflows. The + 1 matters for stream 0: without it seed
  // 0 would stay 0 through all the mixing steps.
  std::uint64_t z = seed + 0x9e3779b97f4a7c15ull * (stream + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
}  // namespace

struct SimulatedAdNetwork::Draws {
  // The stream numbers are part of what a seed means: swapping them would change the fills of
  // every seeded run.
  explicit Draws(std::uint64_t seed) : admob(streamSeed(seed, 0)), audience(streamSeed(seed, 1)) {}
  Random admob, audience;
};

bool SimulatedAdNetwork::fills(Network network) {
  const double rate = network == Network::AdMob ? settings_.admobFill() : settings_.audienceFill();
  Random& draws = network == Network::AdMob ? draws_->admob : draws_->audience;
  const double u = draws.value();  // drawn even at the extremes, so a rate change never shifts later draws
  // At rate 0.3 a draw of 0.25 fills and one of 0.4 does not; a rate of 1 fills whatever was
  // drawn.
  return rate >= 1 || u < rate;
}

// ---- the AdMob-like client's emissions ----

// One AdMob-like interstitial's thread and what it reports. Work on the thread only ever gets
// a plain reference: the owning pointers stay on the main thread, which never lets go while
// work it handed over is still running.
struct AdMobEmitter {
  AdMobEvents events;
  // Atomic because the emitter's thread sets it while the main thread reads and clears it.
  std::atomic<bool> loaded{false};
  EventThread thread;  // last: joined first, before the state its work uses
};

// Holds AdMob-like emissions until their time on the engine's real clock. A tick posted to the
// main-thread queue runs those that are due and posts itself again while others remain, so an
// empty schedule costs nothing per frame.
class SimulatedAdNetwork::AdMobSchedule : public std::enable_shared_from_this<AdMobSchedule> {
 public:
  using Work = std::function<void(AdMobEmitter&)>;
  explicit AdMobSchedule(Engine& engine) : engine_(engine) {}

  // Main thread. `work` runs on the emitter's thread at the first frame at or past `realTime`.
  void at(double realTime, const std::shared_ptr<AdMobEmitter>& emitter, Work work) {
    // The sequence number orders entries with equal times, so two events reported in the same
    // frame keep their order.
    due_.emplace(std::make_pair(realTime, seq_++), Entry{emitter, std::move(work)});
    // A queued tick runs at the next frame; one that has not by then went with its engine's
    // queue (a network outliving its engine sees a new one at the same address start over).
    const long long frame = engine_.time().frameCount;
    // A tick queued in frame 10 runs in frame 11; if the flag is still set in frame 12, or the
    // count has gone backwards, that tick was lost and a new one is queued.
    if (!tickQueued_ || frame < tickFrame_ || frame > tickFrame_ + 1) queueTick();
  }
  double now() const { return engine_.time().realTime; }

 private:
  struct Entry {
    std::weak_ptr<AdMobEmitter> emitter;  // gone with its interstitial: the emission is dropped
    Work work;
  };
  void queueTick() {
    tickQueued_ = true;
    tickFrame_ = engine_.time().frameCount;
    // Weak, so a tick still queued when the network is destroyed does nothing.
    std::weak_ptr<AdMobSchedule> self = weak_from_this();
    engine_.mainThread().post([self] {
      if (auto s = self.lock()) s->tick();
    });
  }
  void tick() {
    tickQueued_ = false;
    // The small margin keeps rounding in the sum of time and latency from delaying an emission by
    // a frame.
    const double now = engine_.time().realTime + 1e-9;
    while (!due_.empty() && due_.begin()->first.first <= now) {
      // Taken out of the map before it runs, which also lets the work be moved out rather than
      // copied.
      auto node = due_.extract(due_.begin());
      std::shared_ptr<AdMobEmitter> emitter = node.mapped().emitter.lock();
      if (!emitter) continue;
      AdMobEmitter& e = *emitter;
      // The work holds only a reference, so the shared pointer above must live until waitIdle()
      // returns. A handler that waited for the main thread would hang here, as the main thread is
      // waiting for the handler.
      e.thread.post([&e, work = std::move(node.mapped().work)] { work(e); });
      // What the handlers hand over is queued before the frame goes on.
      e.thread.waitIdle();
    }
    if (!due_.empty()) queueTick();
  }

  Engine& engine_;
  std::map<std::pair<double, unsigned long long>, Entry> due_;  // main thread only
  unsigned long long seq_ = 0;
  bool tickQueued_ = false;
  long long tickFrame_ = 0;  // the frame count when the tick was queued
};

// ---- the AdMob-like client ----

namespace {

// The calls and the view stay on the main thread, while handlers and the loaded flag live in the
// shared emitter, the only part the event thread touches.
class SimAdMobInterstitial final : public AdMobInterstitial, SimulatedInterstitial::Listener {
 public:
  SimAdMobInterstitial(SimulatedAdNetwork& net, std::string unit) : net_(net), unit_(std::move(unit)) {}
  ~SimAdMobInterstitial() override {
    // No UI here: when the scene is being torn down the advert goes with it.
    emitter_->events.detach();
    if (view_) view_->listener = nullptr;
  }
  void OnAdLoaded(AdEventHandler h) override { emitter_->events.add(AdMobEvents::Kind::Loaded, std::move(h)); }
  void OnAdFailedToLoad(AdFailedHandler h) override { emitter_->events.addFailed(std::move(h)); }
  void OnAdOpening(AdEventHandler h) override { emitter_->events.add(AdMobEvents::Kind::Opening, std::move(h)); }
  void OnAdClosed(AdEventHandler h) override { emitter_->events.add(AdMobEvents::Kind::Closed, std::move(h)); }
  void OnAdLeavingApplication(AdEventHandler h) override {
    emitter_->events.add(AdMobEvents::Kind::LeavingApplication, std::move(h));
  }

  void LoadAd(const AdRequest&) override {
    if (destroyed_) return;
    auto& schedule = net_.adMobSchedule();
    // Returns before fills(), so a refused request takes no draw and later outcomes for a seed
    // stay the same.
    if (unit_.empty()) {
      // Refused at once, without a round trip.
      schedule.at(schedule.now(), emitter_, [](AdMobEmitter& e) { e.events.fireFailed("Invalid request: the ad unit ID is empty"); });
      return;
    }
    const bool fill = net_.fills(SimulatedAdNetwork::Network::AdMob);
    // The outcome is fixed at request time and carried by value. With a latency of 1.5, a request
    // at 10.0 is answered in the first frame at or past 11.5.
    schedule.at(schedule.now() + net_.settings().latencySeconds, emitter_, [fill](AdMobEmitter& e) {
      if (fill) {
        // Set before the event fires, so a handler of Loaded already finds IsLoaded() true.
        e.loaded.store(true);
        e.events.fire(AdMobEvents::Kind::Loaded);
      } else {
        e.events.fireFailed("No fill");
      }
    });
  }
  bool IsLoaded() const override { return !destroyed_ && emitter_->loaded.load(); }
  void Show() override {
    if (!IsLoaded() || view_) return;
    // One load allows one showing. The ad is used up even when show() finds no live scene, and in
    // that case no event is reported.
    emitter_->loaded.store(false);
    view_ = SimulatedInterstitial::show(net_.engine(), "AdMob", *this);
    if (!view_) return;
    report(AdMobEvents::Kind::Opening);
  }
  void Destroy() override {
    destroyed_ = true;
    emitter_->loaded.store(false);
    emitter_->events.detach();
    // hide() drops the listener first, so destroying an open ad reports no Closed event.
    if (view_) view_->hide();
    view_ = nullptr;
  }

 private:
  // Reported at the next frame.
  void report(AdMobEvents::Kind k) {
    auto& schedule = net_.adMobSchedule();
    schedule.at(schedule.now(), emitter_, [k](AdMobEmitter& e) { e.events.fire(k); });
  }
  void viewClosed() override {
    view_ = nullptr;
    report(AdMobEvents::Kind::Closed);
  }
  void viewClicked() override {
    // The player leaves for the advertiser; the advert closes when they come back.
    view_ = nullptr;
    // Both usually fall due in the same tick; the schedule's sequence number keeps leaving ahead
    // of closing.
    report(AdMobEvents::Kind::LeavingApplication);
    report(AdMobEvents::Kind::Closed);
  }
  // The scene took the advert with it: only the pointer is dropped, and no Closed event is
  // reported.
  void viewGone() override { view_ = nullptr; }

  SimulatedAdNetwork& net_;
  std::string unit_;
  std::shared_ptr<AdMobEmitter> emitter_ = std::make_shared<AdMobEmitter>();
  SimulatedInterstitial* view_ = nullptr;  // main thread only
  bool destroyed_ = false;
};

// Has no thread of its own: callbacks are queued for the registered object's pump and run on the
// main thread. Queued work captures this as a plain pointer, so it has to pass through deliver()
// or waitThen(), which check alive_ first.
class SimAudienceInterstitial final : public AudienceNetworkInterstitial, SimulatedInterstitial::Listener {
 public:
  SimAudienceInterstitial(SimulatedAdNetwork& net, std::string placement) : net_(net), placement_(std::move(placement)) {}
  ~SimAudienceInterstitial() override {
    *alive_ = false;
    if (view_) view_->listener = nullptr;
  }
  void RegisterForAdActivity(SceneObject& owner) override {
    queue_ = std::make_shared<AdActivityQueue>();
    AdActivityPump::on(owner).queues.push_back(queue_);
  }
  void LoadAd() override {
    // Without registration there is no queue to answer through, so the request is dropped before
    // it takes a draw.
    if (disposed_ || !queue_) return;
    if (placement_.empty()) {
      deliver([this] {
        if (auto f = InterstitialAdDidFailWithError) f("Invalid placement: the placement ID is empty");
      });
      return;
    }
    // Drawn when requested rather than when due, so outcomes follow the order of the requests.
    const bool fill = net_.fills(SimulatedAdNetwork::Network::Audience);
    const double due = net_.engine().time().realTime + net_.settings().latencySeconds;
    waitThen(due, [this, fill] {
      if (fill) {
        loaded_ = true;
        call(InterstitialAdDidLoad);
      } else if (auto f = InterstitialAdDidFailWithError) {
        f("No fill");
      }
    });
  }
  bool Show() override {
    if (disposed_ || !loaded_ || view_) return false;
    loaded_ = false;
    view_ = SimulatedInterstitial::show(net_.engine(), "Audience Network", *this);
    if (!view_) return false;
    // Queued rather than called, so the impression callback runs in a later pump pass, after
    // Show() has returned true.
    deliver([this] { call(InterstitialAdWillLogImpression); });
    return true;
  }
  void Dispose() override {
    disposed_ = true;
    *alive_ = false;
    loaded_ = false;
    // The listener is dropped by hide(), and alive_ is already false, so callbacks still queued
    // are discarded too.
    if (view_) view_->hide();
    view_ = nullptr;
  }

 private:
  static void call(const std::function<void()>& f) {
    if (auto copy = f) copy();  // the callback may dispose of this interstitial
  }
  // Runs `f` in the owner's frame ticks, unless this interstitial is gone by then.
  void deliver(std::function<void()> f) {
    if (!queue_) return;
    std::weak_ptr<bool> alive = alive_;
    queue_->post([alive, f] {
      // Two cases are covered: lock() fails once the interstitial is destroyed, and the flag is
      // false after Dispose() while the object still exists.
      if (auto a = alive.lock(); a && *a) f();
    });
  }
  void waitThen(double realTime, std::function<void()> f) {
    if (!queue_) return;
    std::weak_ptr<bool> alive = alive_;
    auto queue = queue_;
    Engine* engine = &net_.engine();
    // Re-queued every frame until due: the latency counts on the game's real clock.
    auto step = std::make_shared<std::function<void()>>();
    // Weak, because a function holding a strong pointer to itself would never be freed; the queued
    // closure keeps it alive between ticks.
    std::weak_ptr<std::function<void()>> weakStep = step;
    *step = [alive, queue, engine, realTime, f, weakStep] {
      // Checked before anything else, since f reaches into the interstitial through a plain
      // pointer.
      auto a = alive.lock();
      if (!a || !*a) return;
      if (engine->time().realTime + 1e-9 < realTime) {
        // The pump swaps its list out before running it, so this entry waits for the next tick
        // instead of spinning within the current one.
        if (auto s = weakStep.lock()) queue->post([s] { (*s)(); });
        return;
      }
      f();
    };
    pendingStep_ = step;
    queue_->post([step] { (*step)(); });
  }
  void viewClosed() override {
    view_ = nullptr;
    deliver([this] { call(InterstitialAdDidClose); });
  }
  void viewClicked() override {
    view_ = nullptr;
    // A click-through reports the click alone; InterstitialAdDidClose comes only from the close
    // button.
    deliver([this] { call(InterstitialAdDidClick); });
  }
  void viewGone() override { view_ = nullptr; }

  SimulatedAdNetwork& net_;
  std::string placement_;
  std::shared_ptr<AdActivityQueue> queue_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<std::function<void()>> pendingStep_;
  SimulatedInterstitial* view_ = nullptr;
  bool loaded_ = false;
  bool disposed_ = false;
};

}  // namespace

class SimulatedAdNetwork::AdMob final : public AdMobClient {
 public:
  explicit AdMob(SimulatedAdNetwork& net) : net_(net) {}
  void Initialize(const std::string& appId) override { net_.engine().log().info("Ads", "AdMob initialised: " + appId); }
  std::unique_ptr<AdMobInterstitial> CreateInterstitial(const std::string& unit) override {
    // The interstitial keeps a reference to the network, which therefore has to outlive its use.
    return std::make_unique<SimAdMobInterstitial>(net_, unit);
  }

 private:
  SimulatedAdNetwork& net_;
};

class SimulatedAdNetwork::Audience final : public AudienceNetworkClient {
 public:
  explicit Audience(SimulatedAdNetwork& net) : net_(net) {}
  std::unique_ptr<AudienceNetworkInterstitial> CreateInterstitial(const std::string& placement) override {
    return std::make_unique<SimAudienceInterstitial>(net_, placement);
  }

 private:
  SimulatedAdNetwork& net_;
};

// The two clients receive *this before construction has finished, which works because they only
// store the reference. The schedule must be owned by a shared_ptr, as its ticks rely on
// weak_from_this().
SimulatedAdNetwork::SimulatedAdNetwork(Engine& engine, SimulatedAdSettings settings)
    : engine_(engine),
      settings_(settings),
      admob_(std::make_unique<AdMob>(*this)),
      audience_(std::make_unique<Audience>(*this)),
      draws_(std::make_unique<Draws>(settings.seed)),
      schedule_(std::make_shared<AdMobSchedule>(engine)) {}
// Defaulted here, where the nested types held by unique_ptr are complete.
SimulatedAdNetwork::~SimulatedAdNetwork() = default;
AdMobClient& SimulatedAdNetwork::admob() { return *admob_; }
AudienceNetworkClient& SimulatedAdNetwork::audienceNetwork() { return *audience_; }

}  // namespace wr::ads
