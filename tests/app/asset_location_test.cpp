// An installed game finds its assets beside its binary; a game run from the build folder falls
// back to the source tree's assets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/asset_location.h"

namespace wr {
namespace {

TEST(AssetLocation, AnInstalledGameUsesTheAssetsInstalledBesideItElseTheBuildsOwn) {
  const auto prefix = std::filesystem::temp_directory_path() / ("wr-prefix-" + std::to_string(::getpid()));
  std::filesystem::remove_all(prefix);
  std::filesystem::create_directories(prefix / "bin");
  const auto game = prefix / "bin" / "worksite-rush";
  EXPECT_EQ(defaultAssetDir(game), std::filesystem::path(WR_DEFAULT_ASSET_DIR)) << "nothing installed yet";
  std::filesystem::create_directories(prefix / "share" / "worksite-rush" / "assets");
  EXPECT_EQ(defaultAssetDir(game), std::filesystem::path(WR_DEFAULT_ASSET_DIR)) << "a folder without the build order is not the game's";
  std::ofstream(prefix / "share" / "worksite-rush" / "assets" / "build.json") << "{\"scenes\": []}";
  EXPECT_EQ(defaultAssetDir(game), prefix / "share" / "worksite-rush" / "assets");
  EXPECT_EQ(defaultAssetDir(""), std::filesystem::path(WR_DEFAULT_ASSET_DIR)) << "an unknown program";
  std::filesystem::remove_all(prefix);
}

}  // namespace
}  // namespace wr
