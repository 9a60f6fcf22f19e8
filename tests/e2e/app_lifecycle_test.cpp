// The app's lifecycle in the windowed game, on the real race scene: the system's events (a phone
// app leaving the screen, the window losing the focus) go through the window's event handling,
// and the race pauses as its pause button does, the store's file alone holds every value, and
// the time limit stands still until the player resumes.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/game_session.h"
#include "app/window.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "race/game_controller.h"
#include "race/race_controller.h"
#include "support/gl_context.h"

namespace wr {
namespace {

constexpr int kFps = 20;

class AppLifecycleWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir_ = std::filesystem::temp_directory_path() / ("wr-lifecycle-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    options_.assetDir = std::string(WR_SOURCE_DIR) + "/assets";
    options_.dataDir = (dir_ / "data").string();
    options_.startScene = "Race";
    options_.prefs.push_back({"LevelChosen", PrefSetting::Kind::Int, "1"});
    // Small and at 20 frames a second: the software renderer of the test machines draws each one.
    options_.width = 160;
    options_.height = 90;
    session_ = std::make_unique<GameSession>(options_, std::make_unique<SimulatedClock>(kFps));
    session_->engine().log().setEcho(false);
    window_ = std::make_unique<GameWindow>(*session_, options_);
    std::string error;
    if (!window_->open(error)) {
      window_.reset();
      WR_NO_GL_CONTEXT(error);
    }
    ASSERT_TRUE(session_->start(error)) << error;
    // Past the countdown (16 game seconds at 1.2): the race clock and the time limit run.
    frames(20 * kFps);
    ASSERT_TRUE(race().startClock);
  }
  void TearDown() override {
    window_.reset();
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Engine& engine() { return session_->engine(); }
  RaceController& race() { return *engine().activeScene()->findComponent<RaceController>(); }
  GameController& game() { return *engine().activeScene()->findComponent<GameController>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine().frame();
  }
  void app(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    window_->handleEvent(e);
  }
  void windowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    window_->handleEvent(e);
  }
  // What a copy of the store's main file, without its write-ahead log, reads as.
  int mainFileAloneReads(const char* key) {
    const auto copy = dir_ / "copy";
    std::filesystem::create_directories(copy);
    std::filesystem::copy_file(PreferenceStore::fileIn(options_.dataDir), PreferenceStore::fileIn(copy),
                               std::filesystem::copy_options::overwrite_existing);
    PreferenceStore alone(PreferenceStore::fileIn(copy), nullptr);
    return alone.getInt(key, -1);
  }

  std::filesystem::path dir_;
  AppOptions options_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<GameWindow> window_;
};

TEST_F(AppLifecycleWindow, LeavingTheScreenPausesTheRaceSavesAndComingBackShowsThePauseMenu) {
  session_->prefs().setInt("CreditsTotal", 4321);
  app(SDL_APP_WILLENTERBACKGROUND);
  app(SDL_APP_DIDENTERBACKGROUND);
  EXPECT_TRUE(window_->inBackground());
  EXPECT_TRUE(game().isPaused());
  EXPECT_EQ(engine().time().timeScale, 0);
  EXPECT_EQ(mainFileAloneReads("CreditsTotal"), 4321)
      << "the log is folded into the file before the system may end the app";

  // Whatever frames still came (the loop runs none while in the background), the limit stands.
  const float limit = race().timeLimit;
  frames(5 * kFps);
  app(SDL_APP_WILLENTERFOREGROUND);
  app(SDL_APP_DIDENTERFOREGROUND);
  EXPECT_FALSE(window_->inBackground());
  frames(3 * kFps);
  EXPECT_TRUE(game().isPaused()) << "the player resumes, not the system";
  EXPECT_TRUE(game().pauseMenu->activeInHierarchy());
  EXPECT_FLOAT_EQ(race().timeLimit, limit);

  game().Pause();  // the pause menu's resume
  frames(kFps);
  EXPECT_NEAR(limit - race().timeLimit, 1.0f, 0.05f);
}

TEST_F(AppLifecycleWindow, LosingTheFocusPausesOnceAndKeepsDrawing) {
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(game().isPaused());
  EXPECT_FALSE(window_->inBackground()) << "a window out of focus is still seen";
  // Minimised as well: still one pause, not a second toggle that would resume.
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(game().isPaused());
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  frames(kFps / 2);
  EXPECT_TRUE(game().isPaused());
  EXPECT_TRUE(game().pauseMenu->activeInHierarchy());
}

TEST_F(AppLifecycleWindow, APausedOrDecidedRaceIsLeftAsItIs) {
  game().Pause();
  app(SDL_APP_DIDENTERBACKGROUND);
  EXPECT_TRUE(game().isPaused()) << "already paused: not toggled back to running";
  app(SDL_APP_DIDENTERFOREGROUND);
  game().Pause();
  ASSERT_FALSE(game().isPaused());

  race().raceCompleted = true;
  app(SDL_APP_DIDENTERBACKGROUND);
  EXPECT_FALSE(game().isPaused()) << "the end panel needs no pause menu over it";
}

}  // namespace
}  // namespace wr
