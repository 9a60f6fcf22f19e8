#pragma once
// One loaded scene: its objects in file order, the components' lifecycle, its timed sequences
// and its per-scene engine services (the physics world, ...). Everything in it is destroyed
// together when the next scene replaces it.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/sequence_scheduler.h"

namespace wr {

class Engine;
class Component;
class Overlay;
class Prefab;

// An engine service that lives with one scene and takes part in its physics steps, e.g. the
// physics world. Created on first use by `Scene::service<T>()`.
class SceneService {
 public:
  virtual ~SceneService() = default;
  // Runs after the components' physics ticks of one step: simulate, then report trigger contacts.
  virtual void physicsStep(float /*fixedDeltaTime*/) {}
};

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex);
  Scene(const Scene&) = delete;
  ~Scene();

  Engine& engine() const { return engine_; }
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isLive() const { return live_; }
  // Unique to this scene among every scene the process made: a handle that remembers it tells a
  // later scene at the same address from this one without looking at its objects.
  std::uint64_t serial() const { return serial_; }
  // The engine's real seconds since start (what activation times count in).
  double realTime() const;

  // ---- objects ----
  // A new, active object; in a live scene its components start their lifecycle as they are added.
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  // For the scene loader: the object stays out of the lifecycle until activateAfterBuilding.
  SceneObject& createObjectWhileBuilding(std::string name, SceneObject* parent);
  const std::vector<SceneObject*>& roots() const { return roots_; }
  // Every object in scene order (depth first).
  std::vector<SceneObject*> allObjects() const;
  // Finding, among active objects only.
  SceneObject* find(std::string_view name) const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  template <class T> T* findComponent() const;
  template <class T> std::vector<T*> findComponents() const;
  // Calls f(T&) for each component of type T on an active object, in scene order, without
  // building a list.
  template <class T, class F> void forEachComponent(F&& f) const;
  // By path of names from the root ("Mission1/FinishTrigger"), active or not.
  SceneObject* findByPath(std::string_view path) const;

  // Builds a copy of a template at a position and rotation; it becomes live at once.
  SceneObject* instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation);

  // ---- lifecycle, driven by the engine ----
  // Makes the scene live: created and enabled for every active object, in scene order.
  void goLive();
  void runBegins();
  void physicsTicks();
  void physicsServices(float fixedDeltaTime);
  void frameTicks();
  void lateTicks();
  void overlayPass(Overlay& overlay);

  SequenceScheduler& sequences() { return sequences_; }

  template <class T> T& service();
  template <class T> T* findService() const;

  // Called by objects and components as their state changes.
  void activateComponent(Component& c);
  void deactivateComponent(Component& c);
  void markOrderDirty() {
    orderDirty_ = true;
    ++structureGeneration_;
  }
  std::vector<SceneObject*>& rootsForReparent() { return roots_; }
  // Watched transforms (Transform::watchPose) whose local pose changed since the watcher last
  // took the list, each once; the watcher clears it.
  void poseMoved(Transform& t) { movedPoses_.push_back(&t); }
  std::vector<Transform*>& movedPoses() { return movedPoses_; }

 private:
  void rebuildTickLists();
  template <class F> void tick(unsigned hook, F&& call);
  // Every component that converts to a type, in scene order, active or not: built on first use
  // and again after the scene's objects or components change.
  using TypeMatch = bool (*)(const Component*);
  const std::vector<Component*>& componentsMatching(std::type_index type, TypeMatch matches) const;
  template <class T> const std::vector<Component*>& componentsOfType() const {
    return componentsMatching(std::type_index(typeid(T)),
                              [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
  }

  Engine& engine_;
  std::string name_;
  int buildIndex_;
  std::uint64_t serial_;
  bool live_ = false;
  SequenceScheduler sequences_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  // Per tick hook, the components whose type uses it, in scene order. Rebuilt between phases,
  // never during one, so a tick may add objects and components safely.
  std::array<std::vector<Component*>, kTickHookCount> tickLists_;
  bool orderDirty_ = true;
  int ticking_ = 0;
  std::uint64_t structureGeneration_ = 0;
  struct TypeEntry {
    std::uint64_t generation = ~std::uint64_t(0);
    std::vector<Component*> components;
  };
  mutable std::unordered_map<std::type_index, TypeEntry> byType_;
  std::vector<Component*> pendingBegin_;
  std::vector<Component*> beginBatch_;
  std::vector<std::pair<std::type_index, std::unique_ptr<SceneService>>> services_;
  std::vector<Transform*> movedPoses_;
};

template <class T> T* Scene::findComponent() const {
  for (Component* c : componentsOfType<T>())
    if (c->object().activeInHierarchy()) return dynamic_cast<T*>(c);
  return nullptr;
}

template <class T> std::vector<T*> Scene::findComponents() const {
  std::vector<T*> out;
  forEachComponent<T>([&](T& t) { out.push_back(&t); });
  return out;
}

template <class T, class F> void Scene::forEachComponent(F&& f) const {
  const std::vector<Component*>& all = componentsOfType<T>();
  // Index loop up to the size at the start: f may add components, and the list only grows.
  for (std::size_t i = 0, n = all.size(); i < n; ++i)
    if (all[i]->object().activeInHierarchy()) f(*dynamic_cast<T*>(all[i]));
}

template <class T> T& Scene::service() {
  if (T* s = findService<T>()) return *s;
  auto owned = std::make_unique<T>(*this);
  T& ref = *owned;
  services_.emplace_back(std::type_index(typeid(T)), std::move(owned));
  return ref;
}

template <class T> T* Scene::findService() const {
  for (auto& [type, s] : services_)
    if (type == std::type_index(typeid(T))) return static_cast<T*>(s.get());
  return nullptr;
}

}  // namespace wr
