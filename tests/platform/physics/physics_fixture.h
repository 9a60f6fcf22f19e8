#pragma once
// Small physics fixtures built in code: a tiled ground, boxes and balls, a four-wheeled car,
// and a component that records the trigger calls it receives with the physics step number.
#include <string>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/wheel_collider.h"
#include "support/engine_fixture.h"

namespace wr::test {

// One physics step per frame.
inline constexpr double kStep = 0.02;

struct TriggerRecorder : Component {
  int step = 0;  // physics steps so far; ticks run before the step's simulation
  std::vector<std::string> calls;
  void physicsTick() override { ++step; }
  void record(const char* kind, Collider& other) {
    calls.push_back(std::to_string(step) + " " + kind + " " + other.object().name() + " " + other.tag());
  }
  void triggerEnter(Collider& other) override { record("enter", other); }
  void triggerStay(Collider& other) override { record("stay", other); }
  void triggerExit(Collider& other) override { record("exit", other); }
};

inline SceneObject& ground(Scene& scene, float size = 200, float tile = 10) {
  SceneObject& o = scene.createObject("Ground");
  o.setTag("Track");
  auto& mesh = o.addComponent<MeshCollider>();
  mesh.size = {size, size};
  mesh.tileSize = tile;
  return o;
}

inline SceneObject& box(Scene& scene, const std::string& name, const Vec3& at, const Vec3& size, SceneObject* parent = nullptr) {
  SceneObject& o = scene.createObject(name, parent);
  o.transform().setPosition(at);
  o.addComponent<BoxCollider>().size = size;
  return o;
}

inline RigidBody& body(SceneObject& o, float mass = 1, bool gravity = true) {
  auto& rb = o.addComponent<RigidBody>();
  rb.mass = mass;
  rb.useGravity = gravity;
  rb.angularDrag = 0;
  return rb;
}

// A 1,200 kg car facing +Z with its wheel tops 0.4 m above the body's origin.
struct Car {
  SceneObject* object = nullptr;
  RigidBody* body = nullptr;
  WheelCollider* wheels[4] = {};  // front left, front right, rear left, rear right

  void drive(float motor, float brake, float steer) {
    for (int i = 0; i < 4; ++i) {
      wheels[i]->motorTorque = motor;
      wheels[i]->brakeTorque = brake;
      if (i < 2) wheels[i]->steerAngle = steer;
    }
  }
  float speed() const { return glm::length(body->velocity()); }
  float forwardSpeed() const { return glm::dot(body->velocity(), object->transform().forward()); }
};

inline Car car(Scene& scene, const Vec3& at, const std::string& name = "Car") {
  Car c;
  c.object = &scene.createObject(name);
  c.object->transform().setPosition(at);
  c.body = &c.object->addComponent<RigidBody>();
  c.body->mass = 1200;
  c.body->angularDrag = 0.05f;
  c.body->setCenterOfMass({0, 0.1f, 0});
  auto& chassis = c.object->addComponent<BoxCollider>();
  chassis.size = {1.8f, 0.5f, 4.0f};
  chassis.center = {0, 0.8f, 0};
  const Vec3 corners[4] = {{-0.8f, 0.4f, 1.3f}, {0.8f, 0.4f, 1.3f}, {-0.8f, 0.4f, -1.3f}, {0.8f, 0.4f, -1.3f}};
  for (int i = 0; i < 4; ++i) {
    SceneObject& w = scene.createObject(name + "Wheel" + std::to_string(i), c.object);
    w.transform().setLocalPosition(corners[i]);
    auto& wc = w.addComponent<WheelCollider>();
    wc.radius = 0.35f;
    wc.suspensionDistance = 0.3f;
    wc.mass = 20;
    c.wheels[i] = &wc;
  }
  return c;
}

}  // namespace wr::test
