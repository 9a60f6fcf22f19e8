#pragma once
// The garage camera frames the vehicle on the turntable whole, inside a free area of the screen
// that the garage's UI marks (left of the info card, under the title, clear of the Play button
// and the credits). It works from the vehicle's own bounds (every mesh it draws), so that any
// model fits, and from the cylinder the vehicle sweeps while the turntable turns, so that the
// framing holds still while it turns.
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/math.h"

namespace wr {

class CarSelection;
class Camera;

// What a vehicle sweeps on the turntable, in its own frame: the radius round its vertical axis
// and the span of heights.
struct SweptCylinder {
  float radius = 0;
  float bottom = 0;
  float top = 0;
  bool empty() const { return top <= bottom && radius <= 0; }
};

class GarageFraming : public Component {
 public:
  CarSelection* carSelection = nullptr;
  SceneObject* framingArea = nullptr;  // a UI rectangle: where on the screen the vehicle goes
  float pitch = 12;                    // degrees the camera looks down
  float margin = 0.88f;                // share of the area the vehicle may fill

  void begin() override;
  void lateTick() override;

  // The cylinder swept by every mesh below `car`, in `car`'s frame; empty without meshes.
  static SweptCylinder sweptCylinder(const SceneObject& car);
  // Where the camera stands to show `cylinder` (standing at `base` in the world, upright) with
  // its centre at `centre` (-1..1 on the screen, y up) and its whole height and width within
  // `share` of the screen (0..1 each), for a vertical field of view and a screen aspect.
  static Vec3 cameraPosition(const SweptCylinder& cylinder, const Vec3& base, float pitchDegrees, float fovDegrees,
                             float aspect, Vec2 centre, Vec2 share);

  static void describe(ComponentFields<GarageFraming>& f);

 private:
  Camera* camera = nullptr;
  const SceneObject* framedCar = nullptr;
  SweptCylinder cylinder;
};

}  // namespace wr
