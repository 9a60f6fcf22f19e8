#pragma once
// The overlay pass's drawings for the GL renderer: kept until the frame is presented, where the
// ones of higher depth go first so that lower depths end up on top.
#include <array>
#include <vector>

#include "platform/overlay.h"
#include "platform/render/material.h"

namespace wr {

class Painter2D;

class GlOverlay final : public Overlay {
 public:
  void drawTexture(const ScreenRect& rect, const Texture* texture, const Material* material) override;
  void drawQuad(const Vec2 (&corners)[4], const Color& color) override;
  bool empty() const { return draws_.empty(); }
  void clear() { draws_.clear(); }
  // Paints this frame's drawings in their order and forgets them; the painter is begun and ended here.
  void paint(Painter2D& painter, int screenWidth, int screenHeight);

 private:
  struct Draw {
    int depth;
    ScreenRect rect;
    const Texture* texture;
    Color color;
    bool isQuad = false;  // `corners` instead of `rect`, untextured
    std::array<Vec2, 4> corners{};
  };
  std::vector<Draw> draws_;
};

}  // namespace wr
