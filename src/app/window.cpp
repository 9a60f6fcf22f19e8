#include "app/window.h"

#include <SDL2/SDL.h>

#include <GLES3/gl3.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "autopilot/autopilot.h"
#include "app/game_session.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sdl_audio_output.h"
#include "platform/input/device_input.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/screenshot.h"
#include "platform/scene.h"
#include "platform/ui/pointer_router.h"

namespace wr {

namespace {
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr float kAxisMax = 32767.0f;
}  // namespace

GameWindow::GameWindow(GameSession& session, const AppOptions& options) : session_(session), options_(options) {}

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

// Waits until `until`: the scheduler's sleep can wake late by more than a millisecond on a busy
// machine, so the last stretch is spent yielding instead.
void GameWindow::waitUntil(std::chrono::steady_clock::time_point until) {
  using clock = std::chrono::steady_clock;
  constexpr auto kSpin = std::chrono::microseconds(1500);
  if (until - clock::now() > kSpin) std::this_thread::sleep_until(until - kSpin);
  while (clock::now() < until) std::this_thread::yield();
}

namespace {
std::string twoDecimals(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%08.2f", seconds);
  return text;
}
}  // namespace

int GameWindow::run() {
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(kFrameSeconds));
  Engine& engine = session_.engine();
  // A measuring run (WR_FRAME_LOG=path) writes each frame's work and interval in milliseconds.
  std::FILE* frameLog = nullptr;
  if (const char* path = std::getenv("WR_FRAME_LOG"); path && *path) {
    frameLog = std::fopen(path, "w");
    if (frameLog) std::setvbuf(frameLog, nullptr, _IOLBF, 0);  // whole lines even if the run is cut short
    if (frameLog) std::fputs("work_ms interval_ms swap_ms quality scale\n", frameLog);
  }
  auto next = clock::now();
  auto lastShown = next;
  int drawn = 0;
  int pacedSwaps = 0;  // of the last frames, how many the display held in the swap (bit per frame)
  int result = 0;
  // A player of our own for looking at the game as it plays (--autopilot, --shots).
  std::unique_ptr<Autopilot> autopilot;
  if (options_.autopilot) autopilot = std::make_unique<Autopilot>(engine, options_.autopilotSettings);
  double nextShot = 0;
  const auto writeShot = [&](const std::string& path) {
    int w = 0, h = 0;
    const auto pixels = renderer_->readScreen(w, h);
    std::string error;
    if (!writeScreenshotPng(path, w, h, pixels, error)) engine.log().error("Window", error);
  };
  while (!engine.quitRequested()) {
    const auto start = clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (minimised_ && options_.screenshot.empty()) {
      // In the background: no frames, no sound, and little CPU.
      if (SDL_WaitEventTimeout(&e, 100)) handleEvent(e);
      next = lastShown = clock::now();
      continue;
    }
    if (autopilot) autopilot->beforeFrame();
    engine.frame();
    ++drawn;
    const double playedFor = engine.time().realTime;
    if (!options_.shotDir.empty() && playedFor >= nextShot) {
      writeShot(options_.shotDir + "/shot_" + twoDecimals(playedFor) + ".png");
      nextShot += options_.shotEvery;
    }
    if (options_.quitAfter > 0 && playedFor >= options_.quitAfter) break;
    if (!options_.screenshot.empty() && drawn >= std::max(options_.frames, 1)) {
      int w = 0, h = 0;
      const auto pixels = renderer_->readScreen(w, h);
      std::string error;
      if (!writeScreenshotPng(options_.screenshot, w, h, pixels, error)) {
        engine.log().error("Window", error);
        result = 1;
      } else {
        engine.log().info("Window", "screenshot written to " + options_.screenshot);
      }
      break;
    }
    // The frame's work ends when its drawing is done, before the display may hold the swap:
    // that wait is the display's pace, not the frame's cost.
    glFinish();
    const auto drawnAt = clock::now();
    surface_->swap();
    const auto shown = clock::now();
    const double work = std::chrono::duration<double>(drawnAt - start).count();
    const double swapSeconds = std::chrono::duration<double>(shown - drawnAt).count();
    // A screenshot shows the quality level's own picture, whatever the machine's pace.
    if (options_.screenshot.empty()) renderer_->frameMeasured(work);
    if (frameLog)
      std::fprintf(frameLog, "%.3f %.3f %.3f %d %.2f\n", work * 1e3,
                   std::chrono::duration<double>(shown - lastShown).count() * 1e3, swapSeconds * 1e3,
                   engine.qualityLevel(), static_cast<double>(renderer_->stats().renderScale));
    lastShown = shown;
    // With vsync the swap itself waits for the display, and a sleep on top would miss its
    // refreshes; without it (no display, or a driver that ignores the swap interval) the loop
    // keeps the pace itself. A frame that ran late starts the schedule over rather than
    // rushing the following ones.
    pacedSwaps = ((pacedSwaps << 1) | (swapSeconds > kFrameSeconds * 0.25 ? 1 : 0)) & 0xf;
    next += period;
    if (std::popcount(static_cast<unsigned>(pacedSwaps)) >= 3) {
      next = shown;
      continue;
    }
    if (shown > next + period) next = shown;
    else waitUntil(next);
  }
  if (frameLog) std::fclose(frameLog);
  return result;
}

}  // namespace wr
