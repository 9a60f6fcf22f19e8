#pragma once
// The tests that write pictures for a person to look at: the shipped game with the real renderer
// drawing into an offscreen surface, the null renderer between pictures so that playing stays
// fast. They run only when WR_SCREENSHOT_DIR names a folder for the PNGs; WR_SCREENSHOT_SIZE
// (WxH, 1280x720 by default) draws them at a phone's size instead.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/ads/ad_backend.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/screenshot.h"
#include "support/engine_fixture.h"
#include "support/gl_context.h"

namespace wr::test {

class OffscreenPictures : public ::testing::Test {
 protected:
  int width_ = 1280, height_ = 720;

  // Opens the surface and the engine with the game's build order.
  void SetUp() override {
    const char* dir = std::getenv("WR_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set WR_SCREENSHOT_DIR to write the pictures";
    folder_ = dir;
    if (const char* size = std::getenv("WR_SCREENSHOT_SIZE")) {
      int w = 0, h = 0;
      ASSERT_EQ(std::sscanf(size, "%dx%d", &w, &h), 2) << "WR_SCREENSHOT_SIZE is WxH: " << size;
      ASSERT_TRUE(w >= 64 && h >= 64 && w <= 8192 && h <= 8192) << size;
      width_ = w;
      height_ = h;
    }
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    surface_ = GlSurface::create(
        {.title = "shots", .width = width_, .height = height_, .visible = false, .resizable = false}, error);
    if (!surface_) {
      WR_NO_GL_CONTEXT(error);
    }
    registerGameComponents();
    fx_ = std::make_unique<EngineFixture>();
    gl_ = std::make_unique<GlRenderer>(engine());
    ASSERT_TRUE(gl_->ok());
    gl_->setScreenSize(width_, height_);
    none_.overlay().setScreenSize(width_, height_);  // what the screen is between pictures too
    engine().setRenderer(&none_);
    ASSERT_TRUE(engine().loadBuildOrder(error)) << error;
  }
  // How the simulated ad networks answer from the next request on.
  static void simulatedAdverts(double fillRate, double latencySeconds) {
    ads::SimulatedAdSettings settings;
    settings.fillRate = fillRate;
    settings.latencySeconds = latencySeconds;
    ads::configureSimulatedAds(settings);
  }

  EngineFixture& fixture() { return *fx_; }
  Engine& engine() { return fx_->engine(); }
  PreferenceStore& prefs() { return fx_->prefs(); }
  const GlRenderer& renderer() const { return *gl_; }

  // Draws one frame with the real renderer and writes it as `name` in the pictures' folder.
  void shoot(const std::string& name) {
    engine().setRenderer(gl_.get());
    engine().frame(1.0 / 60);
    int w = 0, h = 0;
    const auto pixels = gl_->readScreen(w, h);
    engine().setRenderer(&none_);
    std::string error;
    EXPECT_TRUE(writeScreenshotPng((folder_ / name).string(), w, h, pixels, error)) << error;
  }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<GlSurface> surface_;
  std::unique_ptr<EngineFixture> fx_;
  std::unique_ptr<GlRenderer> gl_;
  FrameRenderer none_;
};

}  // namespace wr::test
