#include "cameras/minimap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cameras/look_at_target.h"
#include "platform/overlay.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_rect.h"

namespace wr {

void Minimap::begin() {
  if (!renderTexture) {
    ownTexture_ = std::make_unique<RenderTexture>(static_cast<int>(renderTextureSize.x),
                                                  static_cast<int>(renderTextureSize.y));
    renderTexture = ownTexture_.get();
  }
  material.color = materialColor;
  material.unlit = true;
  miniMapCamera->setTargetTexture(renderTexture);
  renderTexture->filterMode = filterMode;
  // The race controller has set the level's mission up when the scene was created, so the
  // level's own pile and dumper are the active ones by now.
  FrameObjects();
  // Traffic is part of the level from the start: a car is a body tagged "Enemy" (its body and
  // shell colliders carry the tag too, without a body of their own).
  traffic_.clear();
  route_.clear();
  for (const SceneObject* o : scene().findAllWithTag("Enemy"))
    if (o->getComponent<RigidBody>()) traffic_.push_back(o);
  for (const std::string& name : routeObjects)
    if (const SceneObject* o = scene().find(name)) {
      for (const SceneObject* point : o->children()) route_.push_back(&point->transform());
      break;
    }
  finishMarker_ = scene().findComponent<LookAtTarget>();
  way_.reserve(route_.size() + 2);  // the way is laid out afresh every frame, in the same room
}

void Minimap::FrameObjects() {
  if (frameObjects.empty()) return;
  constexpr float kInf = std::numeric_limits<float>::max();
  Vec3 lo{kInf}, hi{-kInf};
  for (const std::string& name : frameObjects)
    if (const SceneObject* o = scene().find(name)) {
      lo = glm::min(lo, o->transform().position());
      hi = glm::max(hi, o->transform().position());
    }
  if (lo.x > hi.x) return;
  // The camera looks straight down with a square picture, so the wider of the two spans decides.
  const float half = std::max(hi.x - lo.x, hi.z - lo.z) / 2 + frameMargin;
  const float height = half / std::tan(miniMapCamera->fieldOfView * math::kDegToRad / 2);
  miniMapCamera->transform().setPosition({(lo.x + hi.x) / 2, hi.y + height, (lo.z + hi.z) / 2});
}

bool Minimap::hidden() const {
  return std::any_of(hideBehind.begin(), hideBehind.end(), [](const SceneObject* o) {
    return o && o->activeInHierarchy() && effectiveAlpha(*o) > 0;
  });
}

ScreenRect Minimap::mapRect(int screenWidth, int screenHeight) const {
  if (mapArea) return uiScreenRect(*mapArea, screenWidth, screenHeight);
  return ScreenRect{screenWidth - mapTextureSize.x, screenHeight - mapTextureSize.y, mapTextureSize.x,
                    mapTextureSize.y};
}

float Minimap::markScale(const ScreenRect& r) const {
  return mapTextureSize.x > 0 && r.width > 0 ? r.width / mapTextureSize.x : 1.0f;
}

Vec2 Minimap::onMap(const ScreenRect& mapRect, const Vec3& p) const {
  const float aspect = static_cast<float>(renderTexture->width()) / static_cast<float>(renderTexture->height());
  const Mat4 viewProj = miniMapCamera->projectionMatrix(aspect) * miniMapCamera->viewMatrix();
  const glm::vec4 clip = viewProj * glm::vec4(p, 1);
  const float w = std::max(clip.w, 1e-4f);
  return Vec2{mapRect.x + (clip.x / w * 0.5f + 0.5f) * mapRect.width, mapRect.y + (0.5f - clip.y / w * 0.5f) * mapRect.height};
}

const std::vector<Vec3>& Minimap::routeAhead() const {
  if (!player_) player_ = scene().findWithTag("Player");
  std::vector<Vec3>& way = way_;
  way.clear();
  if (!player_) return way;
  const Vec3 at = player_->transform().position();
  way.push_back(at);
  if (!route_.empty()) {
    // From the route point nearest the vehicle, or the one after it once the vehicle is nearer
    // to that than the nearest point is: the dots never lead back to where it has been.
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < route_.size(); ++i)
      if (glm::distance(at, route_[i]->position()) < glm::distance(at, route_[nearest]->position())) nearest = i;
    if (nearest + 1 < route_.size()) {
      const Vec3 next = route_[nearest + 1]->position();
      if (glm::distance(at, next) < glm::distance(route_[nearest]->position(), next)) ++nearest;
    }
    for (std::size_t i = nearest; i < route_.size(); ++i) way.push_back(route_[i]->position());
  }
  if (finishMarker_ && finishMarker_->target && finishMarker_->target->activeInHierarchy())
    way.push_back(finishMarker_->target->transform().position());
  if (way.size() == 1) way.clear();
  return way;
}

void Minimap::drawSquare(Overlay& overlay, const ScreenRect& r, const Vec2& at, float size, const Color& color) const {
  const float h = size / 2;
  if (at.x - h < r.x || at.y - h < r.y || at.x + h > r.x + r.width || at.y + h > r.y + r.height) return;
  const Vec2 corners[4] = {{at.x - h, at.y - h}, {at.x + h, at.y - h}, {at.x + h, at.y + h}, {at.x - h, at.y + h}};
  overlay.drawQuad(corners, color);
}

void Minimap::drawTraffic(Overlay& overlay, const ScreenRect& mapRect) const {
  // Cars off the map are left off rather than stacked on its edge: only the player's arrow
  // stays on the map wherever it is.
  const float k = markScale(mapRect);
  for (const SceneObject* car : traffic_) {
    if (!car->activeInHierarchy()) continue;
    const Vec2 at = onMap(mapRect, car->transform().position());
    drawSquare(overlay, mapRect, at, (trafficDotSize + 2) * k, {0.05f, 0.05f, 0.05f, 1});
    drawSquare(overlay, mapRect, at, trafficDotSize * k, trafficColor);
  }
}

void Minimap::drawRoute(Overlay& overlay, const ScreenRect& mapRect) const {
  const std::vector<Vec3>& way = routeAhead();
  const float k = markScale(mapRect);
  const float spacing = std::max(routeDotSpacing * k, 1.0f);
  float carried = spacing;  // the first dot a spacing ahead of the vehicle, clear of its arrow
  for (std::size_t i = 0; i + 1 < way.size(); ++i) {
    const Vec2 a = onMap(mapRect, way[i]), b = onMap(mapRect, way[i + 1]);
    const float length = glm::distance(a, b);
    float along = carried;
    for (; along <= length; along += spacing)
      drawSquare(overlay, mapRect, a + (b - a) * (along / length), routeDotSize * k, routeColor);
    carried = along - length;
  }
}

bool Minimap::markerCorners(const ScreenRect& mapRect, Vec2 (&corners)[4]) const {
  if (!player_) player_ = scene().findWithTag("Player");
  if (!player_ || !renderTexture) return false;
  auto onMap = [&](const Vec3& p) { return this->onMap(mapRect, p); };
  const Transform& t = player_->transform();
  Vec3 ahead = t.forward();
  ahead.y = 0;
  if (glm::length(ahead) < 1e-4f) ahead = math::kForward;
  Vec2 at = onMap(t.position());
  Vec2 dir = onMap(t.position() + glm::normalize(ahead) * 10.0f) - at;
  dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : Vec2{0, -1};
  // A vehicle off the map stays on its edge, still pointing its way.
  const float len = markerSize * markScale(mapRect);
  const float edge = len / 2;
  at.x = std::clamp(at.x, mapRect.x + edge, mapRect.x + mapRect.width - edge);
  at.y = std::clamp(at.y, mapRect.y + edge, mapRect.y + mapRect.height - edge);
  const Vec2 side{-dir.y, dir.x};
  corners[0] = at + dir * (len * 0.55f);
  corners[1] = at - dir * (len * 0.45f) + side * (len * 0.4f);
  corners[2] = at - dir * (len * 0.2f);
  corners[3] = at - dir * (len * 0.45f) - side * (len * 0.4f);
  return true;
}

void Minimap::overlayPass(Overlay& overlay) {
  overlay.setDepth(4);
  if (!miniMapCamera->isEnabled() || overlay.event() != OverlayEvent::Repaint || hidden()) return;
  const ScreenRect rect = mapRect(overlay.screenWidth(), overlay.screenHeight());
  material.color = materialColor;
  overlay.drawTexture(rect, renderTexture, &material);
  drawRoute(overlay, rect);
  drawTraffic(overlay, rect);
  Vec2 arrow[4];
  if (!markerCorners(rect, arrow)) return;
  // A dark rim first, so the arrow reads over the road and the grass alike.
  Vec2 rim[4];
  const Vec2 mid = (arrow[0] + arrow[1] + arrow[2] + arrow[3]) / 4.0f;
  for (int i = 0; i < 4; ++i) rim[i] = mid + (arrow[i] - mid) * 1.35f;
  overlay.drawQuad(rim, {0.05f, 0.05f, 0.05f, 1});
  overlay.drawQuad(arrow, markerColor);
}

void Minimap::describe(ComponentFields<Minimap>& f) {
  f.field("renderTexture", &Minimap::renderTexture)
      .field("renderTextureSize", &Minimap::renderTextureSize)
      .field("materialColor", &Minimap::materialColor)
      .field("filterMode", &Minimap::filterMode)
      .required("miniMapCamera", &Minimap::miniMapCamera)
      .field("mapTextureSize", &Minimap::mapTextureSize)
      .field("mapArea", &Minimap::mapArea)
      .field("frameObjects", &Minimap::frameObjects)
      .field("frameMargin", &Minimap::frameMargin)
      .field("markerSize", &Minimap::markerSize)
      .field("markerColor", &Minimap::markerColor)
      .field("hideBehind", &Minimap::hideBehind)
      .field("routeObjects", &Minimap::routeObjects)
      .field("trafficDotSize", &Minimap::trafficDotSize)
      .field("trafficColor", &Minimap::trafficColor)
      .field("routeDotSpacing", &Minimap::routeDotSpacing)
      .field("routeDotSize", &Minimap::routeDotSize)
      .field("routeColor", &Minimap::routeColor)
      .inspectValue("hidden", [](const Minimap& m) { return m.hidden(); });
}

}  // namespace wr
