#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/component_registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene.h"

namespace wr {

Collider::Collider() : impl_(std::make_unique<Impl>(*this)) {}

// Covers a collider that is destroyed while it still belongs to a world.
Collider::~Collider() {
  if (impl_->world) impl_->world->impl().removeCollider(*this);
}

void Collider::created() {}

void Collider::enabled() { PhysicsWorld::of(scene()).impl().addCollider(*this); }

void Collider::disabled() {
  if (impl_->world) impl_->world->impl().removeCollider(*this);
}

RigidBody* Collider::attachedRigidbody() const {
  if (!impl_->world) return nullptr;
  // A pending collider has no settled body yet, so this const getter may run a world sync first.
  if (impl_->pending) impl_->world->impl().sync();
  return impl_->body;
}

const std::string& Collider::tag() const { return object().tag(); }

// Outside a world there is nothing to rebuild; the changed fields simply wait for the next build.
void Collider::shapeChanged() {
  if (impl_->world) impl_->world->impl().colliderShapeChanged(*this);
}

// Assigning `size` directly skips shapeChanged, so a shape already built would keep its old edges.
void BoxCollider::setSize(const Vec3& s) {
  size = s;
  shapeChanged();
}

namespace {
// The casts turn pointers to members of the base into pointers to members of `T`, the type that
// `ComponentFields<T>` describes.
template <class T> void colliderFields(ComponentFields<T>& f) {
  f.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
  f.field("center", static_cast<Vec3 T::*>(&Collider::center));
}

// The largest of a scale's magnitudes on the axes a round shape spans.
float roundScale(const Vec3& s, int skipAxis) {
  // Scale (2, -3, 1) gives 2 when axis 1 is skipped, and 3 when `skipAxis` is -1, which skips
  // none.
  float m = 0;
  for (int i = 0; i < 3; ++i)
    if (i != skipAxis) m = std::max(m, std::abs(s[i]));
  return m;
}
}  // namespace

void BoxCollider::describe(ComponentFields<BoxCollider>& f) {
  colliderFields(f);
  f.field("size", &BoxCollider::size);
}
void SphereCollider::describe(ComponentFields<SphereCollider>& f) {
  colliderFields(f);
  f.field("radius", &SphereCollider::radius);
}
void CapsuleCollider::describe(ComponentFields<CapsuleCollider>& f) {
  colliderFields(f);
  f.field("radius", &CapsuleCollider::radius);
  f.field("height", &CapsuleCollider::height);
  f.field("direction", &CapsuleCollider::direction);
}
void MeshCollider::describe(ComponentFields<MeshCollider>& f) {
  colliderFields(f);
  f.field("size", &MeshCollider::size);
  f.field("tileSize", &MeshCollider::tileSize);
  f.field("vertices", &MeshCollider::vertices);
  f.field("triangles", &MeshCollider::triangles);
}

namespace physics {

// The pose carries only rotation and position; scale goes into the shape itself in buildShape.
btTransform colliderWorldPose(const Collider& c) {
  const Transform& t = c.transform();
  const Quat rotation = t.rotation();
  return bt::toBt(t.transformPoint(c.center), rotation);
}

void buildShape(Collider& c) {
  Collider::Impl& impl = *c.impl();
  impl.mesh.reset();
  impl.triangleGrid.reset();
  impl.flatGrid = false;
  const Vec3 scale = c.transform().lossyScale();
  if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
    const Vec3 half = glm::max(glm::abs(box->size * scale) * 0.5f, Vec3(1e-3f));
    auto shape = std::make_unique<btBoxShape>(bt::toBt(half));
    // Bullet shrinks a box by its margin inside; a margin larger than the box would grow it.
    shape->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z))));
    impl.shape = std::move(shape);
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
    impl.shape = std::make_unique<btSphereShape>(std::max(1e-3f, sphere->radius * roundScale(scale, -1)));
  } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
    const int axis = std::clamp(capsule->direction, 0, 2);
    const float radius = std::max(1e-3f, capsule->radius * roundScale(scale, axis));
    // Our height is the whole length; Bullet's excludes the two caps.
    const float cylinder = std::max(0.0f, capsule->height * std::abs(scale[axis]) - 2 * radius);
    if (axis == 0) impl.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
    else if (axis == 1) impl.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
    else impl.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
  } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
    auto triangles = std::make_unique<btTriangleMesh>(true, false);
    // Scale is baked into the vertices; the shape's origin is the collider's centre.
    auto vertex = [&](const Vec3& v) { return bt::toBt(v * scale); };
    std::vector<btVector3> corners;
    if (!mesh->vertices.empty()) {
      const int n = static_cast<int>(mesh->vertices.size());
      for (std::size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        const int a = mesh->triangles[i], b = mesh->triangles[i + 1], d = mesh->triangles[i + 2];
        if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) {
          c.log("triangle " + std::to_string(i / 3) + " names a vertex that does not exist; skipped");
          continue;
        }
        for (int k : {a, b, d}) corners.push_back(vertex(mesh->vertices[k]));
        triangles->addTriangle(corners[corners.size() - 3], corners[corners.size() - 2], corners.back());
      }
      impl.triangleGrid = std::make_unique<TriangleGrid>(std::move(corners));
    } else {
      // A flat grid split into tiles: long single triangles make Bullet's ray hits imprecise.
      const float tile = mesh->tileSize > 0.01f ? mesh->tileSize : 10.0f;
      const int nx = std::max(1, static_cast<int>(std::ceil(std::abs(mesh->size.x) / tile)));
      const int nz = std::max(1, static_cast<int>(std::ceil(std::abs(mesh->size.y) / tile)));
      const float x0 = -std::abs(mesh->size.x) / 2, z0 = -std::abs(mesh->size.y) / 2;
      const float dx = std::abs(mesh->size.x) / nx, dz = std::abs(mesh->size.y) / nz;
      impl.flatGrid = true;
      impl.gridHalf = btVector3(std::abs(x0 * scale.x), 0, std::abs(z0 * scale.z));
      for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k) {
          const Vec3 p00(x0 + i * dx, 0, z0 + k * dz), p10(x0 + (i + 1) * dx, 0, z0 + k * dz);
          const Vec3 p01(x0 + i * dx, 0, z0 + (k + 1) * dz), p11(x0 + (i + 1) * dx, 0, z0 + (k + 1) * dz);
          // Wound so that the faces point up (+Y).
          triangles->addTriangle(vertex(p00), vertex(p01), vertex(p11));
          triangles->addTriangle(vertex(p00), vertex(p11), vertex(p10));
        }
    }
    if (triangles->getNumTriangles() == 0) {
      impl.shape = std::make_unique<btEmptyShape>();
    } else {
      impl.shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
      impl.mesh = std::move(triangles);
    }
  } else {
    impl.shape = std::make_unique<btEmptyShape>();
  }
}

const Collider::Impl* meshColliderOf(const btCollisionObject* o, const btCollisionShape* shape) {
  if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return nullptr;
  if (static_cast<OwnerKind>(o->getUserIndex()) != OwnerKind::Collider) return nullptr;
  const Collider::Impl* c = static_cast<const Collider*>(o->getUserPointer())->impl();
  return c->shape.get() == shape ? c : nullptr;
}

bool containsPoint(const Collider& c, const btTransform& shapeWorld, const btVector3& point) {
  const btCollisionShape* shape = c.impl()->shape.get();
  if (!shape) return false;
  // Into the shape's own frame, where it is centred on the origin. The comparisons below are
  // strict, so a point exactly on the surface counts as outside.
  const btVector3 p = shapeWorld.invXform(point);
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      return std::abs(p.x()) < h.x() && std::abs(p.y()) < h.y() && std::abs(p.z()) < h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
      return p.length2() < r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* cap = static_cast<const btCapsuleShape*>(shape);
      const int axis = cap->getUpAxis();
      btVector3 q = p;
      // Distance past the cylinder's end, or 0 beside it. With radius 1 and half height 2, a point
      // 2.5 along and 0.8 off the axis gives 0.25 + 0.64 = 0.89, which is inside.
      q[axis] = std::max(btScalar(0), std::abs(p[axis]) - cap->getHalfHeight());
      return q.length2() < cap->getRadius() * cap->getRadius();
    }
    default:
      // Triangle meshes are treated as surfaces without an inside, and empty shapes hold nothing.
      return false;
  }
}

}  // namespace physics
}  // namespace wr
