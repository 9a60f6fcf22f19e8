#include "app/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>

#include "app/frame_log.h"
#include "app/frame_pacer.h"
#include "app/game_session.h"
#include "app/screenshots.h"
#include "autopilot/autopilot.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sdl_audio_output.h"
#include "platform/input/device_input.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/scene.h"
#include "platform/ui/pointer_router.h"

namespace wr {

namespace {
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr float kAxisMax = 32767.0f;
}  // namespace

GameWindow::GameWindow(GameSession& session, const AppOptions& options)
    : session_(session), options_(options), launched_(std::chrono::steady_clock::now()) {}

GameWindow::~GameWindow() {
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
  if (controllersOpen_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (renderer_) session_.engine().setRenderer(nullptr);
  audio_.reset();
  renderer_.reset();  // its GL objects go while the context still exists
  surface_.reset();
}

bool GameWindow::open(std::string& error) {
  // Touches and the mouse are both handled as pointers below, so SDL must not turn one into the
  // other as well (a tap would press twice).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Android's back key comes to the game as a key ("AC Back", the game's Escape: the pause)
  // instead of closing it.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  GlSurface::Options so;
  so.width = options_.width;
  so.height = options_.height;
  so.fullscreen = options_.fullscreen;
  surface_ = GlSurface::create(so, error);
  if (!surface_) return false;
  fullscreen_ = options_.fullscreen;
  Engine& engine = session_.engine();
  // SDL quietly falls back to drawing offscreen when there is no display; say so.
  if (surface_->driver() == "offscreen" && options_.screenshot.empty())
    engine.log().warning("Window", "no display found: drawing offscreen, nothing will be seen");
  SDL_GL_SetSwapInterval(1);

  renderer_ = std::make_unique<GlRenderer>(engine);
  if (!renderer_->ok()) {
    error = "the renderer's shaders did not build (see the log)";
    return false;
  }
  refreshScreenSize();
  engine.setRenderer(renderer_.get());

  pointers_ = std::make_unique<PointerRouter>(engine);
  devices_ = std::make_unique<DeviceInput>(engine.input());
  engine.addSceneLoadedListener([this](Scene&) {
    pointers_->reset();
    fingers_.clear();
  });

  controllersOpen_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!controllersOpen_) engine.log().warning("Window", std::string("no game controllers: ") + SDL_GetError());

  audio_ = std::make_unique<SdlAudioOutput>();
  if (!audio_->open()) engine.log().warning("Window", "no sound: " + audio_->error());
  return true;
}

void GameWindow::refreshScreenSize() {
  surface_->drawableSize(screenW_, screenH_);
  renderer_->setScreenSize(screenW_, screenH_);
}

void GameWindow::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(surface_->window(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  refreshScreenSize();
}

// Mouse positions come in window units; drawing (and so the UI's rectangles) is in pixels.
void GameWindow::toPixels(float wx, float wy, float& px, float& py) const {
  int ww = 1, wh = 1;
  surface_->windowSize(ww, wh);
  px = wx * screenW_ / std::max(ww, 1);
  py = wy * screenH_ / std::max(wh, 1);
}

// The mouse is pointer 0; each finger gets the smallest free id above it while it is down.
int GameWindow::pointerFor(long long touchId, long long fingerId, bool create) {
  const auto key = std::make_pair(touchId, fingerId);
  if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
  if (!create) return -1;
  int id = 1;
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (auto& [k, v] : fingers_)
      if (v == id) taken = true;
    if (!taken) break;
  }
  fingers_[key] = id;
  return id;
}

void GameWindow::handleEvent(const SDL_Event& e) {
  Engine& engine = session_.engine();
  switch (e.type) {
    case SDL_QUIT: engine.quit(); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          if (!minimised_) {
            minimised_ = true;
            if (audio_) audio_->setPaused(true);
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (minimised_) {
            minimised_ = false;
            if (audio_) audio_->setPaused(false);
            // The time spent in the background is not played catch-up with.
            session_.clock().dropBacklog();
          }
          refreshScreenSize();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: refreshScreenSize(); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F11) {
        toggleFullscreen();
        break;
      }
      devices_->keyDown(SDL_GetKeyName(e.key.keysym.sym));
      break;
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_F11) break;
      devices_->keyUp(SDL_GetKeyName(e.key.keysym.sym));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      // Mouse events that SDL made from touches were seen as finger events already.
      const Uint32 which = e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which;
      if (which == SDL_TOUCH_MOUSEID) break;
      float x, y;
      if (e.type == SDL_MOUSEMOTION) {
        if (!(e.motion.state & SDL_BUTTON_LMASK)) break;
        toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), x, y);
        pointers_->pointerMove(0, x, y, screenW_, screenH_);
        break;
      }
      if (e.button.button != SDL_BUTTON_LEFT) break;
      toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
      if (e.type == SDL_MOUSEBUTTONDOWN) pointers_->pointerDown(0, x, y, screenW_, screenH_);
      else pointers_->pointerUp(0, x, y, screenW_, screenH_);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window.
      const float x = e.tfinger.x * screenW_, y = e.tfinger.y * screenH_;
      const int id = pointerFor(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) pointers_->pointerDown(id, x, y, screenW_, screenH_);
      else if (e.type == SDL_FINGERMOTION) pointers_->pointerMove(id, x, y, screenW_, screenH_);
      else {
        pointers_->pointerUp(id, x, y, screenW_, screenH_);
        fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (controllers_.contains(id)) SDL_GameControllerClose(c);
        else controllers_[id] = c;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      devices_->gamepadAxis(e.caxis.axis, std::clamp(e.caxis.value / kAxisMax, -1.0f, 1.0f));
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: devices_->gamepadButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN); break;
    default: break;
  }
}

void GameWindow::pollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(e);
}

// In the background: no frames, no sound, and little CPU.
void GameWindow::waitInBackground() {
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, 100)) handleEvent(e);
}

// Counted on the wall clock from the start: the engine's real time leaves out scene loads and
// whatever a frame took beyond its cap of a third of a second, so a loaded machine ran on for
// over a minute past the time asked for.
bool GameWindow::quitDue() const {
  return options_.quitAfter > 0 &&
         std::chrono::steady_clock::now() - launched_ >= std::chrono::duration<double>(options_.quitAfter);
}

int GameWindow::run() {
  using clock = std::chrono::steady_clock;
  Engine& engine = session_.engine();
  FrameLog frameLog = FrameLog::fromEnvironment(engine.log());
  Screenshots shots(options_, *renderer_, engine.log());
  // A player of our own for looking at the game as it plays (--autopilot, --shots).
  std::unique_ptr<Autopilot> autopilot =
      options_.autopilot ? std::make_unique<Autopilot>(engine, options_.autopilotSettings) : nullptr;
  FramePacer pacer(kFrameSeconds, clock::now());
  int drawn = 0;
  while (!engine.quitRequested() && !quitDue()) {
    pacer.frameStarts(clock::now());
    pollEvents();
    if (minimised_ && !shots.takingPicture()) {
      waitInBackground();
      pacer.restart(clock::now());
      continue;
    }
    if (autopilot) autopilot->beforeFrame();
    engine.frame();
    ++drawn;
    shots.afterFrame(engine.time().realTime);
    if (shots.pictureDue(drawn)) return shots.writePicture() ? 0 : 1;
    // Nothing waits for the GPU here: the swap finishes the drawing where the driver needs it to,
    // and whether the drawing was already done tells the display's hold from the frame's cost.
    pacer.drawn(clock::now());
    const bool drawingWasDone = renderer_->drawingDone();
    surface_->swap();
    const auto nextFrame = pacer.shown(clock::now(), drawingWasDone);
    // A screenshot shows the quality level's own picture, whatever the machine's pace.
    if (!shots.takingPicture()) renderer_->frameMeasured(pacer.last().costSeconds);
    frameLog.write(pacer.last(), engine.qualityLevel(), renderer_->stats().renderScale);
    FramePacer::waitUntil(nextFrame);
  }
  return 0;
}

}  // namespace wr
