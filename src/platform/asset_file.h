#pragma once
// Files of the game's own content, by their path relative to the asset folder, read through
// SDL's file functions so that the same code reads a phone's packaged assets. Such paths come
// from data (a scene names its templates, the build order names the scenes), so a path is held
// to the folder: it must be relative, must resolve (links followed) to a regular file inside the
// folder, and the file must be small enough to be content rather than a device or a mistake.
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace wr {

inline constexpr std::uintmax_t kMaxAssetFileBytes = 32u << 20;
// Deeper JSON than this is refused before anything walks it.
inline constexpr int kMaxJsonDepth = 256;

// Reads a whole file through SDL's file functions (which on Android read the package's assets
// for a relative path); false with `error` set when it cannot be opened or is over `maxBytes`.
bool readFileThroughSdl(const std::string& path, std::string& bytes, std::string& error,
                        std::uintmax_t maxBytes = kMaxAssetFileBytes);

// Reads the file at `relative` below `assetDir`, which must lie inside `root`; false with
// `error` saying why ("outside the asset folder", ...).
bool readAssetFile(const std::filesystem::path& assetDir, const std::filesystem::path& root, const std::string& relative,
                   std::string& text, std::string& error, std::uintmax_t maxBytes = kMaxAssetFileBytes);

// Parses JSON text of a content file; false with `error` naming the fault (bad syntax, a number
// beyond double range, nesting beyond kMaxJsonDepth). Never throws.
bool parseContentJson(const std::string& text, nlohmann::json& out, std::string& error);

}  // namespace wr
