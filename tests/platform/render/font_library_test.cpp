// The labels' font comes from the asset folder the game ships, and its absence or a file that is
// no font is an error naming the file.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/render/font_atlas.h"

namespace wr {
namespace {

namespace fs = std::filesystem;

TEST(FontLibrary, ReadsTheShippedFontAndNamesTheFileItCannotUse) {
  const fs::path dir = fs::temp_directory_path() / ("wr-fonts-" + std::to_string(::getpid()));
  fs::create_directories(dir / "fonts");
  FontLibrary& fonts = FontLibrary::global();
  std::string error;
  EXPECT_FALSE(fonts.open(dir, error));
  EXPECT_NE(error.find((dir / "fonts/DejaVuSans.ttf").string()), std::string::npos) << error;
  EXPECT_EQ(fonts.font(false, 20), nullptr) << "no stale font from before";

  std::ofstream(dir / "fonts/DejaVuSans.ttf") << "not a font at all";
  EXPECT_FALSE(fonts.open(dir, error));
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;

  // The shipped folder, with or without its bold face (the regular one stands in).
  fs::copy_file(fs::path(WR_DEFAULT_ASSET_DIR) / "fonts/DejaVuSans.ttf", dir / "fonts/DejaVuSans.ttf",
                fs::copy_options::overwrite_existing);
  ASSERT_TRUE(fonts.open(dir, error)) << error;
  EXPECT_NE(fonts.font(true, 20), nullptr);
  ASSERT_TRUE(fonts.open(WR_DEFAULT_ASSET_DIR, error)) << error;
  const BakedFont* regular = fonts.font(false, 20);
  const BakedFont* bold = fonts.font(true, 20);
  ASSERT_TRUE(regular && bold);
  EXPECT_GT(regular->layout("Bold", 0, 1)[0].width, 0);
  EXPECT_GT(bold->layout("Bold", 0, 1)[0].width, regular->layout("Bold", 0, 1)[0].width) << "the bold face is wider";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wr
