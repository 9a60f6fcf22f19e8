#pragma once
// The minimap: a top-down camera renders into a texture that is drawn in the bottom-right
// corner of the screen, with the player's vehicle as an arrow pointing where it heads. At begin
// the camera is placed over the level being played so that the objects named in `frameObjects`
// (the start, the pile, the dumper) all fit. The map is drawn over the whole canvas, so while the
// pause, quit or end panel shows it is not drawn at all: it would cover part of the panel.
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"
#include "platform/overlay.h"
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
  std::vector<std::string> frameObjects;  // names of objects to fit in view; empty leaves the camera be
  float frameMargin = 15;                 // metres kept round them
  float markerSize = 22;                  // length of the vehicle's arrow, screen pixels
  Color markerColor{1, 0.82f, 0.1f, 1};
  std::vector<SceneObject*> hideBehind;   // panels; while one shows, the map is not drawn

  // The arrow's corners (tip, right wing, notch, left wing) on screen for the vehicle, or false
  // without a vehicle. `mapRect` is where the map is drawn.
  bool markerCorners(const ScreenRect& mapRect, Vec2 (&corners)[4]) const;
  bool hidden() const;

  void begin() override;
  void overlayPass(Overlay& overlay) override;
  // Places the camera straight above the middle of the named objects, high enough to see them all.
  void FrameObjects();
  static void describe(ComponentFields<Minimap>& f);

 private:
  std::unique_ptr<RenderTexture> ownTexture_;
  mutable SceneObject* player_ = nullptr;  // the object tagged "Player", once it exists
};

}  // namespace wr
