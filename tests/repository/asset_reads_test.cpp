// Content reaches the game only through SDL's file functions (platform/asset_file.h), which on a
// phone read the package's assets: a plain file stream in the engine or the game would find
// nothing there. The run modes in src/app read and write the desktop's own files (an input
// script, a trace) and may.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace wr::test {
namespace {

namespace fs = std::filesystem;

// The system font the text is drawn with until the game ships a font of its own.
const char* const kStillReadPlainly[] = {"src/platform/render/font_atlas.cpp"};

TEST(AssetReads, NoFileStreamOutsideTheRunModes) {
  const fs::path root = WR_SOURCE_DIR;
  const std::regex plainRead(R"(std::ifstream|std::fstream|\bfopen\s*\(|\bopen\s*\([^)]*O_RDONLY)");
  std::vector<std::string> offenders;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), root).generic_string();
    if (rel.starts_with("src/app/") ||
        std::find(std::begin(kStillReadPlainly), std::end(kStillReadPlainly), rel) != std::end(kStillReadPlainly))
      continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    if (std::regex_search(text.str(), plainRead)) offenders.push_back(rel);
  }
  EXPECT_TRUE(offenders.empty()) << "read content through readAssetFile or readFileThroughSdl instead: "
                                 << ::testing::PrintToString(offenders);
}

}  // namespace
}  // namespace wr::test
