#include "platform/render/gl_overlay.h"

#include "platform/render/painter_2d.h"
#include "platform/render/stable_order.h"

namespace wr {

void GlOverlay::drawTexture(const ScreenRect& rect, const Texture* texture, const Material* material) {
  const Texture* t = texture ? texture : (material ? material->texture : nullptr);
  Color c = material ? material->color : Color{};
  if (!t && !material) return;
  draws_.push_back({depth(), rect, t, c});
}

void GlOverlay::drawQuad(const Vec2 (&corners)[4], const Color& color) {
  draws_.push_back({depth(), {}, nullptr, color, true, {corners[0], corners[1], corners[2], corners[3]}});
}

void GlOverlay::paint(Painter2D& painter, int screenWidth, int screenHeight) {
  sortStably(draws_.begin(), draws_.end(), [](const Draw& a, const Draw& b) { return a.depth > b.depth; });
  painter.begin(screenWidth, screenHeight);
  static const Vec2 kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const auto& d : draws_) {
    if (d.isQuad) painter.quad(d.corners.data(), kUv, d.color, nullptr);
    else painter.rect(d.rect, d.color, d.texture);
  }
  painter.end();
  draws_.clear();
}

}  // namespace wr
