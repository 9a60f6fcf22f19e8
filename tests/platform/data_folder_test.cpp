// The player's data folder on the desktop: today's XDG folder, which is also the one SDL names,
// and no folder relative to wherever the game was started.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/data_folder.h"

namespace wr {
namespace {

// Sets (or, for nullopt, unsets) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataFolder, FollowsTheXdgRulesAndIgnoresARelativeDataHome) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expected;
  } cases[] = {
      {"/tmp/wr-xdg", "/home/ann", "/tmp/wr-xdg/worksite-rush"},
      {std::nullopt, "/home/ann", "/home/ann/.local/share/worksite-rush"},
      {"", "/home/ann", "/home/ann/.local/share/worksite-rush"},
      // Relative: the game once wrote into whatever folder it was started from.
      {"data", "/home/ann", "/home/ann/.local/share/worksite-rush"},
      {"./share", "/home/ann", "/home/ann/.local/share/worksite-rush"},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    std::string error;
    EXPECT_EQ(gameDataFolder(error), std::filesystem::path(c.expected)) << (c.xdg ? *c.xdg : "(unset)") << " " << error;
  }
}

TEST(DataFolder, WithoutHomeFallsBackToTheAccountsHomeNeverTheCurrentFolder) {
  ScopedEnv xdg("XDG_DATA_HOME", "relative");
  ScopedEnv home("HOME", std::nullopt);
  std::string error;
  const auto folder = gameDataFolder(error);
  if (folder.empty()) {
    EXPECT_FALSE(error.empty());
  } else {
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_EQ(folder.filename(), "worksite-rush");
    EXPECT_NE(folder.parent_path(), std::filesystem::current_path());
  }
}

// Players keep their progress: the folder is the one SDL_GetPrefPath names on this desktop.
TEST(DataFolder, IsTheFolderSdlNamesForAnAbsoluteDataHome) {
  const auto base = std::filesystem::temp_directory_path() / ("wr-prefpath-" + std::to_string(::getpid()));
  ScopedEnv xdg("XDG_DATA_HOME", base.string());
  std::string error;
  const auto ours = gameDataFolder(error);
  char* sdl = SDL_GetPrefPath("", kDataFolderName);  // makes the folder
  ASSERT_NE(sdl, nullptr) << SDL_GetError();
  const std::filesystem::path theirs(sdl);
  SDL_free(sdl);
  EXPECT_EQ(ours.lexically_normal(), theirs.lexically_normal().parent_path()) << "SDL's ends in a slash";
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}

}  // namespace
}  // namespace wr
