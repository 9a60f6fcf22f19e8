#include "frontend/garage_framing.h"

#include <algorithm>
#include <cmath>

#include "frontend/car_selection.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene_object.h"
#include "platform/transform.h"
#include "platform/ui/ui_rect.h"

namespace wr {

namespace {
constexpr float kNearSideShare = 0.4f;
}  // namespace

SweptCylinder GarageFraming::sweptCylinder(const SceneObject& car) {
  SweptCylinder c;
  bool any = false;
  for (const MeshRenderer* m : car.getComponentsInChildren<MeshRenderer>()) {
    if (!m->isEnabled()) continue;
    const Transform& t = m->object().transform();
    const Vec3 half = m->size * 0.5f;
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 local = m->offset + Vec3(corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                          corner & 4 ? half.z : -half.z);
      const Vec3 p = car.transform().inverseTransformPoint(t.transformPoint(local));
      c.radius = std::max(c.radius, std::sqrt(p.x * p.x + p.z * p.z));
      c.bottom = any ? std::min(c.bottom, p.y) : p.y;
      c.top = any ? std::max(c.top, p.y) : p.y;
      any = true;
    }
  }
  return c;
}

Vec3 GarageFraming::cameraPosition(const SweptCylinder& cylinder, const Vec3& base, float pitchDegrees, float fovDegrees,
                                   float aspect, Vec2 centre, Vec2 share) {
  const float pitch = glm::radians(pitchDegrees);
  const float tanY = std::tan(glm::radians(fovDegrees) * 0.5f);
  const float tanX = tanY * aspect;
  const float halfHeight = (cylinder.top - cylinder.bottom) * 0.5f;
  // Seen from a little above, the swept cylinder shows its side and a sliver of its top disc.
  const float halfTall = halfHeight * std::cos(pitch) + cylinder.radius * std::sin(pitch);
  // Fitted at the axis, then moved back by part of the radius: the side nearest the camera looks
  // larger than the axis, but a vehicle is long rather than round, so it rarely reaches the rim
  // where it is widest on screen.
  const float fitWide = cylinder.radius / std::max(1e-3f, tanX * share.x);
  const float fitTall = halfTall / std::max(1e-3f, tanY * share.y);
  const float distance = kNearSideShare * cylinder.radius + std::max(fitWide, fitTall);
  const Quat q = math::euler(pitchDegrees, 0, 0);
  const Vec3 forward = q * math::kForward, right = q * math::kRight, up = q * math::kUp;
  const Vec3 target = base + math::kUp * (cylinder.bottom + halfHeight);
  // Moving the camera sideways (not turning it) puts the target where the area is on screen.
  return target - forward * distance - right * (centre.x * distance * tanX) - up * (centre.y * distance * tanY);
}

void GarageFraming::begin() { camera = object().getComponent<Camera>(); }

void GarageFraming::lateTick() {
  if (!found(camera, "a Camera on the garage camera") || !found(carSelection, "the CarSelection")) return;
  const SceneObject* car = carSelection->shownCar();
  if (!car) return;
  if (car != framedCar) {
    framedCar = car;
    cylinder = sweptCylinder(*car);
  }
  if (cylinder.empty()) return;
  const Overlay& screen = engine().renderer().overlay();
  const int w = std::max(1, screen.screenWidth()), h = std::max(1, screen.screenHeight());
  Vec2 centre{0, 0}, share{1, 1};
  if (optionalRef(framingArea, "framingArea")) {
    const ScreenRect r = uiScreenRect(*framingArea, w, h);
    centre = {(r.x + r.width * 0.5f) / w * 2 - 1, 1 - (r.y + r.height * 0.5f) / h * 2};
    share = {r.width / w, r.height / h};
  }
  share *= margin;
  transform().setPositionAndRotation(
      cameraPosition(cylinder, car->transform().position(), pitch, camera->fieldOfView, float(w) / float(h), centre, share),
      math::euler(pitch, 0, 0));
}

void GarageFraming::describe(ComponentFields<GarageFraming>& f) {
  using G = GarageFraming;
  f.field("carSelection", &G::carSelection)
      .field("framingArea", &G::framingArea)
      .field("pitch", &G::pitch)
      .field("margin", &G::margin);
}

}  // namespace wr
