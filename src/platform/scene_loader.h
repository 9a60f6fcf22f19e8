#pragma once
// Builds scenes and template copies from their JSON files.
//
// Scene file:   {"name": "Race", "objects": [OBJECT, ...]}
// Prefab file:  {"root": OBJECT}
// OBJECT:       {"name": "Truck", "tag": "Player", "layer": 0, "active": true,
//                "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//                "components": [{"type": "CarController", "enabled": true, FIELD: VALUE, ...}],
//                "children": [OBJECT, ...]}
//               or an instance of a template, with optional name, tag, active and transform:
//               {"prefab": "prefabs/traffic_car.json", "name": "Car1", "position": [...]}
// Any mistake (bad JSON, unknown key, unknown type or field, wrong value, dangling reference)
// fails the whole load with one message naming the file, the object path and the field.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/math.h"

namespace wr {

class Engine;
class Scene;
class SceneObject;
class Prefab;

class SceneLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SceneLoader {
 public:
  explicit SceneLoader(Engine& engine) : engine_(engine) {}

  // Reads a scene file (a path under the asset folder) into a scene that is not live yet.
  // On failure returns null and sets `error`.
  std::unique_ptr<Scene> load(const std::string& file, int buildIndex, std::string& error);
  // Reads the scene file from text instead of from disk (tests); `file` names it in messages.
  std::unique_ptr<Scene> loadFromText(const std::string& text, const std::string& file, int buildIndex,
                                      std::string& error);
  // A template by path under the asset folder, read and checked on first use.
  const Prefab& prefab(const std::string& path);
  // Builds a copy of `prefab` at the given pose; it is live at once if the scene is.
  SceneObject* instantiate(Scene& scene, const Prefab& prefab, const Vec3& position, const Quat& rotation);

 private:
  Engine& engine_;
};

}  // namespace wr
