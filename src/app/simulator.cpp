#include "app/simulator.h"

#include <chrono>
#include <cstdio>

#include "autopilot/autopilot.h"
#include "app/game_session.h"
#include "app/input_script.h"
#include "app/trace.h"
#include "platform/ads/ad_backend.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/net/recording_url_opener.h"
#include "platform/net/url_opener.h"
#include "platform/scene.h"
#include "platform/ui/text_label.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"

namespace wr {

namespace {

// Whether the race in the active scene is won or lost and its end panel is up: the panel says
// so in the same step that stores the results and shows the credits. The race's components are
// looked up again only after a scene load (or now and then while a scene has none), not each
// frame.
class RaceWatch {
 public:
  explicit RaceWatch(Engine& engine) : engine_(engine) {
    engine.addSceneLoadedListener([this](Scene&) { lookAgain_ = true; });
  }
  bool decided() {
    Scene* scene = engine_.activeScene();
    if (!scene) return false;
    if (lookAgain_ || (!race_ && ++framesSinceLook_ >= 30)) {
      race_ = scene->findComponent<RaceController>();
      osd_ = scene->findComponent<OnScreenDisplay>();
      lookAgain_ = false;
      framesSinceLook_ = 0;
    }
    return race_ && osd_ && race_->raceCompleted && osd_->raceCompleteText && !osd_->raceCompleteText->text.empty();
  }

 private:
  Engine& engine_;
  bool lookAgain_ = true;
  int framesSinceLook_ = 0;
  const RaceController* race_ = nullptr;
  const OnScreenDisplay* osd_ = nullptr;
};

}  // namespace

int runSimulator(const AppOptions& options) {
  std::string error;
  std::optional<InputScript> script;
  if (!options.inputScript.empty()) {
    script = InputScript::load(options.inputScript, error);
    if (!script) {
      std::fprintf(stderr, "worksite-sim: %s\n", error.c_str());
      return 2;
    }
  }
  // The simulated ad networks answer on the run's seed, so a run is a function of its seed,
  // settings and input.
  ads::SimulatedAdSettings adSettings = ads::SimulatedAdSettings::fromEnvironment();
  adSettings.seed = options.seed;
  ads::configureSimulatedAds(adSettings);
  // A headless run never starts a browser: links the game opens are only remembered.
  RecordingUrlOpener links;
  ScopedUrlOpener linkOpener(links);
  GameSession session(options, std::make_unique<SimulatedClock>(options.fps));
  Engine& engine = session.engine();
  std::unique_ptr<Trace> trace;
  if (!options.trace.empty()) {
    trace = Trace::open(options.trace, options.sample, options.sampleEvery, error);
    if (!trace) {
      std::fprintf(stderr, "worksite-sim: %s\n", error.c_str());
      return 2;
    }
    trace->attach(engine);
  } else if (!options.sample.empty()) {
    std::fprintf(stderr, "worksite-sim: --sample needs --trace\n");
    return 2;
  }
  RaceWatch raceWatch(engine);
  const auto wallStart = std::chrono::steady_clock::now();
  if (!session.start(error)) {
    std::fprintf(stderr, "worksite-sim: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<Autopilot> autopilot;
  if (options.autopilot) autopilot = std::make_unique<Autopilot>(engine, options.autopilotSettings);
  // With --autopilot-from the script drives until that second, then lets go for good.
  const bool handOver = autopilot && options.autopilotSettings.handOver;
  const double frame = 1.0 / options.fps;
  const double end = options.seconds - 1e-9;
  if (trace) trace->afterFrame(engine);
  while (engine.time().realTime < end && !engine.quitRequested()) {
    if (script && handOver && engine.time().realTime >= options.autopilotSettings.from - 1e-9) {
      script->letGo(engine);
      script.reset();
    }
    if (script) script->apply(engine, engine.time().realTime);
    if (autopilot) autopilot->beforeFrame();
    engine.frame(frame);
    if (trace) trace->afterFrame(engine);
    if (options.stopWhenDecided && raceWatch.decided()) break;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::fprintf(stderr, "worksite-sim: %lld frames, %.2f real s and %.2f game s simulated in %.3f s of wall time\n",
               engine.time().frameCount, engine.time().realTime, engine.time().time, wall);
  return 0;
}

}  // namespace wr
