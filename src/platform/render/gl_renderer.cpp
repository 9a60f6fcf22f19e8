#include "platform/render/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/edge_filter.h"
#include "platform/render/effects_painter.h"
#include "platform/render/gl_overlay.h"
#include "platform/render/gl_textures.h"
#include "platform/render/mesh_batcher.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/painter_2d.h"
#include "platform/render/render_scale.h"
#include "platform/render/scene_lighting.h"
#include "platform/render/scene_programs.h"
#include "platform/render/scene_target.h"
#include "platform/render/screen_stretch.h"
#include "platform/render/shadow_pass.h"
#include "platform/render/sky_pass.h"
#include "platform/render/stable_order.h"
#include "platform/render/still_layer.h"
#include "platform/render/ui_painter.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "platform/ui/canvas.h"

namespace wr {

QualityProfile qualityProfile(int level) {
  switch (std::clamp(level, 0, 2)) {
    case 0: return {0.6f, 0, false, 8, 0, false, 1.0f};
    case 1: return {0.8f, 0, true, 12, 1024, false, 0.75f};
    default: return {1.0f, 4, true, 16, 1024, true, 0.5f};
  }
}

// One frame: the draw list gathered, the shadow pass, each camera culled and batched into the
// scene target (or its render texture), the scene target onto the screen, then the UI.
struct GlRenderer::Impl {
  Engine& engine;
  GlTextures textures;
  Painter2D painter{textures};
  UiPainter ui{painter, engine};
  GlOverlay overlay;
  EffectsPainter effects;
  ScenePrograms programs;
  MeshBatcher batcher{textures};
  ShadowPass shadow;
  SkyPass sky;
  EdgeFilter edges;
  ScreenStretch stretch;
  SceneTarget target;
  StillLayer stillLayer;
  DrawList drawList;
  RenderScaleController scaleControl;
  Scene* sceneOfFrame = nullptr;  // between render() and present() of one frame
  Stats stats;
  bool ok = false;
  double lastWork = 0;
  int screenW = 1280, screenH = 720;  // the UI's area (layout.ui), in pixels
  ScreenLayout layout = layoutScreen(1280, 720);
  std::vector<const DrawItem*> scratchLit, scratchUnlit, batch, stillItems, movingItems;
  GLsync drawnFence = nullptr;  // after the last presented frame's commands
  bool multisampling = true;     // a level's samples are drawn; else its edges are filtered instead

  explicit Impl(Engine& e) : engine(e) {
    if (!programs.ok() || !painter.ok() || !effects.ok() || !sky.ok() || !edges.ok() || !stretch.ok()) {
      engine.log().error("Renderer", "shaders did not build: " + programs.error());
      return;
    }
    ok = true;
    // A GPU multisamples almost for free, a renderer on the CPU shades and resolves every sample
    // itself: on two cores of llvmpipe the high level ran 28 fps multisampled and 36 with the filter.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader"})
      if (renderer.find(software) != std::string::npos) multisampling = false;
    if (!multisampling) engine.log().info("Renderer", renderer + " draws on the CPU: edges filtered instead of multisampled");
  }

  // Lit objects and unlit ones (their own material's choice) go in two passes of batches.
  void drawShaded(std::vector<const DrawItem*>& list, const Mat4& viewProj, bool unlitCamera, int segments) {
    scratchLit.clear();
    scratchUnlit.clear();
    for (const DrawItem* it : list)
      (unlitCamera || it->renderer->material().unlit ? scratchUnlit : scratchLit).push_back(it);
    if (!scratchLit.empty()) {
      programs.useLit(viewProj);
      batcher.useProgram(programs.lit(), programs.litUseTex());
      batcher.add(scratchLit, segments, true);
    }
    if (!scratchUnlit.empty()) {
      programs.useUnlit(viewProj);
      batcher.useProgram(programs.unlit(), programs.unlitUseTex());
      batcher.add(scratchUnlit, segments, true);
    }
  }

  // `keptFbo` (a render texture's framebuffer, else 0) has the still layer keep what the camera
  // sees of the objects that keep still.
  void renderCamera(const Camera& cam, int targetW, int targetH, const SceneLighting& lights, const QualityProfile& q,
                    bool shadowsOn, GLuint keptFbo = 0) {
    int x, y, w, h;
    cam.pixelViewport(targetW, targetH, x, y, w, h);
    if (w <= 0 || h <= 0) return;
    ++stats.cameras;
    glViewport(x, y, w, h);
    const Color& bg = cam.backgroundColor;
    glDepthMask(GL_TRUE);

    const Mat4 view = cam.viewMatrix();
    const Mat4 proj = cam.projectionMatrix(static_cast<float>(w) / h);
    const Mat4 viewProj = proj * view;
    const bool unlitCamera = cam.replacementUnlit;
    if (!unlitCamera) programs.setLighting(lights, shadow.lightViewProj(), shadowsOn, shadow.movingShadows());
    const bool withSky = cam.sky && !unlitCamera;
    const SkyColors skyColors = SkyColors::fromBackground(Vec3(bg.r, bg.g, bg.b));
    const Vec3 cameraPos = cam.transform().position();
    ScenePrograms::Fog fog;
    if (withSky) {
      const float farZ = std::max(cam.farClip, cam.nearClip);
      fog = {cameraPos, skyColors.horizon, farZ / 3, farZ};
    }
    programs.setFog(fog);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // The view flips the game's +Z-forward world into GL's, which mirrors the winding.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    stats.culled += drawList.cull(view, proj, viewProj, h, q.minPixels);
    // A render texture's kept picture of its still objects stands in for the clear: a clear
    // before the copy would have the software renderer finish it, and all queued before it, first.
    bool restored = false;
    if (keptFbo) {
      stillLayer.split(drawList.opaque(), stillItems, movingItems);
      const std::uint64_t look = StillLayer::lookOf(unlitCamera ? nullptr : &lights, bg, cam.farClip, q.segments);
      restored = stillLayer.restore(cam, keptFbo, viewProj, {x, y, w, h}, look, stillItems);
    }
    if (!restored) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(x, y, w, h);
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
    }
    // After the solids, so that only the pixels they left uncovered are shaded.
    auto drawSky = [&] {
      if (!withSky) return;
      sky.draw(viewProj, cameraPos, skyColors, lights.sunDir, lights.hasSun ? lights.sunColor : Vec3(0));
      ++stats.skies;
    };
    if (keptFbo) {
      if (!restored) {
        drawShaded(stillItems, viewProj, unlitCamera, q.segments);
        batcher.flush();
        drawSky();
        stillLayer.keep(cam, keptFbo, targetW, targetH);
      } else {
        ++stats.stillLayersKept;
        if (withSky) ++stats.skies;
      }
      glViewport(x, y, w, h);
      drawShaded(movingItems, viewProj, unlitCamera, q.segments);
      batcher.flush();
    } else {
      drawShaded(drawList.opaque(), viewProj, unlitCamera, q.segments);
      batcher.flush();
      drawSky();
    }
    std::vector<const DrawItem*>& transparent = drawList.transparent();
    if (!transparent.empty()) {
      // Farthest first (view space looks down -Z), one at a time so the order holds.
      std::sort(transparent.begin(), transparent.end(),
                [](const DrawItem* a, const DrawItem* b) { return a->viewDepth < b->viewDepth; });
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      for (const DrawItem* it : transparent) {
        batch.assign(1, it);
        drawShaded(batch, viewProj, unlitCamera, q.segments);
      }
      batcher.flush();
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
    // Smoke, spray and skid marks over the scene; a map camera's flat colours have no use for them.
    if (!unlitCamera && !effects.empty()) {
      const Vec3 daylight = glm::clamp(lights.ambient + lights.sunColor * std::max(-lights.sunDir.y, 0.0f), Vec3(0), Vec3(1));
      stats.particles += effects.draw(view, viewProj, cam.transform().position(), daylight);
      stats.trailSegments += effects.trailSegments();
      glCullFace(GL_BACK);
      glFrontFace(GL_CW);
    }
    glBindVertexArray(0);
  }

  void render(Scene& scene) {
    stats = Stats();
    batcher.resetCounts();
    const QualityProfile q = qualityProfile(engine.qualityLevel());
    const float scale = q.renderScale * scaleControl.scale();
    stats.renderScale = scaleControl.scale();
    const PixelRect& band = layout.scene;
    const int sw = std::max(1, static_cast<int>(std::lround(band.width * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(band.height * scale)));
    const int samples = multisampling ? q.samples : 0;
    target.ensure(sw, sh, samples);
    stats.sceneWidth = sw;
    stats.sceneHeight = sh;
    stats.samples = samples;

    drawList.gather(scene, effects);
    stillLayer.track(scene, drawList.items());
    const SceneLighting lights = gatherLighting(drawList.lights());
    std::vector<Camera*>& cameras = drawList.cameras();
    sortStably(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    // The shadow map follows the camera drawn last onto the screen: the one the player looks through.
    const Camera* main = nullptr;
    for (Camera* c : cameras)
      if (!c->targetTexture) main = c;
    const bool shadowsOn = q.shadows && main && lights.hasSun && lights.sunColor != Vec3(0);
    if (shadowsOn) {
      const ShadowPass::Drawn drawn = shadow.render(scene, *main, lights, drawList.items(),
                                                    {q.shadowMapSize, q.smoothShadows, q.segments}, programs, batcher);
      stats.shadows = drawn.casters;
      stats.shadowMapDrawn = drawn.stillMapDrawn;
    } else {
      shadow.skip();
    }
    shadow.bindMaps();

    // Where no camera covers the whole screen, the rest shows a dark clear colour. A full-screen
    // camera clears for itself; clearing twice costs a whole pass of the screen's pixels.
    bool covered = false;
    for (Camera* c : cameras)
      if (!c->targetTexture && c->viewport.x <= 0 && c->viewport.y <= 0 && c->viewport.x + c->viewport.z >= 1 &&
          c->viewport.y + c->viewport.w >= 1)
        covered = true;
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    if (!covered) {
      glViewport(0, 0, sw, sh);
      glDisable(GL_SCISSOR_TEST);
      glClearColor(0.08f, 0.08f, 0.1f, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    for (Camera* c : cameras) {
      if (c->targetTexture) {
        RenderTexture& rt = *c->targetTexture;
        const GLuint fbo = textures.framebuffer(rt);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        renderCamera(*c, rt.width(), rt.height(), lights, q, false, fbo);
      } else {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        renderCamera(*c, sw, sh, lights, q, shadowsOn);
      }
    }
    stats.drawCalls = batcher.drawCalls();
    stats.drawn = batcher.drawn();
    stats.triangles = batcher.triangles();

    if (!layout.fillsWindow()) {
      // The bars beside a letterboxed band, and under the insets outside it, stay black.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, layout.windowWidth, layout.windowHeight);
      glDisable(GL_SCISSOR_TEST);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    stats.blits = target.toScreen(sw, sh, band.width, band.height, edges, stretch, engine.log(), band.x,
                                  layout.windowHeight - band.y - band.height);
    stats.edgeFilter = samples == 0;

    painter.setOrigin(layout.ui.x, layout.windowHeight - layout.ui.y - layout.ui.height);
    painter.begin(screenW, screenH);
    ui.resetGlyphCount();
    ui.draw(scene, screenW, screenH, std::numeric_limits<int>::min(), Canvas::kAboveOverlay);
    painter.end();
    stats.glyphs = ui.glyphsDrawn();
    sceneOfFrame = &scene;  // present() draws the canvases above the overlay from it

    overlay.setScreenSize(screenW, screenH);
    overlay.clear();
  }

  void present() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!overlay.empty()) overlay.paint(painter, screenW, screenH);
    if (sceneOfFrame) {
      painter.begin(screenW, screenH);
      ui.draw(*sceneOfFrame, screenW, screenH, Canvas::kAboveOverlay, std::numeric_limits<int>::max());
      painter.end();
      stats.glyphs = ui.glyphsDrawn();
      sceneOfFrame = nullptr;
    }
    textures.endFrame();
    // A marker after the frame's last command tells the window whether a long swap was the
    // driver drawing or the display holding it; the flush starts the drawing without waiting.
    if (drawnFence) glDeleteSync(drawnFence);
    drawnFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
  }

  ~Impl() {
    if (drawnFence) glDeleteSync(drawnFence);
  }
};

GlRenderer::GlRenderer(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
void GlRenderer::frameMeasured(double workSeconds) {
  impl_->lastWork = workSeconds;
  impl_->scaleControl.frame(workSeconds);
}
double GlRenderer::lastFrameSeconds() const { return impl_->lastWork; }
void GlRenderer::holdRenderScale(bool hold) { impl_->scaleControl.hold(hold); }
void GlRenderer::setMultisampling(bool on) { impl_->multisampling = on; }
bool GlRenderer::multisampling() const { return impl_->multisampling; }
GlRenderer::~GlRenderer() = default;
bool GlRenderer::ok() const { return impl_->ok; }

void GlRenderer::setScreenSize(int width, int height) {
  ScreenLayout whole;
  whole.windowWidth = std::max(width, 1);
  whole.windowHeight = std::max(height, 1);
  whole.scene = whole.ui = {0, 0, whole.windowWidth, whole.windowHeight};
  setScreenLayout(whole);
}

void GlRenderer::setScreenLayout(const ScreenLayout& layout) {
  impl_->layout = layout;
  impl_->screenW = std::max(layout.ui.width, 1);
  impl_->screenH = std::max(layout.ui.height, 1);
  impl_->overlay.setScreenSize(impl_->screenW, impl_->screenH);
}

const ScreenLayout& GlRenderer::screenLayout() const { return impl_->layout; }

void GlRenderer::render(Scene& scene) {
  if (impl_->ok) impl_->render(scene);
}
Overlay& GlRenderer::overlay() { return impl_->overlay; }
void GlRenderer::present() {
  if (impl_->ok) impl_->present();
}

bool GlRenderer::drawingDone() const {
  if (!impl_->drawnFence) return true;
  const GLenum status = glClientWaitSync(impl_->drawnFence, 0, 0);
  return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
}

std::vector<std::uint8_t> GlRenderer::readScreen(int& width, int& height) const {
  width = impl_->layout.windowWidth;
  height = impl_->layout.windowHeight;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  std::vector<std::uint8_t> out(rows.size());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) std::copy_n(rows.data() + (height - 1 - y) * stride, stride, out.data() + y * stride);
  return out;
}

bool GlRenderer::readBack(RenderTexture& texture) { return impl_->textures.readBack(texture); }
const GlRenderer::Stats& GlRenderer::stats() const { return impl_->stats; }

}  // namespace wr
