/*
 * Enters the body, collider and wheel types in the global component registry, each under a string
 * equal to its class name.
 */
#include "platform/component_registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/wheel_collider.h"
#include "platform/platform_components.h"

namespace wr {

// Nothing here runs by itself: call it before looking up these names in the registry.
void registerPhysicsComponents() {
  ComponentRegistry& r = ComponentRegistry::global();
  r.add<RigidBody>("RigidBody");
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<MeshCollider>("MeshCollider");
  r.add<WheelCollider>("WheelCollider");
}

}  // namespace wr
