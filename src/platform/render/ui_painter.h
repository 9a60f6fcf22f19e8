#pragma once
// Draws the scene's UI over the 3D frame: every live canvas (by sort order, then scene order)
// and the elements below it in scene order, later ones on top, each in its laid-out rectangle
// and with the opacity of the canvas groups above it.
#include <memory>
#include <string>
#include <unordered_map>
#include <span>
#include <vector>

#include "platform/render/font_atlas.h"

#include "platform/overlay.h"

namespace wr {

class Scene;
class SceneObject;
class Painter2D;
class Texture;
class Canvas;
class TextLabel;
class Engine;

class UiPainter {
 public:
  UiPainter(Painter2D& painter, Engine& engine);
  ~UiPainter();
  // Draws the canvases whose sort order lies in [minSortOrder, maxSortOrder).
  void draw(Scene& scene, int screenWidth, int screenHeight, int minSortOrder, int maxSortOrder);
  // How many text glyphs the last draw produced (for tests that look for a label's ink).
  int glyphsDrawn() const { return glyphs_; }
  void resetGlyphCount() { glyphs_ = 0; }

 private:
  void drawObject(SceneObject& o, const Canvas& canvas, int screenWidth, int screenHeight);
  void collectCanvases(SceneObject& o, bool insideCanvas, int minSortOrder, int maxSortOrder);
  // A label's lines, laid out again only when its text, width, size or font changed.
  std::span<const TextLine> linesOf(const TextLabel& label, const BakedFont& font, float width, float scale);
  struct Layout {
    std::string text;
    float width = -1, scale = -1;
    const BakedFont* font = nullptr;
    std::vector<TextLine> lines;
    std::size_t lineCount = 0;  // of `lines`, the text's
  };
  const Texture* spriteOf(class Image& image);
  void drawRadial(const ScreenRect& r, float amount, float ringWidth, const Color& c);
  Painter2D& painter_;
  Engine& engine_;
  std::unique_ptr<Texture> wheel_;
  int glyphs_ = 0;
  std::vector<Canvas*> canvases_;  // kept between frames for its room
  const Scene* layoutScene_ = nullptr;
  std::unordered_map<const TextLabel*, Layout> layouts_;  // of the scene drawn last
};

}  // namespace wr
