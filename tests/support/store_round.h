#pragma once
// One round of play in this process on the store in a data folder, as a player would play it
// after starting the game, on the simulated clock at 60 frames a second with adverts that never
// fill (none covers a button): a race of the level stored, played by the autopilot until two
// seconds after its end panel shows (or `playOn` seconds), or the garage's purchase of a vehicle.
// For tests that put the store's file on a file layer of their own.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/app_options.h"
#include "app/game_session.h"
#include "app/input_script.h"
#include "autopilot/autopilot.h"
#include "platform/ads/ad_backend.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/clock.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/text_label.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"

namespace wr::test {

enum class StoreRound { Race, Purchase };

// `vfs` names the store's file layer ("" for SQLite's own); `vehicle` is the one to buy, counted
// from 1, the garage opening on vehicle 1. `afterFrame` is called after every frame with the
// store, the real seconds since the start and whether the race is decided.
// `taps` adds lines of an input script to a race.
inline void playStoreRound(StoreRound round, const std::filesystem::path& dataDir, const std::string& vfs,
                           int vehicle, const std::function<void(PreferenceStore&, double, bool)>& afterFrame,
                           double playOn = 2, const std::string& taps = "") {
  ads::SimulatedAdSettings ads;
  ads.fillRate = 0;
  ads::configureSimulatedAds(ads);
  AppOptions options;
  options.dataDir = dataDir.string();
  options.startScene = round == StoreRound::Race ? "Race" : "MainMenu";
  PreferenceStore::Options store;
  store.vfsName = vfs;
  GameSession session(options, std::make_unique<SimulatedClock>(60), store);
  Engine& engine = session.engine();
  engine.log().setEcho(false);
  std::string error;
  ASSERT_TRUE(session.start(error)) << error;
  std::unique_ptr<Autopilot> autopilot;
  std::optional<InputScript> script;
  std::ostringstream input;
  if (round == StoreRound::Race) {
    autopilot = std::make_unique<Autopilot>(engine);
    input << taps;
  } else {
    input << "1.0 tap GarageButton\n";
    for (int i = 1; i < vehicle; ++i) input << 1.0 + 0.5 * i << " tap NextCarArrow\n";
    input << 1.5 + 0.5 * vehicle << " tap BuyCarButton\n";
    input << 1.75 + 0.5 * vehicle << " tap ConfirmYesButton\n";
  }
  script = InputScript::parse(input.str(), error);
  ASSERT_TRUE(script) << error;
  const double limit = round == StoreRound::Race ? 200 : 3 + 0.5 * vehicle;
  // A race is decided once its end panel says so: the results are stored in the same step.
  const RaceController* race = engine.activeScene()->findComponent<RaceController>();
  const OnScreenDisplay* panel = engine.activeScene()->findComponent<OnScreenDisplay>();
  auto decided = [&] { return race && panel && race->raceCompleted && !panel->raceCompleteText->text.empty(); };
  double decidedAt = -1;
  while (engine.time().realTime < limit) {
    if (script) script->apply(engine, engine.time().realTime);
    if (autopilot) autopilot->beforeFrame();
    engine.frame(1.0 / 60);
    if (decidedAt < 0 && decided()) decidedAt = engine.time().realTime;
    afterFrame(session.prefs(), engine.time().realTime, decidedAt >= 0);
    if (decidedAt >= 0 && engine.time().realTime > decidedAt + playOn) break;
  }
  if (round == StoreRound::Race) {
    EXPECT_GE(decidedAt, 0) << "the race came to its end";
  }
}

}  // namespace wr::test
