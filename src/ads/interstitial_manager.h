#pragma once
// What every interstitial manager of the game shares: the identifiers read at begin, the
// start-up sequence, at most one interstitial per network per scene visit, the hand-over of the
// AdMob client's events to the main thread, the fall-back between the two networks and the
// show-or-go-on step. A manager is the rows of its `InterstitialRules` (what its start-up does,
// what each event does, what happens when nothing could be shown) plus its screen's button
// actions and, where the screen moves on after an advert, its `goOn`.
//
// The AdMob client reports from its own thread; its handlers only queue the reaction here, and
// the queue is drained in this component's frame tick, so the reactions run on the main thread
// at the next frame tick, in the order the events arrived. Events that arrive after the scene
// was replaced are dropped with the queue.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/admob_client.h"
#include "platform/ads/audience_network_client.h"
#include "platform/component.h"
#include "platform/main_thread_queue.h"

namespace wr {

// One thing a reaction does, in the order of its row.
enum class AdStep {
  Log,           // the event's own log line, or the row's text when it has one
  Release,       // destroy the AdMob interstitial or dispose of the Audience Network one (the event's network)
  LoadAudience,  // LoadInterstitial
  ShowAudience,  // ShowInterstitial
  ShowAdMob,     // AdMobInterstitial
  MarkLoaded,    // isLoaded = true
  GoOn,          // the screen's own next step (start the race, back to the main menu)
};

struct AdDo {
  AdDo(AdStep s, const char* t = nullptr) : step(s), text(t) {}  // implicit: a row reads as its steps
  AdStep step;
  const char* text;  // for Log: instead of the event's line
};
using AdReaction = std::vector<AdDo>;

// What follows when a show step finds nothing loaded.
enum class WhenNothingShown { Nothing, GoOn, ShowAdMob };

// One step of the start-up sequence started at begin; waits are in game seconds.
struct AdStartStep {
  enum Kind { Wait, Initialize, LogUnit, RequestAdMob, LoadAudience } kind;
  double seconds = 0;
};

struct InterstitialRules {
  std::vector<AdStartStep> startUp;
  bool readsAudienceKeys = true;  // false: only the three Google keys are read
  // Reactions to the AdMob interstitial's events.
  AdReaction adMobFailedToLoad, adMobOpened, adMobClosed, adMobLeftApplication;
  // Reactions to the Audience Network interstitial's callbacks.
  AdReaction audienceLoaded, audienceFailed, audienceImpression, audienceClicked, audienceClosed;
  WhenNothingShown adMobMissing = WhenNothingShown::Nothing;     // after AdMobInterstitial
  WhenNothingShown audienceMissing = WhenNothingShown::Nothing;  // after ShowInterstitial has logged so
};

class InterstitialManager : public Component {
 public:
  explicit InterstitialManager(InterstitialRules rules) : rules_(std::move(rules)) {}
  ~InterstitialManager() override;

  std::string googleAdsID, googleInterstitial1, googleInterstitial2;
  std::string facebookAdsID, facebookInterstitial1, facebookInterstitial2;
  std::unique_ptr<ads::AdMobInterstitial> interstitialAdMob;                 // this visit's; empty until requested
  std::unique_ptr<ads::AudienceNetworkInterstitial> interstitialAdFacebook;  // this visit's; empty until loaded
  bool isLoaded = false;  // an Audience Network interstitial is loaded and not yet shown

  // The manager whose Audience Network interstitial this one loads and shows (itself, unless a
  // screen splits the two networks over two components). Set before the start-up runs.
  InterstitialManager* audienceHost = this;

  // Reads the identifiers and starts the start-up; a member that finds partners does so first.
  void begin() override;
  void frameTick() override;

  TimedSequence CallFirstAds();
  void AdMobInitialize();
  void AdsServersConnect();
  // Creates and loads the AdMob interstitial, once per visit.
  void RequestInterstitial();
  // Shows the AdMob interstitial if it is loaded; otherwise does what the rules say.
  void AdMobInterstitial();
  // Creates, registers and loads the Audience Network interstitial, once per visit.
  void LoadInterstitial();
  // Shows the loaded Audience Network interstitial; otherwise logs so and does what the rules say.
  void ShowInterstitial();

  void HandleOnAdFailedToLoad(const std::string& message);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLeavingApplication();

 protected:
  // Reads the six identifiers from the store (the three Google ones only, when the rules say so).
  virtual void readIdentifiers();
  // Where the screen goes on after an advert or instead of one.
  virtual void goOn() {}

 private:
  enum class Network { AdMob, Audience };
  void react(const AdReaction& reaction, Network network, const std::string& line);
  void whenNothingShown(WhenNothingShown what);
  void destroyAdMob();
  void disposeFacebook();

  InterstitialRules rules_;
  bool adMobRequested_ = false, audienceRequested_ = false;
  // Reactions handed over by the AdMob client's thread. The handlers hold it weakly, so once
  // this component is gone nothing they post can reach it.
  std::shared_ptr<MainThreadQueue> adMobEvents_ = std::make_shared<MainThreadQueue>();
};

}  // namespace wr
