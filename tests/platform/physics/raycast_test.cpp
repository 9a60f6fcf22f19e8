#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_fixture.h"

namespace wr {
namespace {

using test::kStep;

// Restores the global trigger switch whatever a test does with it.
struct TriggerSwitchGuard {
  // Read when the guard is constructed, so the guard has to exist before the test's first write to
  // the switch.
  bool saved = PhysicsWorld::queriesHitTriggers;
  ~TriggerSwitchGuard() { PhysicsWorld::queriesHitTriggers = saved; }
};

TEST(Raycast, ReportsTheNearestHitWithPointNormalDistanceAndTag) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& near = test::box(scene, "Near", {0, 0, 10}, {2, 2, 2});
  near.setTag("CircuitBarrier");
  test::box(scene, "Far", {0, 0, 20}, {2, 2, 2});
  PhysicsWorld& world = PhysicsWorld::of(scene);
  RaycastHit hit;
  ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 5}, hit));  // direction need not be unit length
  EXPECT_EQ(hit.collider->object().name(), "Near");
  EXPECT_EQ(hit.collider->tag(), "CircuitBarrier");
  // The box is 2 m deep around z = 10, so its near face is at z = 9. The direction has length 5,
  // yet the distance is in metres and not in multiples of the direction.
  EXPECT_NEAR(hit.distance, 9, 1e-3f);
  EXPECT_NEAR(glm::distance(hit.point, Vec3(0, 0, 9)), 0, 1e-3f);
  EXPECT_NEAR(glm::distance(hit.normal, Vec3(0, 0, -1)), 0, 1e-4f);
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 8.9f)) << "out of reach";
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, -1}));
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 0})) << "a ray without a direction hits nothing";
}

TEST(Raycast, LayerMaskSkipsCollidersOnOtherLayers) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& ghost = scene.createObject("Ghost");
  ghost.setLayer(8);
  ghost.transform().setPosition({0, 0, 5});
  ghost.addComponent<BoxCollider>();
  test::box(scene, "Wall", {0, 0, 10}, {1, 1, 1});
  PhysicsWorld& world = PhysicsWorld::of(scene);
  RaycastHit hit;
  ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->object().name(), "Ghost");
  // Clearing bit 8 leaves the other 31 layers in the mask, so the ray passes through Ghost and
  // goes on to Wall. The next query keeps bit 8 alone.
  ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~(1u << 8)));
  EXPECT_EQ(hit.collider->object().name(), "Wall");
  ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1u << 8));
  EXPECT_EQ(hit.collider->object().name(), "Ghost");
  // No object here is put on layer 3, so both boxes are filtered out although they lie on the ray.
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 3));
}

TEST(Raycast, IgnoresTheColliderThatContainsItsOrigin) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  test::ground(scene);
  // A road volume around the sensor, and a car body whose inside the sensor sits in.
  SceneObject& road = test::box(scene, "RoadVolume", {0, 1, 0}, {10, 2, 10});
  road.getComponent<BoxCollider>()->isTrigger = true;
  road.setTag("Circuit");
  SceneObject& carBody = test::box(scene, "CarBody", {0, 1, 0}, {2, 1, 4});
  test::body(carBody, 1000, false);
  SceneObject& ball = scene.createObject("Ball");
  ball.transform().setPosition({0, 1, 3});
  ball.addComponent<SphereCollider>().radius = 0.5f;
  test::box(scene, "Barrier", {0, 1, 30}, {10, 2, 1});
  fx.frames(1, kStep);
  PhysicsWorld& world = PhysicsWorld::of(scene);
  RaycastHit hit;
  // The origin at z = 1 is inside the volume (z from -5 to 5) and the car body (z from -2 to 2).
  // Triggers are included explicitly, so the volume is skipped for containing the origin and not
  // for being a trigger. The ball's surface at z = 2.5 is then the first hit.
  ASSERT_TRUE(world.raycast({0, 1, 1}, {0, 0, 1}, hit, 50, ~0u, QueryTriggers::Collide));
  EXPECT_EQ(hit.collider->object().name(), "Ball") << "from inside the body and the volume";
  // This origin is the ball's centre and still inside the volume, so both are skipped. The
  // barrier's face at z = 29.5 is 26.5 m away, within the reach of 50.
  ASSERT_TRUE(world.raycast({0, 1, 3}, {0, 0, 1}, hit, 50, ~0u, QueryTriggers::Collide));
  EXPECT_EQ(hit.collider->object().name(), "Barrier") << "from inside the ball";
  ASSERT_TRUE(world.raycast({0, 1, -20}, {0, 0, 1}, hit, 50, ~0u, QueryTriggers::Collide));
  EXPECT_EQ(hit.collider->object().name(), "RoadVolume") << "from outside, the volume is hit";
  ASSERT_TRUE(world.raycast({0, 1, 1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->object().name(), "Ground") << "a mesh encloses nothing";
}

TEST(Raycast, TriggersAreReportedByTheGlobalSwitchUnlessTheQuerySays) {
  // Declared before the fixture so that it is destroyed last, also when a failed ASSERT leaves the
  // test early. Without it a false value would leak into later tests of the same process.
  TriggerSwitchGuard guard;
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  test::box(scene, "Zone", {0, 0, 5}, {1, 1, 1}).getComponent<BoxCollider>()->isTrigger = true;
  test::box(scene, "Wall", {0, 0, 10}, {1, 1, 1});
  PhysicsWorld& world = PhysicsWorld::of(scene);
  // Zone stands in front of Wall, so the name that comes back tells whether triggers were counted.
  // In the last two cases the query's own setting contradicts the global one and wins.
  struct Case {
    bool global;
    QueryTriggers query;
    const char* expected;
  } cases[] = {
      {true, QueryTriggers::UseGlobal, "Zone"},  {false, QueryTriggers::UseGlobal, "Wall"},
      {true, QueryTriggers::Ignore, "Wall"},     {false, QueryTriggers::Collide, "Zone"},
  };
  // Has to come before the loop, which overwrites the switch.
  EXPECT_TRUE(PhysicsWorld::queriesHitTriggers) << "on by default";
  for (const Case& c : cases) {
    PhysicsWorld::queriesHitTriggers = c.global;
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~0u, c.query));
    EXPECT_EQ(hit.collider->object().name(), c.expected) << c.global << " " << static_cast<int>(c.query);
  }
}

TEST(Raycast, LandsOnATiledGroundWithinAMillimetreFarFromTheOrigin) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  test::ground(scene, 2000, 10);
  PhysicsWorld& world = PhysicsWorld::of(scene);
  // The ground spans -1000 to 1000 on both axes. The starts are one near the origin, one at uneven
  // coordinates far out, one a metre in from a corner, and one over the middle of a 10 m tile from
  // 50 m up.
  for (const Vec3& at : {Vec3(0.5f, 3, 0.5f), Vec3(733.3f, 0.7f, -512.9f), Vec3(-999, 2, 999), Vec3(415, 50, 5)}) {
    RaycastHit hit;
    ASSERT_TRUE(world.raycast(at, {0, -1, 0}, hit)) << at.x;
    EXPECT_NEAR(hit.point.y, 0, 1e-3f) << at.x;
    EXPECT_NEAR(hit.distance, at.y, 1e-3f) << at.x;
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
  }
}

TEST(Raycast, BoxesOfAnySizeAreHitExactlyInTheirOwnFrame) {
  for (float size : {4.0f, 400.0f, 4000.0f, 40000.0f}) {
    test::EngineFixture fx;
    Scene& scene = fx.emptyScene();
    // A ground box whose top is at y = 0, and the same box turned about Y further along.
    test::box(scene, "Ground", {0, -size / 2, 0}, {size, size, size});
    SceneObject& turned = test::box(scene, "Turned", {3 * size, -size / 2, 0}, {size, size, size});
    turned.transform().setEulerAngles({0, 30, 0});
    PhysicsWorld& world = PhysicsWorld::of(scene);
    // Stays inside the top face, whose half width is 0.5 of the size: for size 4 the reach is 1.8
    // against an edge at 2.
    const float reach = size * 0.45f;
    const Vec3 downFrom[] = {{0.3f, 0.65f, 0.2f}, {reach, 0.5f, -reach}, {-reach, 2, 0.1f}, {3 * size + 0.7f, 0.4f, -1}};
    for (const Vec3& at : downFrom) {
      RaycastHit hit;
      // The last start lies over the turned box. The ray may travel 2.65 m, enough for the highest
      // start at 2 m, while the box itself can be 40 km deep.
      ASSERT_TRUE(world.raycast(at, {0, -1, 0}, hit, 0.65f + 2)) << size << " " << at.x;
      EXPECT_NEAR(hit.point.y, 0, 1e-3f) << size << " " << at.x;
      EXPECT_NEAR(hit.distance, at.y, 1e-3f) << size << " " << at.x;
      EXPECT_NEAR(glm::distance(hit.normal, Vec3(0, 1, 0)), 0, 1e-5f) << size;
    }
    // Into the side of the turned box, square on to its face.
    const Vec3 face = turned.transform().position() + turned.transform().right() * (size / 2) - Vec3(0, size / 4, 0);
    // The target is the middle of the turned side face, lowered by a quarter of the size, and the
    // ray starts 2 m outside it. At size 40000 that point is about 141 km from the origin, so the
    // distance tolerance below grows from 0.001 to about 0.015.
    RaycastHit hit;
    ASSERT_TRUE(world.raycast(face + turned.transform().right() * 2.0f, -turned.transform().right(), hit, 10)) << size;
    EXPECT_EQ(hit.collider->object().name(), "Turned");
    // Positions tens of kilometres out are themselves floats a few millimetres apart.
    EXPECT_NEAR(hit.distance, 2, 1e-3f + 1e-7f * glm::length(face)) << size;
    EXPECT_NEAR(glm::dot(hit.normal, turned.transform().right()), 1, 1e-5f) << size;
    // At size 4 the ray would leave through the bottom at y = -4, well within its reach of 10, so
    // this also shows that the far face is not reported from inside.
    EXPECT_FALSE(world.raycast({0, -1, 0}, {0, -1, 0}, 10)) << "from inside the box " << size;
    EXPECT_FALSE(world.raycast({0, 0.5f, 0}, {0, -1, 0}, 0.49f)) << "short of the box " << size;
  }
}

TEST(Raycast, ReportsWhichOfABodysBoxesItHit) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& truck = test::box(scene, "Cab", {0, 1, 0}, {2, 2, 2});
  test::box(scene, "Bed", {0, 0, -3}, {2, 1, 4}, &truck);
  SceneObject& tank = scene.createObject("Tank", &truck);
  tank.transform().setLocalPosition({0, 1, -3});
  tank.addComponent<SphereCollider>().radius = 0.6f;
  test::body(truck, 2000, false);
  fx.frames(1, kStep);
  PhysicsWorld& world = PhysicsWorld::of(scene);
  // Distances follow from the tops: Cab ends at y = 2 (10 - 2 = 8) and Bed at 0.5 (9.5). Tank's
  // local position puts its centre at y = 2, so with its radius its top is at 2.6 (7.4). Bed is
  // probed at z = -4 because Tank covers z from -3.6 to -2.4.
  struct Case {
    Vec3 from;
    const char* expected;
    float distance;
  } cases[] = {{{0, 10, 0}, "Cab", 8}, {{0, 10, -4}, "Bed", 9.5f}, {{0, 10, -3}, "Tank", 7.4f}};
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(world.raycast(c.from, {0, -1, 0}, hit)) << c.expected;
    EXPECT_EQ(hit.collider->object().name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f) << c.expected;
  }
}

TEST(Raycast, AStaticColliderMovedByCodeIsFoundWhereItNowIsAfterTheNextStep) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& gate = test::box(scene, "Gate", {0, 0, 10}, {2, 2, 0.5f});
  PhysicsWorld& world = PhysicsWorld::of(scene);
  // Steps once with the gate in its first place, so the later move has to replace a pose the world
  // has already simulated.
  fx.frames(1, kStep);
  gate.transform().setPosition({30, 0, 10});
  gate.transform().setEulerAngles({0, 90, 0});
  fx.frames(1, kStep);
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}));
  RaycastHit hit;
  ASSERT_TRUE(world.raycast({30, 0, 0}, {0, 0, 1}, hit));
  // The turn brings the 2 m side along the ray, so the near face is at 10 - 1 = 9. With the move
  // alone and no turn the distance would be 9.75.
  EXPECT_NEAR(hit.distance, 9, 1e-3f) << "turned side-on, 2 m deep";
}

// Only the transforms whose poses changed are looked at: a parent's move, a grandparent's turn and
// a move after a re-parent must each reach the static below them.
TEST(Raycast, AStaticColliderFollowsItsMovedParentsAndANewParentAfterAReparent) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& yard = scene.createObject("Yard");
  SceneObject& fence = scene.createObject("Fence", &yard);
  test::box(scene, "Gate", {0, 0, 10}, {2, 2, 0.5f}, &fence);
  SceneObject& trailer = scene.createObject("Trailer");
  PhysicsWorld& world = PhysicsWorld::of(scene);
  fx.frames(1, kStep);
  auto gateAt = [&](const Vec3& from) {
    RaycastHit hit;
    return world.raycast(from, {0, 0, 1}, hit, 50) && hit.collider->object().name() == "Gate" ? hit.distance : -1.0f;
  };
  ASSERT_NEAR(gateAt({0, 0, 0}), 9.75f, 1e-3f);

  fence.transform().setLocalPosition({20, 0, 0});
  fx.frames(1, kStep);
  EXPECT_LT(gateAt({0, 0, 0}), 0) << "gone from where it stood";
  EXPECT_NEAR(gateAt({20, 0, 0}), 9.75f, 1e-3f) << "its parent moved it";

  yard.transform().setEulerAngles({0, 90, 0});  // the gate turns round the yard's origin to (10, 0, -20)
  fx.frames(1, kStep);
  EXPECT_NEAR(gateAt({10, 0, -40}), 19, 1e-3f) << "its grandparent turned it side-on";

  scene.findByPath("Yard/Fence/Gate")->setParent(&trailer);
  trailer.transform().setPosition({0, 0, 100});
  fx.frames(1, kStep);
  EXPECT_NEAR(gateAt({10, 0, 60}), 19, 1e-3f) << "its new parent carried it";
}

TEST(Raycast, LayerMatrixDecidesWhatCollides) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  test::ground(scene);
  SceneObject& ghost = test::box(scene, "Ghost", {0, 2, 0}, {1, 1, 1});
  ghost.setLayer(9);
  test::body(ghost, 1);
  PhysicsWorld& world = PhysicsWorld::of(scene);
  world.setLayerCollision(9, 0, false);
  EXPECT_FALSE(world.layersCollide(0, 9));
  fx.frames(100, kStep);
  EXPECT_LT(ghost.transform().position().y, -5) << "fell through the ground it does not collide with";
}

TEST(Raycast, ALayerRuleBelongsToItsOwnSceneAndHoldsForWhatIsAlreadyThere) {
  test::EngineFixture fx;
  Scene& first = fx.emptyScene();
  test::ground(first);
  SceneObject& ghost = test::box(first, "Ghost", {0, 2, 0}, {1, 1, 1});
  ghost.setLayer(9);
  test::body(ghost, 1);
  fx.frames(1, kStep);  // the ghost and the ground are in the world before the rule
  PhysicsWorld::of(first).setLayerCollision(0, 9, false);
  fx.frames(100, kStep);
  EXPECT_LT(ghost.transform().position().y, -5) << "the rule reached the objects already in the world";

  Scene& second = fx.emptyScene();
  EXPECT_TRUE(PhysicsWorld::of(second).layersCollide(0, 9)) << "another scene's world keeps every pair";
}

// A flat road grid is hit where the ray crosses its plane inside its rectangle, whatever the
// grid's pose and scale; the normal faces the side the ray comes from.
TEST(Raycast, AFlatGridIsHitInsideItsRectangleFromEitherSide) {
  struct Case {
    const char* name;
    Vec3 from, direction;
    bool hits;
    Vec3 point;
  };
  // The grid: 20 x 10 m scaled by 2 (40 x 20 m), tilted 90 degrees about Z: a wall in the YZ
  // plane at x = 5, 40 m along Y and 20 m along Z.
  const Case cases[] = {
      {"front", {0, 3, 2}, {1, 0, 0}, true, {5, 3, 2}},
      {"back", {9, -3, 1}, {-1, 0, 0}, true, {5, -3, 1}},
      {"slanted inside", {0, 0, 0}, {1, 1.5f, 0}, true, {5, 7.5f, 0}},
      {"near the far corner", {0, 19.9f, 9.9f}, {1, 0, 0}, true, {5, 19.9f, 9.9f}},
      {"past the scaled edge", {0, 20.1f, 0}, {1, 0, 0}, false, {}},
      {"along the plane", {5, 0, -30}, {0, 0, 1}, false, {}},
      {"stops short", {0, 0, 0}, {1, 0, 0}, false, {}},
  };
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& wall = scene.createObject("Wall");
  wall.transform().setPosition({5, 0, 0});
  wall.transform().setRotation(math::euler({0, 0, 90}));
  wall.transform().setLocalScale({2, 1, 2});
  auto& mesh = wall.addComponent<MeshCollider>();
  mesh.size = {20, 10};
  mesh.tileSize = 5;
  PhysicsWorld& world = PhysicsWorld::of(scene);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    // The plane is 5 m from this start, so a reach of 4.9 ends just before it. The other cases get
    // 100 m, so their misses come from geometry alone.
    const float reach = std::string(c.name) == "stops short" ? 4.9f : 100;
    ASSERT_EQ(world.raycast(c.from, c.direction, hit, reach), c.hits);
    // Cases that miss carry an empty point, so there is nothing to compare.
    if (!c.hits) continue;
    EXPECT_NEAR(glm::distance(hit.point, c.point), 0, 1e-4f);
    // The sign depends on the side: -1 from the front, +1 from the back. The next check settles
    // which one is right.
    EXPECT_NEAR(std::abs(hit.normal.x), 1, 1e-5f);
    EXPECT_GT(glm::dot(hit.normal, c.from - hit.point), 0) << "the normal faces the ray's side";
    EXPECT_NEAR(hit.distance, glm::distance(c.from, c.point), 1e-4f);
  }
}

// A general mesh (a bumpy sheet of 8 x 8 quads, turned, moved and scaled) is hit where Bullet's
// own triangle tree of the same triangles is hit: rays straight down onto faces, slanted rays
// over several cells, rays from below, along the sheet and past its edge, at the same distance
// with the same normal. On a corner or an edge two triangles tie, and which one reports the
// normal may differ: there the distance is what must agree.
TEST(Raycast, AGeneralMeshIsHitWhereBulletsTriangleTreeIsHit) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& sheet = scene.createObject("Sheet");
  sheet.transform().setPosition({3, 1, -2});
  sheet.transform().setRotation(math::euler({5, 30, 0}));
  sheet.transform().setLocalScale({1.5f, 1, 1.5f});
  auto& mesh = sheet.addComponent<MeshCollider>();
  constexpr int kQuads = 8;
  for (int i = 0; i <= kQuads; ++i)
    for (int k = 0; k <= kQuads; ++k)
      mesh.vertices.push_back({i - kQuads / 2.0f, 0.4f * std::sin(i * 1.3f) * std::cos(k * 0.7f), k - kQuads / 2.0f});
  for (int i = 0; i < kQuads; ++i)
    for (int k = 0; k < kQuads; ++k) {
      const int a = i * (kQuads + 1) + k, b = a + 1, c = a + kQuads + 1, d = c + 1;
      mesh.triangles.insert(mesh.triangles.end(), {a, b, d, a, d, c});
    }

  // Bullet's tree of the same triangles, scaled as the collider bakes its scale in.
  btTriangleMesh triangles(true, false);
  const Vec3 scale = sheet.transform().lossyScale();
  for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
    auto corner = [&](std::size_t j) { return bt::toBt(mesh.vertices[mesh.triangles[t + j]] * scale); };
    triangles.addTriangle(corner(0), corner(1), corner(2));
  }
  btBvhTriangleMeshShape tree(&triangles, true);
  btCollisionObject treeObject;
  treeObject.setCollisionShape(&tree);
  treeObject.setWorldTransform(bt::toBt(sheet.transform().position(), sheet.transform().rotation()));

  struct Ray {
    const char* name;
    Vec3 from, direction;
    float reach;
    bool tie = false;  // on an edge or a corner shared by triangles
  };
  std::vector<Ray> rays;
  for (float x : {-4.7f, -3.3f, -1.7f, 0.35f, 1.45f, 2.6f, 3.9f})
    for (float z : {-3.1f, -0.6f, 0.4f, 2.2f, 3.7f})
      rays.push_back({"down", sheet.transform().transformPoint({x, 2, z}), -sheet.transform().up(), 5});
  const Ray special[] = {
      {"down onto a corner", sheet.transform().transformPoint({1, 2, 1}), -sheet.transform().up(), 5, true},
      {"down onto an edge", sheet.transform().transformPoint({1, 2, 1.5f}), -sheet.transform().up(), 5, true},
      {"down onto a diagonal", sheet.transform().transformPoint({0.5f, 2, 0.5f}), -sheet.transform().up(), 5, true},
      {"slanted over many cells", {-4, 3, -6}, {1, -0.35f, 1}, 30},
      {"slanted the other way", {12, 2.5f, 4}, {-1, -0.2f, -0.3f}, 30},
      {"up from below", sheet.transform().transformPoint({-1.3f, -2, 2.4f}), sheet.transform().up(), 5},
      {"short of the sheet", sheet.transform().transformPoint({0, 2, 0}), -sheet.transform().up(), 1},
      {"past the edge", sheet.transform().transformPoint({7, 2, 0}), -sheet.transform().up(), 5},
      {"along the sheet, above it", sheet.transform().transformPoint({-6, 0.6f, 0.2f}), sheet.transform().right(), 12},
  };
  rays.insert(rays.end(), std::begin(special), std::end(special));

  PhysicsWorld& world = PhysicsWorld::of(scene);
  int hits = 0;
  for (const Ray& r : rays) {
    SCOPED_TRACE(std::string(r.name) + " from " + std::to_string(r.from.x) + " " + std::to_string(r.from.z));
    const btVector3 from = bt::toBt(r.from), to = bt::toBt(r.from + glm::normalize(r.direction) * r.reach);
    btCollisionWorld::ClosestRayResultCallback expected(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), from), btTransform(btMatrix3x3::getIdentity(), to),
                                    &treeObject, &tree, treeObject.getWorldTransform(), expected);
    RaycastHit hit;
    ASSERT_EQ(world.raycast(r.from, r.direction, hit, r.reach), expected.hasHit());
    if (!expected.hasHit()) continue;
    ++hits;
    EXPECT_NEAR(hit.distance, expected.m_closestHitFraction * r.reach, 1e-4f);
    if (!r.tie) {
      EXPECT_NEAR(glm::distance(hit.normal, bt::toVec3(expected.m_hitNormalWorld.normalized())), 0, 1e-4f) << hit.normal.x << " " << hit.normal.y << " " << hit.normal.z << " vs " << expected.m_hitNormalWorld.x() << " " << expected.m_hitNormalWorld.y() << " " << expected.m_hitNormalWorld.z();
    }
  }
  EXPECT_GE(hits, 25) << "most rays meet the sheet";
}

// Rays close together share one look into the broadphase; what changes between two of them
// (a collider switched off or on, a body moved by a step) is seen by the next one.
TEST(Raycast, ConsecutiveRaysSeeCollidersSwitchedAndMovedBetweenThem) {
  test::EngineFixture fx;
  Scene& scene = fx.emptyScene();
  SceneObject& near = test::box(scene, "Near", {0, 0, 5}, {1, 1, 1});
  test::box(scene, "Far", {0, 0, 8}, {1, 1, 1});
  SceneObject& mover = test::box(scene, "Mover", {3, 0, 5}, {1, 1, 1});
  RigidBody& rb = test::body(mover, 1, false);
  fx.frames(1, 0);
  PhysicsWorld& world = PhysicsWorld::of(scene);
  // Returns the name of the first collider within 20 m, or "nothing" on a miss, so hits and misses
  // are compared the same way.
  auto first = [&](const Vec3& from, const Vec3& direction) {
    RaycastHit hit;
    return world.raycast(from, direction, hit, 20) ? hit.collider->object().name() : std::string("nothing");
  };
  EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Near");
  // No frame runs between the switch and the next ray, so the change has to show at once.
  near.getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Far");
  near.getComponent<BoxCollider>()->setEnabled(true);
  EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Near");
  EXPECT_EQ(first({3, 0, 0}, {0, 0, 1}), "Mover");
  rb.setVelocity({0, 50, 0});  // a metre up in the next step
  fx.frames(1, kStep);
  // The step lifted the box from y -0.5..0.5 to 0.5..1.5, so a ray at height 0 now passes under it
  // and one at height 1 meets it.
  EXPECT_EQ(first({3, 0, 0}, {0, 0, 1}), "nothing");
  EXPECT_EQ(first({3, 1, 0}, {0, 0, 1}), "Mover");
  // A ray far away, then one back near: each finds its own surroundings.
  test::box(scene, "Distant", {500, 0, 5}, {1, 1, 1});
  fx.frames(1, 0);
  EXPECT_EQ(first({500, 0, 0}, {0, 0, 1}), "Distant");
  EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Near");
  // A long ray reaches past any shared region.
  RaycastHit hit;
  ASSERT_TRUE(world.raycast({0, 0, -400}, {0, 0, 1}, hit, 1000));
  EXPECT_EQ(hit.collider->object().name(), "Near");
}

}  // namespace
}  // namespace wr
