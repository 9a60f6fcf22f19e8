#pragma once
// Where the game's scenes and templates are when no --assets folder is given: beside an
// installed game (<prefix>/share/worksite-rush/assets next to <prefix>/bin), else the source
// tree's folder the build was made from.
#include <filesystem>

namespace wr {

// The folder holding build.json for a game started from `executable`.
std::filesystem::path defaultAssetDir(const std::filesystem::path& executable);
// The same for the running program.
std::filesystem::path defaultAssetDir();

}  // namespace wr
