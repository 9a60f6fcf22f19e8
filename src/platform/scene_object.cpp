#include "platform/scene_object.h"

#include "platform/assert.h"
#include "platform/component.h"
#include "platform/scene.h"

namespace wr {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!scene_.isLive()) return;
  propagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::propagateActive(bool parentActiveInHierarchy) {
  const bool now = parentActiveInHierarchy && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now) activeSince_ = scene_.realTime();
  // Index loops: a hook may add components or children while we walk.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (activeInHierarchy_ != now) return;  // a hook flipped us back; its own call finished the job
    if (now)
      scene_.activateComponent(*components_[i]);
    else
      scene_.deactivateComponent(*components_[i]);
  }
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (activeInHierarchy_ != now) return;
    children_[i]->propagateActive(now);
  }
}

void SceneObject::setParent(SceneObject* parent) {
  if (parent == parent_) return;
  WR_ASSERT(!parent || &parent->scene_ == &scene_, "an object's parent lives in the same scene");
  for (const SceneObject* a = parent; a; a = a->parent_) WR_ASSERT(a != this, "an object cannot become its own ancestor");
  const Vec3 p = transform_.position();
  const Quat q = transform_.rotation();
  auto& siblings = parent_ ? parent_->children_ : scene_.rootsForReparent();
  std::erase(siblings, this);
  parent_ = parent;
  (parent_ ? parent_->children_ : scene_.rootsForReparent()).push_back(this);
  transform_.parentChanged();
  transform_.setPositionAndRotation(p, q);
  scene_.markOrderDirty();
  if (scene_.isLive()) propagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Looks at direct children only; among equal names the first in order wins.
SceneObject* SceneObject::findChild(std::string_view name) const {
  for (auto* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

void SceneObject::collectDescendants(std::vector<SceneObject*>& out) const {
  for (auto* c : children_) {
    out.push_back(c);
    c->collectDescendants(out);
  }
}

std::vector<SceneObject*> SceneObject::descendants() const {
  std::vector<SceneObject*> out;
  collectDescendants(out);
  return out;
}

std::string SceneObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component, const std::string* typeName) {
  // The reference outlives the move below, since only the owning pointer changes hands.
  Component& ref = *component;
  ref.object_ = this;
  ref.typeName_ = typeName;
  components_.push_back(std::move(component));
  scene_.markOrderDirty();
  if (scene_.isLive() && activeInHierarchy_) scene_.activateComponent(ref);
  return ref;
}

}  // namespace wr
