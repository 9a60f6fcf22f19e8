#pragma once
// The minimap: a top-down camera renders into a texture that is drawn in the bottom-right
// corner of the screen, with the player's vehicle as an arrow pointing where it heads, the
// traffic cars as dots and the way to go as a dotted line: from the vehicle along the level's
// route (the children of the first active object named in `routeObjects`, start to yard) to the
// zone the finish marker points at, or straight to that zone without a route. At begin
// the camera is placed over the level being played so that the objects named in `frameObjects`
// (the start, the pile, the dumper) all fit. The map is drawn over the whole canvas, so while the
// pause, quit or end panel shows it is not drawn at all: it would cover part of the panel.
// With `mapArea` set the map takes that UI element's rectangle, so that it grows and shrinks with
// the UI (a phone's density, a letterboxed band) and stays where the layout keeps it clear of
// the controls; without it the map is `mapTextureSize` pixels in the screen's corner. Its marks
// (the arrow, the dots) scale with the map's width against `mapTextureSize`.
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
class LookAtTarget;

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
  Vec2 mapTextureSize{256, 256};          // on-screen size, pixels (the size the marks are given for)
  SceneObject* mapArea = nullptr;         // a UI element to draw the map into, in place of the corner
  std::vector<std::string> frameObjects;  // names of objects to fit in view; empty leaves the camera be
  float frameMargin = 15;                 // metres kept round them
  float markerSize = 22;                  // length of the vehicle's arrow, screen pixels
  Color markerColor{1, 0.82f, 0.1f, 1};
  std::vector<SceneObject*> hideBehind;   // panels; while one shows, the map is not drawn
  std::vector<std::string> routeObjects;  // names of route objects (one per level), points as children
  float trafficDotSize = 7;               // screen pixels
  Color trafficColor{0.95f, 0.25f, 0.2f, 1};
  float routeDotSpacing = 9;              // screen pixels between the route's dots
  float routeDotSize = 4;
  Color routeColor{0.55f, 0.85f, 1, 1};

  // The arrow's corners (tip, right wing, notch, left wing) on screen for the vehicle, or false
  // without a vehicle. `mapRect` is where the map is drawn.
  bool markerCorners(const ScreenRect& mapRect, Vec2 (&corners)[4]) const;
  // Where a world point lies on the map drawn at `mapRect`.
  Vec2 onMap(const ScreenRect& mapRect, const Vec3& world) const;
  // The way still to go, as world points: the vehicle, the route from the point it has reached,
  // the zone. Empty without a vehicle.
  const std::vector<Vec3>& routeAhead() const;
  bool hidden() const;
  // Where the map is drawn on a screen (the UI's area) of this size.
  ScreenRect mapRect(int screenWidth, int screenHeight) const;

  void begin() override;
  void overlayPass(Overlay& overlay) override;
  // Places the camera straight above the middle of the named objects, high enough to see them all.
  void FrameObjects();
  static void describe(ComponentFields<Minimap>& f);

 private:
  float markScale(const ScreenRect& mapRect) const;
  void drawSquare(Overlay& overlay, const ScreenRect& mapRect, const Vec2& at, float size, const Color& color) const;
  void drawTraffic(Overlay& overlay, const ScreenRect& mapRect) const;
  void drawRoute(Overlay& overlay, const ScreenRect& mapRect) const;

  std::unique_ptr<RenderTexture> ownTexture_;
  mutable SceneObject* player_ = nullptr;  // the object tagged "Player", once it exists
  std::vector<const SceneObject*> traffic_;  // the traffic cars, found at begin
  std::vector<const Transform*> route_;      // the level's route points, start to yard
  const LookAtTarget* finishMarker_ = nullptr;
  mutable std::vector<Vec3> way_;
};

}  // namespace wr
