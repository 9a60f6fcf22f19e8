// The window's translation of SDL events into the game's input, with synthetic events on an
// offscreen window: keys and controllers to the named axes, touches and the mouse to the
// on-screen controls, quitting, idling while minimised, and where the game goes in a window taller
// than wide or with safe-area insets.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/game_session.h"
#include "app/window.h"
#include "platform/input/touch_axis_control.h"
#include "platform/input/touch_button_control.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene.h"
#include "platform/ui/ui_rect.h"
#include "support/gl_context.h"

namespace wr {
namespace {

// Each test builds a real session and window around a one-scene asset directory written to a
// temporary place, then hands made-up SDL events straight to the window and reads the outcome from
// the engine's input or from the controls in the active scene. The window has the same size as the
// canvas's reference resolution, so positions in the scene text are also window pixels. Only the
// quitting test goes through SDL's own queue, because it runs the window's loop instead of calling
// the handler.
constexpr int W = 320, H = 180;

// Hand brake button centred at (60, 90), gas pedal centred at (260, 90), in screen pixels.
const char* kControls = R"({"name": "Controls", "objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [320, 180]}], "children": [
    {"name": "Hand", "components": [
      {"type": "UiRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [60, 0], "sizeDelta": [60, 60]},
      {"type": "Image"}, {"type": "TouchButtonControl", "axisName": "Jump"}]},
    {"name": "Gas", "components": [
      {"type": "UiRect", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "anchoredPosition": [-60, 0], "sizeDelta": [60, 60]},
      {"type": "Image"}, {"type": "TouchAxisControl", "axisName": "Vertical", "pressedValue": 1}]}]}]})";

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir_ = std::filesystem::temp_directory_path() / ("wr-window-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "scenes");
    std::ofstream(dir_ / "build.json") << R"({"scenes": [{"name": "Controls", "file": "scenes/controls.json"}]})";
    std::ofstream(dir_ / "scenes" / "controls.json") << kControls;
    // The window does not open without the font the game ships.
    std::filesystem::create_directories(dir_ / "fonts");
    std::filesystem::copy_file(std::filesystem::path(WR_DEFAULT_ASSET_DIR) / "fonts" / "DejaVuSans.ttf", dir_ / "fonts" / "DejaVuSans.ttf");
    options_.assetDir = dir_.string();
    options_.dataDir = (dir_ / "data").string();
    options_.width = W;
    options_.height = H;
    session_ = std::make_unique<GameSession>(options_, std::make_unique<SimulatedClock>(60));
    session_->engine().log().setEcho(false);
    window_ = std::make_unique<GameWindow>(*session_, options_);
    std::string error;
    if (!window_->open(error)) {
      window_.reset();
      WR_NO_GL_CONTEXT(error);
    }
    ASSERT_TRUE(session_->start(error)) << error;
    // Controls that have just come on screen let presses go by for half a second.
    engine().runFor(0.6, 1.0 / 60.0);
  }
  void TearDown() override {
    window_.reset();
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Engine& engine() { return session_->engine(); }
  template <class T> T& control(const char* name) { return *engine().activeScene()->find(name)->getComponent<T>(); }

  void key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    window_->handleEvent(e);
  }
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    // The coordinates are floats, so this is no integer division: x = 60 gives 60 / 320 = 0.1875.
    e.tfinger.x = x / W;  // SDL gives fractions of the window
    e.tfinger.y = y / H;
    window_->handleEvent(e);
  }
  // Unlike a finger, a mouse button event carries whole window pixels, so nothing is divided here.
  void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    window_->handleEvent(e);
  }

  std::filesystem::path dir_;
  AppOptions options_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<GameWindow> window_;
};

TEST_F(WindowEvents, KeysAndControllerFeedTheNamedAxes) {
  key(SDLK_LEFT, true);
  EXPECT_EQ(engine().input().axis("Horizontal"), -1);
  key(SDLK_LEFT, false);
  key(SDLK_d, true);
  EXPECT_EQ(engine().input().axis("Horizontal"), 1);
  key(SDLK_d, false);
  key(SDLK_SPACE, true);
  EXPECT_EQ(engine().input().axis("Jump"), 1);
  EXPECT_TRUE(engine().input().key("Space"));
  key(SDLK_SPACE, false);

  // Every key is up again by now, so the value below can come only from the stick.
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  e.caxis.value = -32768;  // full left, one step beyond +32767's mirror
  window_->handleEvent(e);
  // The comparison is exact: a plain division by 32767 would give about -1.00003 and fail.
  EXPECT_EQ(engine().input().axis("Horizontal"), -1);
}

// The two touches differ only in finger id and place, so releasing finger 11 must end the hold on
// "Hand" and leave finger 12's on "Gas".
TEST_F(WindowEvents, TwoFingersHoldTwoControlsAtOnce) {
  finger(SDL_FINGERDOWN, 11, 60, 90);
  finger(SDL_FINGERDOWN, 12, 260, 90);
  EXPECT_TRUE(control<TouchButtonControl>("Hand").isPressed());
  EXPECT_TRUE(control<TouchAxisControl>("Gas").isHeld());
  finger(SDL_FINGERUP, 11, 60, 90);
  EXPECT_TRUE(control<TouchAxisControl>("Gas").isHeld()) << "lifting one finger let go of the other's control";
  finger(SDL_FINGERUP, 12, 260, 90);
  EXPECT_FALSE(control<TouchAxisControl>("Gas").isHeld());
}

TEST_F(WindowEvents, TheMouseActsAsATouchButNotTwiceForOneTouch) {
  mouse(SDL_MOUSEBUTTONDOWN, 260, 90);
  EXPECT_TRUE(control<TouchAxisControl>("Gas").isHeld());
  mouse(SDL_MOUSEBUTTONUP, 260, 90);
  EXPECT_FALSE(control<TouchAxisControl>("Gas").isHeld());
  // A mouse press that SDL made up from a touch is not a second pointer.
  mouse(SDL_MOUSEBUTTONDOWN, 60, 90, SDL_TOUCH_MOUSEID);
  EXPECT_FALSE(control<TouchButtonControl>("Hand").isPressed());
}

TEST_F(WindowEvents, MinimisingIdlesAndQuittingEndsTheLoop) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  window_->handleEvent(e);
  EXPECT_TRUE(window_->minimised());
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  window_->handleEvent(e);
  EXPECT_FALSE(window_->minimised());

  // SDL_Event is a union, so it is cleared to leave no window event data behind in the quit event.
  e = SDL_Event{};
  e.type = SDL_QUIT;
  // The event must be queued before run() starts, as nothing else in this test would end the loop.
  SDL_PushEvent(&e);
  EXPECT_EQ(window_->run(), 0);  // returns instead of running on
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(WindowEvents, InTheBackgroundTheLoopRunsNoFramesUntilTheAppIsBack) {
  window_.reset();
  options_.quitAfter = 0.4;
  window_ = std::make_unique<GameWindow>(*session_, options_);
  std::string error;
  ASSERT_TRUE(window_->open(error)) << error;
  SDL_Event e{};
  e.type = SDL_APP_DIDENTERBACKGROUND;
  SDL_PushEvent(&e);
  const long long frames = engine().time().frameCount;
  EXPECT_EQ(window_->run(), 0);
  EXPECT_TRUE(window_->inBackground());
  EXPECT_TRUE(engine().applicationPaused());
  EXPECT_EQ(engine().time().frameCount, frames) << "frames ran while the app was off the screen";

  e.type = SDL_APP_DIDENTERFOREGROUND;
  window_->handleEvent(e);
  EXPECT_FALSE(engine().applicationPaused());
}

TEST_F(WindowEvents, QuitAfterCountsTheWallClockNotTheEnginesRealTime) {
  // The engine's real time runs behind the wall clock wherever a scene loads or a frame takes
  // longer than its cap (300 s asked ran 377 s under Xvfb). Here each frame gives it a
  // millisecond, a sixteenth of the window's pace.
  static_cast<SimulatedClock&>(session_->clock()).setStep(0.001);
  window_.reset();
  options_.quitAfter = 0.5;
  const double engineStarted = engine().time().realTime;
  const auto started = std::chrono::steady_clock::now();
  window_ = std::make_unique<GameWindow>(*session_, options_);
  std::string error;
  ASSERT_TRUE(window_->open(error)) << error;
  EXPECT_EQ(window_->run(), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  EXPECT_LT(engine().time().realTime - engineStarted, 0.25) << "ran until the engine's clock said 0.5 s";
  EXPECT_FALSE(engine().quitRequested()) << "the time ran out: nobody asked to quit";
}

}  // namespace
TEST_F(WindowEvents, AnUnmadePicturesFolderIsMadeForTheSeries) {
  window_.reset();
  options_.shotDir = (dir_ / "pictures" / "race").string();
  options_.shotEvery = 0.05;
  options_.quitAfter = 0.3;
  window_ = std::make_unique<GameWindow>(*session_, options_);
  std::string error;
  ASSERT_TRUE(window_->open(error)) << error;
  EXPECT_EQ(window_->run(), 0);
  int pictures = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(options_.shotDir, ec)) pictures += entry.path().extension() == ".png";
  EXPECT_GT(pictures, 0) << "no picture in " << options_.shotDir;
}

// Reopens the window at another size and safe area, and runs a frame there.
class WindowShapes : public WindowEvents {
 protected:
  void reopen(int w, int h, int safeLeft = 0) {
    window_.reset();
    options_.width = w;
    options_.height = h;
    options_.safeLeft = safeLeft;
    window_ = std::make_unique<GameWindow>(*session_, options_);
    std::string error;
    ASSERT_TRUE(window_->open(error)) << error;
    engine().frame();
  }
  // The centre of a control in window pixels, from where the UI is laid out.
  void centreOf(const char* name, float& x, float& y) {
    const ScreenLayout& l = window_->screenLayout();
    const ScreenRect r = uiScreenRect(*engine().activeScene()->find(name), l.ui.width, l.ui.height);
    x = l.ui.x + r.x + r.width / 2;
    y = l.ui.y + r.y + r.height / 2;
  }
  void touch(Uint32 type, float x, float y) {
    const ScreenLayout& l = window_->screenLayout();
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = 1;
    e.tfinger.x = x / l.windowWidth;
    e.tfinger.y = y / l.windowHeight;
    window_->handleEvent(e);
  }
  std::array<int, 3> pixel(int x, int y) {
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgba = window_->renderer().readScreen(w, h);
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

TEST_F(WindowShapes, ATallWindowShowsTheGameInALandscapeBandWhereTouchesLand) {
  reopen(180, 390);
  const ScreenLayout& l = window_->screenLayout();
  EXPECT_EQ(l.scene, (PixelRect{0, 144, 180, 101}));
  EXPECT_EQ(l.ui, l.scene);
  int w = 0, h = 0;
  window_->renderer().readScreen(w, h);
  EXPECT_EQ(w, 180);
  EXPECT_EQ(h, 390);
  EXPECT_EQ(pixel(90, 10), (std::array<int, 3>{0, 0, 0})) << "the bar above the band";
  EXPECT_EQ(pixel(90, 380), (std::array<int, 3>{0, 0, 0})) << "the bar below";
  EXPECT_NE(pixel(90, 194), (std::array<int, 3>{0, 0, 0})) << "the band itself";

  float x, y;
  centreOf("Hand", x, y);
  EXPECT_GT(y, 144);
  EXPECT_LT(y, 245);
  touch(SDL_FINGERDOWN, x, 20);
  EXPECT_FALSE(control<TouchButtonControl>("Hand").isPressed()) << "a touch on the bar above the control";
  touch(SDL_FINGERUP, x, 20);
  touch(SDL_FINGERDOWN, x, y);
  EXPECT_TRUE(control<TouchButtonControl>("Hand").isPressed());
  touch(SDL_FINGERUP, x, y);
}

TEST_F(WindowShapes, TheControlsKeepClearOfASafeAreaInsetWhileTheSceneFillsIt) {
  reopen(W, H, 40);
  const ScreenLayout& l = window_->screenLayout();
  EXPECT_EQ(l.scene, (PixelRect{0, 0, W, H}));
  EXPECT_EQ(l.ui, (PixelRect{40, 0, W - 40, H}));
  float x, y;
  centreOf("Hand", x, y);
  const ScreenRect hand = uiScreenRect(*engine().activeScene()->find("Hand"), l.ui.width, l.ui.height);
  EXPECT_GE(l.ui.x + hand.x, 40) << "the control under the inset";
  touch(SDL_FINGERDOWN, x, y);
  EXPECT_TRUE(control<TouchButtonControl>("Hand").isPressed()) << "the touch at the control's place on the screen";
  touch(SDL_FINGERUP, x, y);
  touch(SDL_FINGERDOWN, l.ui.x + hand.x - 5, y);
  EXPECT_FALSE(control<TouchButtonControl>("Hand").isPressed()) << "just left of the control";
  touch(SDL_FINGERUP, l.ui.x + hand.x - 5, y);
  EXPECT_NE(pixel(20, 20), (std::array<int, 3>{0, 0, 0})) << "the scene goes on under the inset";
}

// --dpi stands in for what the display says; without it the display's own density (0 when it
// reports none) is the engine's.
TEST_F(WindowShapes, TheWindowHandsTheDisplaysDensityToTheEngine) {
  options_.dpi = 400;
  reopen(W, H);
  EXPECT_FLOAT_EQ(engine().displayDpi(), 400);
  options_.dpi = 0;
  reopen(W, H);
  EXPECT_GE(engine().displayDpi(), 0);
  EXPECT_NE(engine().displayDpi(), 400);
}

}  // namespace wr
