#include "platform/engine.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/asset_file.h"
#include "platform/component_registry.h"
#include "platform/preference_store.h"
#include "platform/scene.h"

namespace wr {

namespace {
constexpr const char* kTag = "Scene";
}

class Engine::SceneLoadOperation final : public AsyncOperation {
 public:
  bool isDone() const override { return done; }
  bool done = false;
};

struct Engine::PendingLoad {
  int buildIndex;
  bool async;
  long long requestedFrame;
  std::shared_ptr<SceneLoadOperation> operation;
};

Engine::Engine(Options options, PreferenceStore& prefs, Clock& clock)
    : options_(std::move(options)),
      prefs_(prefs),
      clock_(clock),
      random_(options_.seed),
      looksRandom_(options_.seed ^ 0x9e3779b97f4a7c15ull),
      loadServices_{assetDir(), contentRoot(), prefabs_, ComponentRegistry::global(), log_,
                    [this](std::string name, int buildIndex) { return std::make_unique<Scene>(*this, std::move(name), buildIndex); }} {}

// Queued work and the scene go while every other member still exists; left to member order, the
// null renderer and the listeners would be destroyed before the scene.
Engine::~Engine() {
  mainThread_.clear();
  scene_.reset();
}

bool Engine::loadBuildOrder(std::string& error) {
  std::string text;
  if (!readAssetFile(assetDir(), contentRoot(), "build.json", text, error)) {
    error = "build.json: " + error;
    return false;
  }
  nlohmann::json j;
  if (!parseContentJson(text, j, error)) {
    error = "build.json: " + error;
    return false;
  }
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    error = "build.json: needs a \"scenes\" array";
    return false;
  }
  // Entries gather in a local list, so a bad one leaves the current build order untouched.
  std::vector<BuildEntry> entries;
  for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
    const nlohmann::json& e = j["scenes"][i];
    const std::string where = "build.json: scenes[" + std::to_string(i) + "]";
    for (const char* key : {"name", "file"}) {
      if (!e.is_object() || !e.contains(key) || !e[key].is_string() || e[key].get<std::string>().empty()) {
        error = where + ": needs a \"" + key + "\" text";
        return false;
      }
    }
    entries.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
  }
  buildOrder_ = std::move(entries);
  return true;
}

int Engine::buildIndexOf(std::string_view name) const {
  // The match is exact, and of two scenes with the same name the first is found.
  for (std::size_t i = 0; i < buildOrder_.size(); ++i)
    if (buildOrder_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Engine::enter(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildOrder_.size())) {
    log_.error(kTag, "no scene with build index " + std::to_string(buildIndex));
    return false;
  }
  std::string error;
  // Build the new scene before dropping the old one, so a bad file leaves the game where it was.
  std::unique_ptr<Scene> next = sceneLoader().load(buildOrder_[buildIndex].file, buildIndex, error);
  if (!next) {
    log_.error(kTag, "cannot load scene \"" + buildOrder_[buildIndex].name + "\": " + error);
    return false;
  }
  setActiveScene(std::move(next));
  return true;
}

void Engine::setActiveScene(std::unique_ptr<Scene> scene) {
  scene_.reset();  // every component and sequence of the old scene ends here
  // Game time left over from the old scene must not become physics steps in the new one.
  accumulator_ = 0;
  scene_ = std::move(scene);
  if (!scene_) return;
  scene_->goLive();
  clock_.dropBacklog();
  for (auto& listener : sceneLoaded_) listener(*scene_);
}

bool Engine::loadSceneNow(int buildIndex) { return enter(buildIndex); }

bool Engine::loadSceneNow(std::string_view name) {
  const int index = buildIndexOf(name);
  if (index < 0) {
    log_.error(kTag, "no scene named \"" + std::string(name) + "\" in the build");
    return false;
  }
  return enter(index);
}

std::shared_ptr<AsyncOperation> Engine::request(int buildIndex, bool async) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildOrder_.size())) {
    log_.error(kTag, "no scene with build index " + std::to_string(buildIndex));
    return nullptr;
  }
  if (pending_ && pending_->buildIndex == buildIndex) {
    if (!async) pending_->async = false;  // a plain request for the same scene lands it this frame
    return pending_->operation;
  }
  if (pending_)
    log_.warning(kTag, "scene \"" + buildOrder_[buildIndex].name + "\" requested while \"" +
                           buildOrder_[pending_->buildIndex].name + "\" was on its way; the later request wins");
  pending_ = std::make_unique<PendingLoad>(
      PendingLoad{buildIndex, async, time_.frameCount, std::make_shared<SceneLoadOperation>()});
  if (scene_) fade_.loadRequested(time_.realTime);
  return pending_->operation;
}

void Engine::loadScene(int buildIndex) { request(buildIndex, false); }

void Engine::loadScene(std::string_view name) {
  const int index = buildIndexOf(name);
  if (index < 0) {
    log_.error(kTag, "no scene named \"" + std::string(name) + "\" in the build");
    return;
  }
  request(index, false);
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(int buildIndex) { return request(buildIndex, true); }

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(std::string_view name) {
  const int index = buildIndexOf(name);
  if (index < 0) {
    log_.error(kTag, "no scene named \"" + std::string(name) + "\" in the build");
    return nullptr;
  }
  return request(index, true);
}

void Engine::landPendingLoad() {
  if (!pending_) return;
  if (pending_->async && time_.frameCount <= pending_->requestedFrame) return;
  if (scene_ && !fade_.mayLand(time_.realTime)) return;
  std::unique_ptr<PendingLoad> load = std::move(pending_);
  enter(load->buildIndex);
  fade_.landed(time_.realTime);
  load->operation->done = true;
}

void Engine::frame() { frame(clock_.nextFrameSeconds()); }

void Engine::frame(double realSeconds) {
  // Before the clock moves: a download under way lands in this frame, however long it takes.
  if (clock_.holdsForOutsideWork()) mainThread_.waitWhilePending();
  const double real = std::clamp(realSeconds, 0.0, static_cast<double>(Time::kMaxFrameTime));
  time_.unscaledDeltaTime = static_cast<float>(real);
  time_.deltaTime = static_cast<float>(real * time_.timeScale);
  time_.realTime += real;
  time_.time += time_.deltaTime;
  ++time_.frameCount;
  mainThread_.drain();

  if (Scene* scene = scene_.get()) {
    accumulator_ += time_.deltaTime;
    int steps = 0;
    const float frameDelta = time_.deltaTime;
    while (time_.timeScale > 0 && accumulator_ >= Time::kFixedStep - 1e-6 && steps < Time::kMaxStepsPerFrame) {
      time_.inPhysicsStep = true;
      time_.deltaTime = Time::kFixedStep;
      scene->physicsTicks();
      scene->physicsServices(Time::kFixedStep);
      scene->sequences().countPhysicsStep();
      scene->sequences().resumeAfterPhysicsStep();
      accumulator_ -= Time::kFixedStep;
      ++steps;
    }
    time_.inPhysicsStep = false;
    time_.deltaTime = frameDelta;
    if (steps == Time::kMaxStepsPerFrame) accumulator_ = std::min(accumulator_, static_cast<double>(Time::kFixedStep));

    scene->frameTicks();
    scene->sequences().resumeFramePhase();
    scene->lateTicks();
    renderer_->render(*scene);
    Overlay& overlay = renderer_->overlay();
    overlay.setDepth(0);
    overlay.setEvent(OverlayEvent::Repaint);
    scene->overlayPass(overlay);
    drawSceneFade(overlay);
    renderer_->present();
    scene->sequences().resumeEndOfFrame();
  }
  input_.endFrame();
  landPendingLoad();
}

void Engine::setApplicationPaused(bool paused) {
  if (paused == applicationPaused_) return;
  applicationPaused_ = paused;
  log_.info("App", paused ? "paused (in the background or out of focus)" : "resumed");
  if (Scene* scene = scene_.get())
    scene->forEachComponent<Component>([paused](Component& c) {
      if (c.hasBegun() && c.isEnabled()) c.applicationPaused(paused);
    });
  if (paused) prefs_.saveAll();
  else clock_.dropBacklog();
}

void Engine::drawSceneFade(Overlay& overlay) const {
  const float black = sceneFadeBlackness();
  if (black <= 0) return;
  const float w = float(overlay.screenWidth()), h = float(overlay.screenHeight());
  const Vec2 screen[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  overlay.drawQuad(screen, {0, 0, 0, black});
}

void Engine::runFor(double realSeconds, double frameSeconds) {
  // The 1e-9 absorbs rounding: ten frames of 0.1 s add up to slightly under 1 and would otherwise
  // cost an eleventh. frameSeconds must be above zero, or real time never reaches the end.
  const double end = time_.realTime + realSeconds - 1e-9;
  while (time_.realTime < end && !quitRequested_) frame(frameSeconds);
}

}  // namespace wr
