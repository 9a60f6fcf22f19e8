#pragma once
// The physics of one scene (a SceneService, on Bullet): bodies, colliders, wheels, ray casts and
// trigger contacts. Reached from game code through `PhysicsWorld::of(scene)`.
#include <array>
#include <memory>

#include "platform/math.h"
#include "platform/scene.h"

namespace wr {

class Collider;

enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
};

class PhysicsWorld final : public SceneService {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  static PhysicsWorld& of(Scene& scene) { return scene.service<PhysicsWorld>(); }

  // Nearest hit along the ray within maxDistance on the layers of `layerMask`. A collider that
  // contains the ray's origin is not reported. Rays reach at most 10 km (float precision).
  bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = 1e6f,
               unsigned layerMask = ~0u, QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e6f, unsigned layerMask = ~0u,
               QueryTriggers triggers = QueryTriggers::UseGlobal) const;

  // Whether rays report trigger colliders when a query does not say (on by default).
  static bool queriesHitTriggers;
  // Whether colliders on layers a and b collide in this world (symmetric; all true in a new
  // world). A rule holds for the pairs that form after it is set, so the component that needs
  // one sets it before its own colliders join the world.
  void setLayerCollision(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  void physicsStep(float fixedDeltaTime) override;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace wr
