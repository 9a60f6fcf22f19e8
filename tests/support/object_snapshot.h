#pragma once
// Everything a scene file can say about an object tree, as JSON: each object's name, tag,
// layer, active flag and local transform, its components in order with their enabled flag and
// every registered field, and its children in order. References inside the tree come out as
// paths from its root ("." for the root itself), so that two copies of one template compare
// equal wherever they stand, and a reference that leaves its own copy shows.
#include <string>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/scene_object.h"

namespace wr::test {

namespace detail {
inline void relativise(nlohmann::json& j, const std::string& rootPath) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s == rootPath) j = ".";
    else if (s.rfind(rootPath + "/", 0) == 0) j = "./" + s.substr(rootPath.size() + 1);
  } else if (j.is_structured()) {
    for (auto& e : j) relativise(e, rootPath);
  }
}

inline nlohmann::json snapshotOf(const SceneObject& o, const std::string& rootPath, bool isRoot) {
  const Transform& t = o.transform();
  nlohmann::json out = {{"name", o.name()}, {"tag", o.tag()}, {"layer", o.layer()},
                        {"active", o.activeSelf()}};
  // The copy's own pose is where it was put, not part of the template.
  if (!isRoot) {
    const Quat& q = t.localRotation();
    out["position"] = FieldCodec<Vec3>::write(t.localPosition());
    out["rotation"] = {q.w, q.x, q.y, q.z};
    out["scale"] = FieldCodec<Vec3>::write(t.localScale());
  }
  nlohmann::json components = nlohmann::json::array();
  for (const auto& c : o.components()) {
    nlohmann::json fields = nlohmann::json::object();
    const Component& component = *c;
    const ComponentType* type = ComponentRegistry::global().find(std::type_index(typeid(component)));
    if (type)
      for (const FieldInfo& f : type->fields)
        if (f.write) fields[f.name] = f.write(*c);
    relativise(fields, rootPath);
    components.push_back({{"type", c->typeName()}, {"enabled", c->isEnabled()}, {"fields", fields}});
  }
  out["components"] = components;
  nlohmann::json children = nlohmann::json::array();
  for (const SceneObject* child : o.children()) children.push_back(snapshotOf(*child, rootPath, false));
  out["children"] = children;
  return out;
}
}  // namespace detail

inline nlohmann::json snapshot(const SceneObject& root) { return detail::snapshotOf(root, root.path(), true); }

}  // namespace wr::test
