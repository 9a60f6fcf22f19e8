#pragma once
// The light a frame's scene is drawn in: the first directional light of the scene as the sun
// (with its ambient), and up to four point lights after it in scene order.
#include <array>
#include <vector>

#include "platform/math.h"

namespace wr {

class Light;

struct SceneLighting {
  Vec3 sunDir{0.3f, -0.8f, 0.5f};  // the way the sunlight travels (unit length)
  Vec3 sunColor{0.9f, 0.9f, 0.85f};  // colour times intensity
  Vec3 ambient{0.35f, 0.35f, 0.4f};
  bool hasSun = false;
  int points = 0;
  std::array<Vec3, 4> pointPos{}, pointColor{};
  std::array<float, 4> pointRange{};
};

// The lighting of the enabled lights found this frame, in scene order. A scene without a sun
// gets a soft default one, so shapes stay readable.
SceneLighting gatherLighting(const std::vector<const Light*>& lights);

}  // namespace wr
