#pragma once
// Where the game goes in a window: the game is laid out for landscape, so a window taller than
// wide (a desktop window dragged narrow, a phone that ignored the orientation lock) shows it in a
// 16:9 band across the middle, black above and below; and the UI keeps clear of the screen's
// safe-area insets (a phone's camera cutout or rounded corners), where only the 3D scene is drawn.
// Rectangles are in the window's drawable pixels, from its top left.
namespace wr {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Pixels at each edge of the window that controls and text must not cover.
struct SafeAreaInsets {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SafeAreaInsets&) const = default;
};

struct ScreenLayout {
  int windowWidth = 1, windowHeight = 1;
  PixelRect scene;  // the 3D scene's band
  PixelRect ui;     // the canvases and the overlay: the band less the insets

  bool fillsWindow() const { return scene == PixelRect{0, 0, windowWidth, windowHeight} && ui == scene; }
  // A point of the window in the UI's own pixels (its top left at 0, 0).
  void toUi(float wx, float wy, float& ux, float& uy) const {
    ux = wx - static_cast<float>(ui.x);
    uy = wy - static_cast<float>(ui.y);
  }
};

// Insets larger than the band leave the UI at least one pixel each way.
ScreenLayout layoutScreen(int windowWidth, int windowHeight, SafeAreaInsets insets = {});

}  // namespace wr
