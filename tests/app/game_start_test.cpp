// worksite-rush refuses to start without the font it ships, saying which file is missing, before
// it opens a window.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wr {
namespace {

namespace fs = std::filesystem;

TEST(GameStart, WithoutItsFontTheGameLogsTheMissingFileAndExitsWithAnError) {
  const fs::path dir = fs::temp_directory_path() / ("wr-nofont-" + std::to_string(::getpid()));
  fs::create_directories(dir / "assets");
  fs::create_directories(dir / "data");
  fs::copy_file(fs::path(WR_DEFAULT_ASSET_DIR) / "build.json", dir / "assets/build.json");
  const fs::path out = dir / "out.txt";
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(WR_GAME_EXECUTABLE) +
                          " --assets " + (dir / "assets").string() + " --data-dir " + (dir / "data").string() + " >" +
                          out.string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status)) << text.str();
  EXPECT_NE(WEXITSTATUS(status), 0) << text.str();
  EXPECT_NE(text.str().find("fonts/DejaVuSans.ttf"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("cannot start without its font"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace wr
