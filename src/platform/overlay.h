#pragma once
// The overlay pass: immediate-mode drawing over the rendered frame, in screen pixels with the
// origin at the top left and y downwards.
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

 private:
  OverlayEvent event_ = OverlayEvent::Repaint;
  int depth_ = 0;
  int width_ = 1280;
  int height_ = 720;
};

}  // namespace wr
