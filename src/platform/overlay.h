#pragma once
// The overlay pass: immediate-mode drawing over the rendered frame, in screen pixels with the
// origin at the top left and y downwards.
#include "platform/math.h"

namespace wr {

class Texture;
class Material;

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
};

enum class OverlayEvent { Layout, Repaint };

class Overlay {
 public:
  virtual ~Overlay() = default;
  OverlayEvent event() const { return event_; }
  void setEvent(OverlayEvent e) { event_ = e; }
  int depth() const { return depth_; }
  void setDepth(int d) { depth_ = d; }
  virtual int screenWidth() const { return width_; }
  virtual int screenHeight() const { return height_; }
  void setScreenSize(int w, int h) {
    width_ = w;
    height_ = h;
  }
  virtual void drawTexture(const ScreenRect& /*rect*/, const Texture* /*texture*/, const Material* /*material*/) {}
  // A quad of one colour with corners clockwise on screen, split along corner 0 to corner 2
  // (so a dart whose notch is corner 2 comes out right): markers drawn over a picture.
  virtual void drawQuad(const Vec2 (&/*corners*/)[4], const Color& /*color*/) {}

 private:
  OverlayEvent event_ = OverlayEvent::Repaint;
  int depth_ = 0;
  int width_ = 1280;
  int height_ = 720;
};

}  // namespace wr
