#pragma once
// The minimap: a top-down camera renders into a texture that is drawn in the bottom-right
// corner of the screen.
#include <memory>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace wr {

class Camera;

class Minimap : public Component {
 public:
  // The texture the minimap camera renders into ("rt:minimap:256x256"); the minimap makes its
  // own of `renderTextureSize` pixels when the scene names none.
  RenderTexture* renderTexture = nullptr;
  Vec2 renderTextureSize{256, 256};
  Material material;          // how the texture is drawn on screen
  Color materialColor{1, 1, 1, 1};
  FilterMode filterMode = FilterMode::Bilinear;
  Camera* miniMapCamera = nullptr;
  Vec2 mapTextureSize{256, 256};  // on-screen size, pixels

  void begin() override;
  void overlayPass(Overlay& overlay) override;
  static void describe(ComponentFields<Minimap>& f);

 private:
  std::unique_ptr<RenderTexture> ownTexture_;
};

}  // namespace wr
