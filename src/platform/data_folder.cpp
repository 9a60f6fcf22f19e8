#include "platform/data_folder.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#if defined(__linux__) && !defined(__ANDROID__)
#include <pwd.h>
#include <unistd.h>
#endif

namespace wr {

namespace {

#if defined(__linux__) && !defined(__ANDROID__)
std::filesystem::path absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  std::filesystem::path p(value);
  return p.is_absolute() ? p : std::filesystem::path();
}

// HOME, or the account's home folder when HOME is unset (a service started without one).
std::filesystem::path homeFolder() {
  if (auto home = absoluteFromEnvironment("HOME"); !home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return {};
}
#endif

}  // namespace

std::filesystem::path gameDataFolder(std::string& error) {
#if defined(__linux__) && !defined(__ANDROID__)
  // SDL_GetPrefPath would take a relative XDG_DATA_HOME as it is, into whatever folder the game
  // was started from; the XDG rules, and so this folder, ignore it.
  if (auto xdg = absoluteFromEnvironment("XDG_DATA_HOME"); !xdg.empty()) return xdg / kDataFolderName;
  if (auto home = homeFolder(); !home.empty()) return home / ".local" / "share" / kDataFolderName;
  error = "neither XDG_DATA_HOME nor HOME names an absolute folder";
  return {};
#else
  char* pref = SDL_GetPrefPath("", kDataFolderName);
  if (!pref) {
    error = std::string("the system names no folder for the game's data: ") + SDL_GetError();
    return {};
  }
  std::filesystem::path folder(pref);
  SDL_free(pref);
  return folder;
#endif
}

}  // namespace wr
