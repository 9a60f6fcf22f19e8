#include "cameras/minimap.h"

#include "platform/overlay.h"
#include "platform/render/camera.h"

namespace wr {

void Minimap::begin() {
  if (!renderTexture) {
    ownTexture_ = std::make_unique<RenderTexture>(static_cast<int>(renderTextureSize.x),
                                                  static_cast<int>(renderTextureSize.y));
    renderTexture = ownTexture_.get();
  }
  material.color = materialColor;
  material.unlit = true;
  if (miniMapCamera) miniMapCamera->setTargetTexture(renderTexture);
  renderTexture->filterMode = filterMode;
}

void Minimap::overlayPass(Overlay& overlay) {
  overlay.setDepth(4);
  if (!miniMapCamera || !miniMapCamera->isEnabled() || overlay.event() != OverlayEvent::Repaint) return;
  const ScreenRect rect{overlay.screenWidth() - mapTextureSize.x, overlay.screenHeight() - mapTextureSize.y,
                        mapTextureSize.x, mapTextureSize.y};
  overlay.drawTexture(rect, renderTexture, &material);
}

void Minimap::describe(ComponentFields<Minimap>& f) {
  f.field("renderTexture", &Minimap::renderTexture)
      .field("renderTextureSize", &Minimap::renderTextureSize)
      .field("materialColor", &Minimap::materialColor)
      .field("filterMode", &Minimap::filterMode)
      .field("miniMapCamera", &Minimap::miniMapCamera)
      .field("mapTextureSize", &Minimap::mapTextureSize);
}

}  // namespace wr
