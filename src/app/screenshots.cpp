#include "app/screenshots.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/app_options.h"
#include "platform/log.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/screenshot.h"

namespace wr {

Screenshots::Screenshots(const AppOptions& options, const GlRenderer& renderer, Log& log)
    : renderer_(renderer),
      log_(log),
      picture_(options.screenshot),
      pictureAfterFrames_(std::max(options.frames, 1)),
      seriesDir_(options.shotDir),
      every_(options.shotEvery) {
  // A series goes into a folder of its own, made when missing (its pictures were lost otherwise).
  if (seriesDir_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(seriesDir_, ec);
  if (ec) log_.error("Window", "cannot make the pictures' folder " + seriesDir_ + ": " + ec.message());
}

void Screenshots::afterFrame(double playedFor) {
  if (seriesDir_.empty() || playedFor < nextShot_) return;
  char name[48];
  std::snprintf(name, sizeof name, "/shot_%08.2f.png", playedFor);
  write(seriesDir_ + name);
  nextShot_ += every_;
}

bool Screenshots::writePicture() {
  if (!write(picture_)) return false;
  log_.info("Window", "screenshot written to " + picture_);
  return true;
}

bool Screenshots::write(const std::string& file) {
  int w = 0, h = 0;
  const auto pixels = renderer_.readScreen(w, h);
  std::string error;
  if (writeScreenshotPng(file, w, h, pixels, error)) return true;
  log_.error("Window", error);
  return false;
}

}  // namespace wr
