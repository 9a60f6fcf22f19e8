#include "app/simulator.h"

#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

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

// The store of a run without --data-dir: a fresh folder in the system's temporary folder, made
// for this run alone (so a run never starts from what an earlier one left, and never touches
// the player's progress) and removed with everything in it when the run ends. A run that is
// killed outright leaves it behind as worksite-sim-XXXXXX.
class OwnDataFolder {
 public:
  OwnDataFolder() = default;
  OwnDataFolder(const OwnDataFolder&) = delete;
  ~OwnDataFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  bool make(std::string& error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "worksite-sim-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {  // only its owner may enter it
      error = "cannot make a data folder for the run in " + base.string() + ": " + std::strerror(errno);
      return false;
    }
    path_ = pattern;
    return true;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Ctrl-C, a terminal closing or a plain kill end the run after its current frame, so that the
// trace is written out and the run's own data folder goes as at any other end.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int signal) { stopSignal = signal; }

class StopOnSignals {
 public:
  StopOnSignals() {
    stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
  }
  StopOnSignals(const StopOnSignals&) = delete;
  ~StopOnSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
  }
  int received() const { return stopSignal; }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous_[std::size(kSignals)] {};
};

}  // namespace

int runSimulator(const AppOptions& given) {
  std::string error;
  AppOptions options = given;
  std::optional<InputScript> script;
  if (!options.inputScript.empty()) {
    script = InputScript::load(options.inputScript, error);
    if (!script) {
      std::fprintf(stderr, "worksite-sim: %s\n", error.c_str());
      return 2;
    }
  }
  const StopOnSignals signals;  // from before the folder is made, so that it goes again
  OwnDataFolder ownData;
  if (options.dataDir.empty()) {
    if (!ownData.make(error)) {
      std::fprintf(stderr, "worksite-sim: %s\n", error.c_str());
      return 1;
    }
    options.dataDir = ownData.path().string();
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
  // Seconds spent in the background (`app background` in the script): the device's time goes on
  // and the script's with it, while the game gets no frames, as on a phone.
  double away = 0;
  if (trace) trace->afterFrame(engine);
  while (engine.time().realTime + away < end && !engine.quitRequested()) {
    if (script && handOver && engine.time().realTime >= options.autopilotSettings.from - 1e-9) {
      script->letGo(engine);
      script.reset();
    }
    if (script) script->apply(engine, engine.time().realTime + away);
    if (engine.applicationPaused()) {
      away += frame;
      if (signals.received()) break;
      continue;
    }
    if (autopilot) autopilot->beforeFrame();
    engine.frame(frame);
    if (trace) trace->afterFrame(engine);
    if (options.stopWhenDecided && raceWatch.decided()) break;
    if ((trace && trace->failed()) || signals.received()) break;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::fprintf(stderr, "worksite-sim: %lld frames, %.2f real s and %.2f game s simulated in %.3f s of wall time\n",
               engine.time().frameCount, engine.time().realTime, engine.time().time, wall);
  // A trace that lost lines is a failed run, however far the game got.
  if (trace && !trace->close()) {
    std::fprintf(stderr, "worksite-sim: %s\n", trace->error().c_str());
    return 1;
  }
  if (const int signal = signals.received()) {
    std::fprintf(stderr, "worksite-sim: stopped by %s\n", ::strsignal(signal));
    return 128 + signal;
  }
  return 0;
}

}  // namespace wr
