#pragma once
// The engine: build order and scene loading, the frame loop on two clocks, and the services
// that components reach through `engine()` (time, log, random numbers, store, input).
//
// One frame, in this order:
//   1. on the simulated clock, a wait for outside work in flight (MainThreadQueue::Pending);
//      real frame time from the clock, capped at 1/3 s; game frame time = real x time scale;
//      work handed over by other threads runs;
//   2. fixed steps: as many 0.02 s steps of game time as the accumulator holds (at most 20;
//      none at time scale 0), each: physics ticks -> simulation and trigger calls -> sequences
//      waiting for the next physics step;
//   3. frame ticks;  4. sequences waiting on game time, real time, the next frame or a condition;
//   5. late ticks;   6. rendering, then the overlay pass;  7. sequences waiting for the end of frame;
//   8. a requested scene load lands: the old scene is destroyed, the new one goes live.
// With a scene fade switched on (the game's window), step 6 ends with the fade's black over the
// screen and a requested load lands at step 8 of the frame in which the fade out is complete.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/overlay.h"
#include "platform/prefab.h"
#include "platform/random.h"
#include "platform/scene_fade.h"
#include "platform/scene_loader.h"
#include "platform/time.h"
#include "platform/timed_sequence.h"

namespace wr {

class Scene;
class PreferenceStore;

struct BuildEntry {
  std::string name;  // the scene's name, e.g. "MainMenu"
  std::string file;  // its file under the asset folder
};

// Draws a frame of the active scene. The headless runs use the null one.
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  virtual void render(Scene& /*scene*/) {}
  // The overlay to hand to the components' overlay pass, sized to the screen.
  virtual Overlay& overlay() { return nullOverlay_; }
  virtual void present() {}
  // The real seconds the last frame's work took (update, drawing and the hand-over to the
  // display, not the wait for the next frame); 0 until a frame was measured. Only a renderer
  // that draws on a real device measures: the headless runs have no machine time to report.
  virtual bool measuresFrameTime() const { return false; }
  virtual double lastFrameSeconds() const { return 0; }
  // While held, the 3D scene keeps the quality level's own resolution (no scaling down when
  // frames run late), so that a measurement sees what the level itself costs.
  virtual void holdRenderScale(bool /*hold*/) {}

 private:
  Overlay nullOverlay_;
};

class Engine {
 public:
  struct Options {
    std::filesystem::path assetDir;
    std::uint64_t seed = 1;
    // Scene, template and build-order paths must lead to files inside this folder (empty: the
    // asset folder). Tests widen it to reach their own scene files next to the game's.
    std::filesystem::path contentRoot;
  };

  Engine(Options options, PreferenceStore& prefs, Clock& clock);
  Engine(const Engine&) = delete;
  ~Engine();

  // ---- build order ----
  // Reads "build.json" from the asset folder: {"scenes": [{"name": ..., "file": ...}, ...]}.
  bool loadBuildOrder(std::string& error);
  void setBuildOrder(std::vector<BuildEntry> entries) { buildOrder_ = std::move(entries); }
  const std::vector<BuildEntry>& buildOrder() const { return buildOrder_; }
  // -1 when no scene of that name is in the build.
  int buildIndexOf(std::string_view name) const;

  // ---- scenes ----
  // Loads a scene immediately, outside any frame (start-up, tests). False, logged, on failure.
  bool loadSceneNow(int buildIndex);
  bool loadSceneNow(std::string_view name);
  // Makes a scene built elsewhere (tests) the active one and starts it.
  void setActiveScene(std::unique_ptr<Scene> scene);
  // Requests from game code. A plain load lands at the end of this frame; an asynchronous one
  // at the end of a later frame. A second request for the scene already on its way is merged
  // into the first; a request for another scene replaces it.
  void loadScene(int buildIndex);
  void loadScene(std::string_view name);
  std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);
  std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
  Scene* activeScene() const { return scene_.get(); }
  // The fade between scenes (scene_fade.h); off by default.
  void setSceneFade(const SceneFade& fade) { fade_ = fade; }
  // How black the fade makes the screen this frame, 0 to 1.
  float sceneFadeBlackness() const { return fade_.blackness(time_.realTime); }
  // Called after each scene goes live (the trace listens here).
  void addSceneLoadedListener(std::function<void(Scene&)> listener) { sceneLoaded_.push_back(std::move(listener)); }

  // ---- the loop ----
  void frame();                    // one frame, its length read from the clock
  void frame(double realSeconds);  // one frame of the given real length
  // Runs frames until `realSeconds` of real time have passed on the given frame length.
  void runFor(double realSeconds, double frameSeconds);
  void setRenderer(FrameRenderer* renderer) { renderer_ = renderer ? renderer : &nullRenderer_; }
  FrameRenderer& renderer() { return *renderer_; }

  // ---- services ----
  const Time& time() const { return time_; }
  void setTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  // For looks only (a car's paint): draws that never feed back into play come from a stream of
  // their own, from the same seed, so that dressing a scene differently does not change how its
  // races play out.
  Random& looksRandom() { return looksRandom_; }
  PreferenceStore& prefs() { return prefs_; }
  Input& input() { return input_; }
  MainThreadQueue& mainThread() { return mainThread_; }
  PrefabLibrary& prefabs() { return prefabs_; }
  // Reads scene and template files with this engine's asset folder, templates and components.
  SceneLoader sceneLoader() { return SceneLoader(loadServices_); }
  std::filesystem::path assetPath(const std::string& relative) const { return options_.assetDir / relative; }
  const std::filesystem::path& assetDir() const { return options_.assetDir; }
  const std::filesystem::path& contentRoot() const {
    return options_.contentRoot.empty() ? options_.assetDir : options_.contentRoot;
  }

  // Graphics quality level 0 (low), 1 (medium), 2 (high); the renderer follows it.
  int qualityLevel() const { return qualityLevel_; }
  void setQualityLevel(int level) { qualityLevel_ = level < 0 ? 0 : level > 2 ? 2 : level; }
  // The display's density in pixels per inch, 0 while unknown (headless runs, a system that
  // does not say): the canvases keep touch targets to a size in millimetres by it.
  float displayDpi() const { return displayDpi_; }
  void setDisplayDpi(float dpi) { displayDpi_ = dpi > 0 ? dpi : 0; }
  // The global pause of all audio.
  bool audioPaused() const { return audioPaused_; }
  void setAudioPaused(bool paused) { audioPaused_ = paused; }

  // The app's place on the device. Paused: in the background (a phone's home key or a call, a
  // minimised window) or, on the desktop, a window that lost the focus. Pausing tells the scene's
  // components (Component::applicationPaused) and then saves the store in full, since a phone may
  // end a paused app without a word; resuming tells them and drops the time spent away from the
  // clock, so none of it is played catch-up with. Calls that change nothing are ignored.
  void setApplicationPaused(bool paused);
  bool applicationPaused() const { return applicationPaused_; }

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  struct PendingLoad;
  class SceneLoadOperation;
  std::shared_ptr<AsyncOperation> request(int buildIndex, bool async);
  void landPendingLoad();
  void drawSceneFade(Overlay& overlay) const;
  bool enter(int buildIndex);

  Options options_;
  PreferenceStore& prefs_;
  Clock& clock_;
  Time time_;
  Log log_;
  Random random_;
  Random looksRandom_;
  Input input_;
  MainThreadQueue mainThread_;
  PrefabLibrary prefabs_;
  SceneLoadServices loadServices_;
  std::vector<BuildEntry> buildOrder_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<PendingLoad> pending_;
  SceneFade fade_;
  std::vector<std::function<void(Scene&)>> sceneLoaded_;
  FrameRenderer nullRenderer_;
  FrameRenderer* renderer_ = &nullRenderer_;
  double accumulator_ = 0;
  int qualityLevel_ = 2;
  float displayDpi_ = 0;
  bool audioPaused_ = false;
  bool applicationPaused_ = false;
  bool quitRequested_ = false;
};

}  // namespace wr
