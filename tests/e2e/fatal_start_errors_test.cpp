// The windowed game's fatal errors at start: each one ends the program with a non-zero code and
// the reason in the log, after trying its message box (left out here with WR_NO_ERROR_DIALOG=1
// wherever a display could show it and wait for a click).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/data_dir_lock.h"

namespace wr::test {
namespace {

namespace fs = std::filesystem;

class FatalStartErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wr-fatal-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs the game with `env` before it and `args` after it; returns its exit code and output.
  int run(const std::string& env, const std::string& args, std::string& out) {
    const fs::path log = dir_ / "out.txt";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " + env +
                            " timeout 60 " + WR_GAME_EXECUTABLE + " --quit-after 20 " + args + " >" + log.string() +
                            " 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path dir_;
};

TEST_F(FatalStartErrors, EachEndsTheGameWithItsReason) {
  const std::string data = " --data-dir " + (dir_ / "data").string();
  struct Case {
    const char* what;
    std::string env, args, says;
  } cases[] = {
      // Nowhere to show a window: once a warning and an invisible game.
      {"no display", "", data, "no display found"},
      {"no graphics", "SDL_VIDEODRIVER=offscreen SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so WR_NO_ERROR_DIALOG=1",
       data, "no OpenGL ES 3.0 graphics here"},
      {"no assets", "SDL_VIDEODRIVER=offscreen WR_NO_ERROR_DIALOG=1", data + " --assets " + (dir_ / "none").string(),
       "build.json: the asset folder"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(run(c.env, c.args, out), 1) << c.what << ":\n" << out;
    EXPECT_NE(out.find("error [Game] " + c.says), std::string::npos) << c.what << ":\n" << out;
  }
  std::string out;
  run("", data, out);
  EXPECT_NE(out.find("message box could not be shown"), std::string::npos) << "the box was tried:\n" << out;
}

TEST_F(FatalStartErrors, ASecondGameOnTheSameDataFolderSaysSo) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  DataDirLock held(data);
  ASSERT_EQ(held.state(), DataDirLock::State::Held);
  std::string out;
  EXPECT_EQ(run("SDL_VIDEODRIVER=offscreen WR_NO_ERROR_DIALOG=1", "--data-dir " + data.string(), out), 1) << out;
  EXPECT_NE(out.find("error [Game] Worksite Rush is already running"), std::string::npos) << out;
}

}  // namespace
}  // namespace wr::test
