#include "app/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "app/frame_log.h"
#include "app/frame_pacer.h"
#include "app/game_session.h"
#include "app/safe_area.h"
#include "app/screenshots.h"
#include "autopilot/autopilot.h"
#include "platform/asset_file.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sdl_audio_output.h"
#include "platform/input/device_input.h"
#include "platform/render/font_atlas.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/texture.h"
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
  // Android: the loop keeps running in the background (drawing nothing), so that it sees the
  // lifecycle events at once and pauses and saves then, not only once the app is back.
  SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
  // The race is laid out for landscape; a phone turned over gets the other landscape.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  Engine& engine = session_.engine();
  // The assets come first: without them there is neither a font nor a scene, and the player is
  // told the cause rather than its first symptom.
  std::string buildOrder, assetError;
  if (!readAssetFile(engine.assetDir(), engine.contentRoot(), "build.json", buildOrder, assetError)) {
    error = "build.json: " + assetError;
    return false;
  }
  // Every label is drawn in the font the game ships; without it there is no game to show.
  if (std::string fontError; !FontLibrary::global().open(engine.assetDir(), fontError)) {
    engine.log().error("Window", fontError);
    error = "the game cannot start without its font (see the log)";
    return false;
  }
  GlSurface::Options so;
  so.width = options_.width;
  so.height = options_.height;
  so.fullscreen = options_.fullscreen;
  surface_ = GlSurface::create(so, error);
  if (!surface_) {
    error = "no OpenGL ES 3.0 graphics here (" + error + ")";
    return false;
  }
  fullscreen_ = options_.fullscreen;
  // SDL quietly falls back to drawing offscreen when there is no display: a game nobody sees.
  // Asked for by name (SDL_VIDEODRIVER=offscreen) or for a picture, that is the point.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (surface_->driver() == "offscreen" && options_.screenshot.empty() &&
      !(asked && std::string(asked) == "offscreen")) {
    error = "no display found (is DISPLAY or WAYLAND_DISPLAY set?)";
    return false;
  }
  SDL_GL_SetSwapInterval(1);
  setIcon();

  renderer_ = std::make_unique<GlRenderer>(engine);
  if (!renderer_->ok()) {
    error = "the graphics driver did not build the game's shaders (see the log)";
    return false;
  }
  if (!FontLibrary::global().font(false, 32)) {
    error = "no font to draw the game's text with";
    return false;
  }
  refreshScreenSize();
  engine.setRenderer(renderer_.get());
  // On screen, scene changes fade through black; headless runs keep the plain cut.
  engine.setSceneFade(SceneFade(SceneFade::kOutSeconds, SceneFade::kInSeconds));

  pointers_ = std::make_unique<PointerRouter>(engine);
  devices_ = std::make_unique<DeviceInput>(engine.input());
  engine.addSceneLoadedListener([this](Scene&) {
    pointers_->reset();
    fingers_.clear();
  });

  return true;
}

// The sound device and the game controllers wait until the first frame is on the screen: opening
// them took 10 to 110 ms of a start on two cores (the sound server's answer most of it), and the
// first frame plays no sound. Whatever pause the window is in by then applies to the sound at once.
void GameWindow::openLaterDevices() {
  Engine& engine = session_.engine();
  controllersOpen_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!controllersOpen_) engine.log().warning("Window", std::string("no game controllers: ") + SDL_GetError());
  audio_ = std::make_unique<SdlAudioOutput>();
  if (!audio_->open()) engine.log().warning("Window", "no sound: " + audio_->error());
  audio_->setPaused(minimised_ || background_ || unfocused_);
}

// The window's icon, from the assets (tools/game_icon.py); a game without it still plays.
void GameWindow::setIcon() {
  Engine& engine = session_.engine();
  std::string bytes, error;
  std::unique_ptr<Texture> icon;
  if (readAssetFile(engine.assetDir(), engine.contentRoot(), "icons/game_icon.png", bytes, error))
    icon = Texture::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error);
  if (!icon) {
    engine.log().warning("Window", "no window icon: " + error);
    return;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->pixels().data(), icon->width(), icon->height(), 32,
                                                            icon->width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(surface_->window(), surface);
  SDL_FreeSurface(surface);
}

// The UI's pixels are what the on-screen controls see: a letterboxed band's, less the insets.
void GameWindow::refreshScreenSize() {
  int w = 1, h = 1;
  surface_->drawableSize(w, h);
  const SafeAreaInsets system = systemSafeAreaInsets();
  const SafeAreaInsets insets{std::max(system.left, options_.safeLeft), std::max(system.top, options_.safeTop),
                              std::max(system.right, options_.safeRight), std::max(system.bottom, options_.safeBottom)};
  layout_ = layoutScreen(w, h, insets);
  renderer_->setScreenLayout(layout_);
  session_.engine().setDisplayDpi(static_cast<float>(options_.dpi > 0 ? options_.dpi : systemDisplayDpi()));
  screenW_ = layout_.ui.width;
  screenH_ = layout_.ui.height;
}

// The density of the display the window is on: on Android the screen's real one (SDL hands the
// system's xdpi and ydpi over), on a desktop what the display reports, 0 when it says nothing.
double GameWindow::systemDisplayDpi() const {
  float diagonal = 0, horizontal = 0, vertical = 0;
  const int display = SDL_GetWindowDisplayIndex(surface_->window());
  if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, &horizontal, &vertical) != 0) return 0;
  if (horizontal > 0 && vertical > 0) return (horizontal + vertical) / 2;
  return diagonal > 0 ? diagonal : 0;
}

void GameWindow::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(surface_->window(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  refreshScreenSize();
}

// Mouse positions come in window units; drawing (and so the UI's rectangles) is in pixels, from
// the UI area's corner.
void GameWindow::toPixels(float wx, float wy, float& px, float& py) const {
  int ww = 1, wh = 1;
  surface_->windowSize(ww, wh);
  layout_.toUi(wx * layout_.windowWidth / std::max(ww, 1), wy * layout_.windowHeight / std::max(wh, 1), px, py);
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
          minimised_ = true;
          followAppState();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimised_ = false;
          followAppState();
          refreshScreenSize();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          unfocused_ = true;
          followAppState();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          unfocused_ = false;
          followAppState();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
#if SDL_VERSION_ATLEAST(2, 0, 18)
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:  // moved to another monitor, of another density
#endif
          refreshScreenSize();
          break;
        default: break;
      }
      break;
    // A phone's app leaving the screen (the home key, a call) and coming back.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      background_ = true;
      followAppState();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      background_ = false;
      followAppState();
      refreshScreenSize();
      break;
    // The system ends the app: whatever waits is saved now, and the loop ends.
    case SDL_APP_TERMINATING:
      session_.prefs().saveAll();
      engine.quit();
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
      float x, y;
      layout_.toUi(e.tfinger.x * layout_.windowWidth, e.tfinger.y * layout_.windowHeight, x, y);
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

// Out of sight or out of the player's attention, the game pauses (the race as its pause button
// does) and is silent; out of sight it also draws nothing (inBackground()). The engine drops
// the time away from its clock when it resumes.
void GameWindow::followAppState() {
  const bool paused = minimised_ || background_ || unfocused_;
  if (audio_) audio_->setPaused(paused);
  session_.engine().setApplicationPaused(paused);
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
  // At least one frame, however late it comes (a loaded machine took longer than a short
  // --quit-after to open the window, and the run ended with nothing shown or shot), unless the
  // app is in the background, where no frame is drawn.
  while (!engine.quitRequested() && !(quitDue() && (drawn > 0 || inBackground()))) {
    pacer.frameStarts(clock::now());
    pollEvents();
    if (inBackground() && !shots.takingPicture()) {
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
    if (!audio_) openLaterDevices();
    FramePacer::waitUntil(nextFrame);
  }
  return 0;
}

}  // namespace wr
