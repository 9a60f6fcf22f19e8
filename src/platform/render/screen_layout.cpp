#include "platform/render/screen_layout.h"

#include <algorithm>

namespace wr {

ScreenLayout layoutScreen(int windowWidth, int windowHeight, SafeAreaInsets insets) {
  ScreenLayout l;
  l.windowWidth = std::max(windowWidth, 1);
  l.windowHeight = std::max(windowHeight, 1);
  l.scene = {0, 0, l.windowWidth, l.windowHeight};
  if (l.windowHeight > l.windowWidth) {
    const int band = std::max(1, l.windowWidth * 9 / 16);
    l.scene = {0, (l.windowHeight - band) / 2, l.windowWidth, band};
  }
  // The insets are the window's; the band may already lie clear of some of them.
  const int left = std::max(l.scene.x, std::max(insets.left, 0));
  const int top = std::max(l.scene.y, std::max(insets.top, 0));
  const int right = std::min(l.scene.x + l.scene.width, l.windowWidth - std::max(insets.right, 0));
  const int bottom = std::min(l.scene.y + l.scene.height, l.windowHeight - std::max(insets.bottom, 0));
  l.ui.x = std::min(left, l.scene.x + l.scene.width - 1);
  l.ui.y = std::min(top, l.scene.y + l.scene.height - 1);
  l.ui.width = std::max(1, right - l.ui.x);
  l.ui.height = std::max(1, bottom - l.ui.y);
  return l;
}

}  // namespace wr
