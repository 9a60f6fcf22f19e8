#pragma once
// An SDL window with an OpenGL ES 3.0 context current on the calling thread. The game's window
// and the offscreen renders of tests and benchmarks both start here; with SDL's "offscreen"
// video driver no display is needed (EGL on Mesa).
#include <memory>
#include <string>

struct SDL_Window;

namespace wr {

class GlSurface {
 public:
  struct Options {
    std::string title = "Worksite Rush";
    int width = 1280, height = 720;
    bool visible = true;
    bool resizable = true;
    bool fullscreen = false;
  };
  // Null with `error` set when SDL's video or the GL ES 3 context cannot be had.
  static std::unique_ptr<GlSurface> create(const Options& options, std::string& error);
  ~GlSurface();
  GlSurface(const GlSurface&) = delete;

  SDL_Window* window() const { return window_; }
  // The size in pixels that GL draws into (may differ from window units on high-density screens).
  void drawableSize(int& width, int& height) const;
  void windowSize(int& width, int& height) const;
  void swap();
  // The video driver SDL chose ("x11", "offscreen"...).
  std::string driver() const;

 private:
  GlSurface() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace wr
