#pragma once
// The OpenGL ES 3.0 frame renderer of the windowed game (the headless runs keep the engine's
// null renderer). Each frame: every enabled camera of the scene by depth, into its render
// texture or into the scene framebuffer (sized by the quality level's render scale) with the
// particles and skid trails over its meshes (at every quality level), that
// framebuffer resolved and stretched onto the screen (in one copy where the sizes allow), then
// the UI at full resolution. Every level smooths the scene's edges: by multisampling where it can
// afford it, else by the edge filter's pass, which also stretches a smaller scene with linear
// filtering; a camera with a sky fades the distance into its haze. While frames run late the scene framebuffer shrinks in steps
// below the level's own scale and grows back once they are fast again; the overlay pass's
// drawings go on top when the frame is presented. Needs a current GL ES 3 context.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/render/screen_layout.h"

namespace wr {

class RenderTexture;

// What a graphics quality level costs and looks like.
struct QualityProfile {
  float renderScale;  // of the 3D scene against the screen
  int samples;        // multisampling of the 3D scene (0 none; none either where the GPU is the CPU)
  bool shadows;       // objects cast shadows on the ground
  int segments;       // roundness of cylinders, spheres and capsules
  int shadowMapSize;  // texels along each side of the sun's shadow map (sharper edges)
  bool smoothShadows; // shadow edges filtered over 2x2 texels rather than stepped
  float minPixels;    // objects of a smaller radius on screen (in pixels) are left out
};
QualityProfile qualityProfile(int level);

class GlRenderer final : public FrameRenderer {
 public:
  struct Stats {
    int cameras = 0;
    int drawn = 0;    // meshes drawn, all cameras together
    int drawCalls = 0;  // GL draw calls for them (objects of one shape are drawn together)
    long long triangles = 0;  // in those draws
    int culled = 0;   // meshes left out by a camera that could not see them, all cameras together
    int shadows = 0;  // shadow meshes drawn
    int glyphs = 0;   // UI text glyphs drawn
    int particles = 0;      // particles drawn, all cameras together
    int trailSegments = 0;  // skid trail quads drawn, all cameras together
    int sceneWidth = 0, sceneHeight = 0, samples = 0;  // the scene framebuffer
    float renderScale = 1;  // of the quality level's own scale, while frames run late
    int blits = 0;          // framebuffer copies on the way to the screen
    bool edgeFilter = false;  // the scene's edges smoothed by the filter pass (no multisampling)
    int skies = 0;            // cameras that drew a sky
    int stillLayersKept = 0;  // render texture cameras that copied in their still objects' kept picture
    bool shadowMapDrawn = false;  // false: last frame's map still held
  };

  explicit GlRenderer(Engine& engine);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  // False when the shaders did not build (the reason went to the engine's log).
  bool ok() const;

  // The size of the window's framebuffer in pixels, the scene and the UI filling it; call when
  // it changes.
  void setScreenSize(int width, int height);
  // The window's size and where the scene and the UI go in it (a letterboxed band, the UI clear
  // of safe-area insets).
  void setScreenLayout(const ScreenLayout& layout);
  const ScreenLayout& screenLayout() const;
  void render(Scene& scene) override;
  Overlay& overlay() override;
  // Draws what the overlay pass asked for and hands the frame's commands to the GPU without
  // waiting for them. The window swaps buffers afterwards.
  void present() override;
  // Whether the GPU has finished the last presented frame's drawing (asks, never waits).
  bool drawingDone() const;

  // The window's framebuffer as RGBA rows, top row first (call after present, before the swap).
  std::vector<std::uint8_t> readScreen(int& width, int& height) const;
  // Copies a render texture's image into its pixels; false if no camera has drawn into it.
  bool readBack(RenderTexture& texture);
  const Stats& stats() const;

  // Whether a level's multisampling is drawn; off, its edges are filtered as the levels without
  // samples are. Off by default on a renderer that draws on the CPU, where every sample costs.
  void setMultisampling(bool on);
  bool multisampling() const;

  // The window's measure of each frame's work; late frames scale the 3D scene down.
  void frameMeasured(double workSeconds);
  bool measuresFrameTime() const override { return true; }
  double lastFrameSeconds() const override;
  void holdRenderScale(bool hold) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wr
