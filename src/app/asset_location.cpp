#include "app/asset_location.h"

#include <system_error>

#ifndef WR_INSTALLED_ASSET_DIR
#define WR_INSTALLED_ASSET_DIR "../share/worksite-rush/assets"
#endif

namespace wr {

std::filesystem::path defaultAssetDir(const std::filesystem::path& executable) {
  std::error_code ec;
  if (!executable.empty()) {
    // /usr/bin/game gives /usr/bin/../share/worksite-rush/assets, returned as
    // /usr/share/worksite-rush/assets.
    const std::filesystem::path installed = executable.parent_path() / WR_INSTALLED_ASSET_DIR;
    if (std::filesystem::is_regular_file(installed / "build.json", ec)) return installed.lexically_normal();
  }
  return WR_DEFAULT_ASSET_DIR;
}

std::filesystem::path defaultAssetDir() {
#if defined(__ANDROID__)
  // Relative paths reach the package's assets through SDL's file functions.
  return {};
#endif
  std::error_code ec;
  // Linux names the running program here; elsewhere the build's folder serves.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return defaultAssetDir(ec ? std::filesystem::path() : self);
}

}  // namespace wr
