#pragma once
// The folder of the player's progress (the store and its lock). On Linux it is the XDG data
// folder players already have their progress in, $XDG_DATA_HOME/worksite-rush, or
// ~/.local/share/worksite-rush when XDG_DATA_HOME is unset, empty or relative (the XDG rules
// say to ignore a relative one); the same folder SDL_GetPrefPath names there for an absolute
// XDG_DATA_HOME. Elsewhere (Android's internal storage, Windows, macOS) it is SDL_GetPrefPath's.
#include <filesystem>
#include <string>

namespace wr {

inline constexpr const char* kDataFolderName = "worksite-rush";

// Empty, with `error` saying why, when the system names no such folder (no HOME).
std::filesystem::path gameDataFolder(std::string& error);

}  // namespace wr
