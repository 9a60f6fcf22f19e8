#include "platform/scene.h"

#include <bit>

#include "platform/component.h"
#include "platform/engine.h"

namespace wr {

double Scene::realTime() const { return engine_.time().realTime; }

namespace {
// Scenes are made on the main thread only.
std::uint64_t gLastSceneSerial = 0;
}  // namespace

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine),
      name_(std::move(name)),
      buildIndex_(buildIndex),
      serial_(++gLastSceneSerial),
      sequences_(engine.time(), engine.log()) {
  movedPoses_.reserve(256);  // a race's moving fixed colliders never grow it in a frame
}

Scene::~Scene() {
  // Sequences first (their frames point into components), then the objects with their
  // components, then the services those components were registered with.
  sequences_.stopAllSequences();
  objects_.clear();
  services_.clear();
}

SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
  SceneObject& o = createObjectWhileBuilding(std::move(name), parent);
  if (live_) o.activateAfterBuilding();
  return o;
}

SceneObject& Scene::createObjectWhileBuilding(std::string name, SceneObject* parent) {
  // `objects_` owns the object while the tree holds plain pointers. Each object has its own
  // allocation, so the returned reference survives later growth of the list.
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  o.parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(&o);
  markOrderDirty();
  return o;
}

namespace {
// Depth first through the hierarchy, parents before children, without building a list.
template <class F> void visitTree(const std::vector<SceneObject*>& level, F& f) {
  // The callback must not add objects to the tree: growing a level that is being walked would
  // invalidate this loop.
  for (SceneObject* o : level) {
    f(*o);
    visitTree(o->children(), f);
  }
}
}  // namespace

std::vector<SceneObject*> Scene::allObjects() const {
  std::vector<SceneObject*> out;
  for (SceneObject* r : roots_) {
    out.push_back(r);
    r->collectDescendants(out);
  }
  return out;
}

namespace {
template <class Pred> SceneObject* findActive(SceneObject* o, Pred& pred) {
  // An inactive object ends the search of its whole subtree; otherwise a parent is tested before
  // its children.
  if (!o->activeInHierarchy()) return nullptr;
  if (pred(*o)) return o;
  for (SceneObject* c : o->children())
    if (SceneObject* hit = findActive(c, pred)) return hit;
  return nullptr;
}
}  // namespace

SceneObject* Scene::find(std::string_view name) const {
  auto pred = [&](const SceneObject& o) { return o.name() == name; };
  for (SceneObject* r : roots_)
    if (SceneObject* hit = findActive(r, pred)) return hit;
  return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
  auto pred = [&](const SceneObject& o) { return o.tag() == tag; };
  for (SceneObject* r : roots_)
    if (SceneObject* hit = findActive(r, pred)) return hit;
  return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  auto visit = [&](SceneObject& o) {
    if (o.activeInHierarchy() && o.tag() == tag) out.push_back(&o);
  };
  visitTree(roots_, visit);
  return out;
}

// Takes the first sibling with a matching name at each level and does not go back to try another:
// for "A/B" with two roots named A, only the first one's children are searched.
SceneObject* Scene::findByPath(std::string_view path) const {
  const std::vector<SceneObject*>* level = &roots_;
  SceneObject* current = nullptr;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    std::string_view part = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    current = nullptr;
    for (SceneObject* o : *level)
      if (o->name() == part) {
        current = o;
        break;
      }
    if (!current) return nullptr;
    if (slash == std::string_view::npos) break;
    level = &current->children();
    pos = slash + 1;
  }
  return current;
}

SceneObject* Scene::instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation) {
  return engine_.sceneLoader().instantiate(*this, prefab, position, rotation);
}

void Scene::goLive() {
  if (live_) return;
  // Set before the walk, so an object that a callback makes through createObject() is activated
  // there and then. The index loop copes with `roots_` growing meanwhile.
  live_ = true;
  for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->propagateActive(true);
}

// created() runs once, even for a disabled component or an inactive object; enabled() waits until
// both are on. Going off and on again before begin() queues a second entry, which runBegins()
// drops through `begun_`.
void Scene::activateComponent(Component& c) {
  if (!c.created_) {
    c.created_ = true;
    c.created();
  }
  if (c.live_ || !c.enabled_ || !c.object_->activeInHierarchy()) return;
  c.live_ = true;
  c.enabled();
  if (!c.begun_) pendingBegin_.push_back(&c);
}

void Scene::deactivateComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  c.disabled();
}

void Scene::runBegins() {
  while (!pendingBegin_.empty()) {
    // Two lists that keep their room, so a steady frame allocates nothing here.
    beginBatch_.clear();
    // begin() may activate more components; they land in the emptied pending list and run in the
    // next round, without disturbing this batch.
    beginBatch_.swap(pendingBegin_);
    for (std::size_t i = 0; i < beginBatch_.size(); ++i) {
      Component* c = beginBatch_[i];
      // One that went inactive before its turn is queued again when it comes back.
      if (c->begun_ || !c->live_) continue;
      c->begun_ = true;
      c->begin();
    }
  }
  beginBatch_.clear();
}

void Scene::rebuildTickLists() {
  for (auto& list : tickLists_) list.clear();
  auto visit = [&](SceneObject& o) {
    for (auto& c : o.components())
      for (int hook = 0; hook < kTickHookCount; ++hook)
        if (c->tickHooks_ & (1u << hook)) tickLists_[hook].push_back(c.get());
  };
  visitTree(roots_, visit);
  orderDirty_ = false;
}

const std::vector<Component*>& Scene::componentsMatching(std::type_index type, TypeMatch matches) const {
  TypeEntry& entry = byType_[type];
  // A new entry's generation is all ones and the scene's starts at 0, so the first lookup builds
  // the list. Later rebuilds refill the same vector, so a held reference sees the new contents.
  if (entry.generation != structureGeneration_) {
    entry.components.clear();
    auto visit = [&](SceneObject& o) {
      for (auto& c : o.components())
        if (matches(c.get())) entry.components.push_back(c.get());
    };
    visitTree(roots_, visit);
    entry.generation = structureGeneration_;
  }
  return entry.components;
}

template <class F> void Scene::tick(unsigned hook, F&& call) {
  // Begins come before the list check since they may create objects, which can then still join
  // this phase.
  runBegins();
  // The lists change only between phases (and not inside a nested one): objects and components
  // created during a phase join from the next phase on.
  if (orderDirty_ && ticking_ == 0) rebuildTickLists();
  // A hook is a single bit and its position is the list's index: 0b100 gives 2.
  const std::vector<Component*>& list = tickLists_[std::countr_zero(hook)];
  ++ticking_;
  for (std::size_t i = 0, n = list.size(); i < n; ++i) {
    Component* c = list[i];
    // Checked at the moment of the call, so a component switched off earlier in this phase is
    // skipped.
    if (c->live_ && c->begun_) call(*c);
  }
  --ticking_;
}

void Scene::physicsTicks() {
  tick(kPhysicsTickHook, [](Component& c) { c.physicsTick(); });
}

void Scene::physicsServices(float fixedDeltaTime) {
  // By index, because a step may create another service and so grow `services_`; the new one is
  // then stepped in this same pass.
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i].second->physicsStep(fixedDeltaTime);
}

void Scene::frameTicks() {
  tick(kFrameTickHook, [](Component& c) { c.frameTick(); });
}

void Scene::lateTicks() {
  tick(kLateTickHook, [](Component& c) { c.lateTick(); });
}

void Scene::overlayPass(Overlay& overlay) {
  tick(kOverlayPassHook, [&](Component& c) { c.overlayPass(overlay); });
}


}  // namespace wr
