// The windowed game from a copy of its assets in a folder of its own, started in another folder:
// every scene, template and picture it draws reaches it through the asset folder it was given
// (read through SDL's file functions, as a phone reads its package), none through the source tree.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace wr::test {
namespace {

namespace fs = std::filesystem;

TEST(AssetsElsewhere, TheGameDrawsItsMenuFromACopyOfItsAssets) {
  const fs::path dir = fs::temp_directory_path() / ("wr-elsewhere-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "start");
  fs::copy(fs::path(WR_SOURCE_DIR) / "assets", dir / "pack", fs::copy_options::recursive);
  const fs::path shot = dir / "menu.png", log = dir / "out.txt";
  const std::string cmd = "cd " + (dir / "start").string() +
                          " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy WR_NO_ERROR_DIALOG=1 timeout 120 " +
                          WR_GAME_EXECUTABLE +
                          " --assets ../pack --data-dir ../data --start-scene MainMenu --size 320x180" +
                          " --screenshot " + shot.string() + " --frames 10 >" + log.string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(log);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string out = text.str();
  EXPECT_EQ(status, 0) << out;
  EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0, 1000u) << out;
  for (const char* fault : {"cannot open file", "no texture file", "no window icon", "outside the asset folder"})
    EXPECT_EQ(out.find(fault), std::string::npos) << fault << ":\n" << out;
  EXPECT_EQ(out.find(WR_SOURCE_DIR), std::string::npos) << "the source tree was named:\n" << out;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wr::test
