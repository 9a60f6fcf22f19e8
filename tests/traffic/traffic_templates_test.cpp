// The shipped traffic templates drive their loop on the engine's wheels.
#include <cmath>

#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"
#include "traffic/traffic_fixture.h"

namespace wr::test {

TEST(TrafficTemplates, EachDrivesRoundASquareLoopUprightAndOnTheGround) {
  for (const char* prefab : {"prefabs/traffic_car.json", "prefabs/traffic_van.json", "prefabs/traffic_pickup.json"}) {
    SCOPED_TRACE(prefab);
    TrafficFixture t;
    t.load("Race", {groundObject(), pathObject("Path", {{0, 0, 60}, {60, 0, 60}, {60, 0, 0}, {0, 0, 0}}),
                    carObject("Car", {0, 0.5f, -10}, 0, "Path", "", prefab)});
    CarPropEngine& car = t.car("Car");
    t.steps(1);
    ASSERT_EQ(car.nodes.size(), 4u);
    int passed = 0, last = car.currentNode;
    float fastest = 0;
    for (int step = 0; step < 50 * 60; ++step) {
      t.steps(1);
      if (car.currentNode != last) ++passed;
      last = car.currentNode;
      fastest = std::max(fastest, car.currentSpeed);
      const Vec3 p = car.transform().position();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      ASSERT_GT(p.y, -0.5f) << "fell through the ground at step " << step;
      ASSERT_GT(car.transform().up().y, 0.7f) << "tipped over at step " << step;
    }
    EXPECT_GE(passed, 5) << "a minute should be more than one lap";
    // Up to its top speed and no further than the wheel-speed overshoot of a heavy car coasting.
    EXPECT_GT(fastest, car.maxSpeed * 0.9f);
    EXPECT_LT(fastest, car.maxSpeed * 1.3f);
  }
}

}  // namespace wr::test

namespace wr::test {

TEST(TrafficTemplates, LeavingTheRoadIsOneExitForTheWholeCar) {
  // Only the shell meets volumes; the solid body's layer takes part in no trigger contact.
  for (const char* prefab : {"prefabs/traffic_car.json", "prefabs/traffic_van.json", "prefabs/traffic_pickup.json"}) {
    SCOPED_TRACE(prefab);
    TrafficFixture t;
    t.load("Race", {groundObject(), pathObject("Path", {{0, 0, 300}, {0, 0, 400}}),
                    R"({"name": "Road", "tag": "Circuit", "position": [0, 0.5, 10],
                        "components": [{"type": "BoxCollider", "isTrigger": true, "size": [8, 2, 40]}]})",
                    carObject("Car", {0, 0.5f, 0}, 0, "Path", "", prefab)});
    CarPropEngine& car = t.car("Car");
    t.steps(1);
    const float begin = car.maxSpeed;
    while (car.transform().position().z < 40 && t.engine().time().time < 30) t.steps(1);
    EXPECT_TRUE(car.circuitOut);
    EXPECT_FLOAT_EQ(car.maxSpeed, begin / 3);
  }
}

}  // namespace wr::test

namespace wr::test {

TEST(TrafficTemplates, EachCarsBodyTakesAPaintOfItsOwn) {
  // The body's model is white where it is painted, so the colour drawn at begin is what shows;
  // two cars of one template side by side must not come out alike.
  for (const char* prefab : {"prefabs/traffic_car.json", "prefabs/traffic_van.json", "prefabs/traffic_pickup.json"}) {
    SCOPED_TRACE(prefab);
    TrafficFixture t;
    t.load("Race", {groundObject(), pathObject("Path", {{0, 0, 60}, {0, 0, 120}}),
                    carObject("CarA", {-4, 0.5f, 0}, 0, "Path", "", prefab), carObject("CarB", {4, 0.5f, 0}, 0, "Path", "", prefab)});
    t.steps(1);
    Color paint[2];
    int i = 0;
    for (const char* name : {"CarA", "CarB"}) {
      SceneObject* body = t.scene().find(name)->findChild("Body");
      ASSERT_NE(body, nullptr);
      const auto* renderer = body->getComponent<MeshRenderer>();
      ASSERT_NE(renderer, nullptr);
      paint[i++] = renderer->material().color;
    }
    EXPECT_NE(paint[0], paint[1]);
    for (const Color& c : paint) EXPECT_FLOAT_EQ(c.a, 1.0f);
  }
}

}  // namespace wr::test
