#include "platform/scene.h"

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/scene_loader.h"

namespace wr {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex), sequences_(engine.time(), engine.log()) {}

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
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  o.parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(&o);
  orderDirty_ = true;
  return o;
}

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
  for (SceneObject* o : allObjects())
    if (o->activeInHierarchy() && o->tag() == tag) out.push_back(o);
  return out;
}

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
  return SceneLoader(engine_).instantiate(*this, prefab, position, rotation);
}

void Scene::goLive() {
  if (live_) return;
  live_ = true;
  for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->propagateActive(true);
}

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
    std::vector<Component*> batch;
    batch.swap(pendingBegin_);
    for (Component* c : batch) {
      // One that went inactive before its turn is queued again when it comes back.
      if (c->begun_ || !c->live_) continue;
      c->begun_ = true;
      c->begin();
    }
  }
}

const std::vector<Component*>& Scene::ordered() {
  if (orderDirty_) {
    order_.clear();
    for (SceneObject* o : allObjects())
      for (auto& c : o->components()) order_.push_back(c.get());
    orderDirty_ = false;
  }
  return order_;
}

template <class F> void Scene::tick(F&& call) {
  runBegins();
  // A snapshot: objects created during the phase join from the next phase on.
  const std::vector<Component*> snapshot = ordered();
  for (Component* c : snapshot)
    if (c->live_ && c->begun_) call(*c);
}

void Scene::physicsTicks() {
  tick([](Component& c) { c.physicsTick(); });
}

void Scene::physicsServices(float fixedDeltaTime) {
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i].second->physicsStep(fixedDeltaTime);
}

void Scene::frameTicks() {
  tick([](Component& c) { c.frameTick(); });
}

void Scene::lateTicks() {
  tick([](Component& c) { c.lateTick(); });
}

void Scene::overlayPass(Overlay& overlay) {
  tick([&](Component& c) { c.overlayPass(overlay); });
}


}  // namespace wr
