#pragma once
// An object of a scene: name, tag, layer, active flag, transform, children and components.
// Objects live until their scene is replaced; deactivating one only stops its components.
#include <memory>
#include <string>
#include <vector>

#include "platform/transform.h"

namespace wr {

class Component;
class Scene;

class SceneObject {
 public:
  SceneObject(Scene& scene, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activating runs created (first time) and enabled on the components of every object that
  // becomes active in the hierarchy, depth first; deactivating runs disabled.
  void setActive(bool active);
  // For the scene loader: set the flag only; the lifecycle starts with activateAfterBuilding.
  void setActiveSelfWhileBuilding(bool active) { activeSelf_ = active; }
  void activateAfterBuilding() { propagateActive(parent_ ? parent_->activeInHierarchy_ : true); }
  // Real seconds since start at which the object last became active in the hierarchy.
  double activeSince() const { return activeSince_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return scene_; }
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  // Re-parents, keeping the world pose.
  void setParent(SceneObject* parent);
  SceneObject* findChild(std::string_view name) const;
  // Objects below this one at any depth, parents before children, siblings in order.
  std::vector<SceneObject*> descendants() const;
  // Names from the scene root down to this object, joined by '/'.
  std::string path() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T> T* getComponent() const;
  template <class T> std::vector<T*> getComponents() const;
  // Searches this object and its descendants; inactive ones only when asked.
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  // The same, appended to a list the caller keeps (no allocation once it has room).
  template <class T> void appendComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T> T* getComponentInParent() const;

  // Adds a component built in code. Its lifecycle starts at once if the object is live.
  template <class T> T& addComponent();
  Component& addComponent(std::unique_ptr<Component> component, const std::string* typeName);

 private:
  friend class Scene;
  void propagateActive(bool parentActiveInHierarchy);
  void collectDescendants(std::vector<SceneObject*>& out) const;

  Scene& scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the scene goes live
  double activeSince_ = 0;
  Transform transform_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

const std::string& componentTypeNameFor(const std::type_info& type);

template <class T> T* SceneObject::getComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T> std::vector<T*> SceneObject::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T> T* SceneObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (auto* child : children_)
    if (auto* t = child->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T> void SceneObject::appendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (auto* child : children_) child->appendComponentsInChildren(out, includeInactive);
}

template <class T> std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  appendComponentsInChildren(out, includeInactive);
  return out;
}

template <class T> T* SceneObject::getComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (auto* t = o->getComponent<T>()) return t;
  return nullptr;
}

// addComponent<T>() is defined in component.h, which every component type includes.

}  // namespace wr
