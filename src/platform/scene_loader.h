#pragma once
// Builds scenes and template copies from their JSON files.
//
// Scene file:   {"name": "Race", "objects": [OBJECT, ...]}
// Prefab file:  {"root": OBJECT}
// OBJECT:       {"name": "Truck", "tag": "Player", "layer": 0, "active": true,
//                "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//                "components": [{"type": "CarController", "enabled": true, FIELD: VALUE, ...}],
//                "children": [OBJECT, ...]}
//               or a copy of a template, with an optional name, tag, layer, active flag and
//               transform for its root, and overrides applied in order once it is built:
//               {"prefab": "prefabs/traffic_car.json", "name": "Car1", "position": [...],
//                "overrides": [OVERRIDE, ...]}
//               A prefab file whose root is such a copy derives from that template: it is the
//               base with its overrides, in a scene copy and in a copy made at run time alike.
// OVERRIDE:     names one object of the copy by its path inside the template ("object": "."
//               or no "object" for the copy's root, "WheelFL", "WheelMeshFL/Tyre" below it),
//               then either sets fields of one of its components, picked by type and, among
//               several of that type, by "index" (0 for the first, in file order):
//                 {"object": "WheelFL", "component": "WheelCollider", "radius": 0.45}
//                 {"object": "Body", "component": "MeshRenderer", "index": 1, "enabled": false}
//               or sets the object's own tag, layer, active flag or transform (not the root's:
//               those belong on the copy itself), and adds components and children after
//               the template's own:
//                 {"object": "Body/Cab", "position": [x, y, z], "components": [...], "children": [...]}
//               One overrides list sets each field once, and only on the template's own
//               components: what it adds has its fields set where it is added.
//
// A field holds the same value in an override as in the template. References are paths in the
// file being read: in a scene file from the scene's roots ("Mission1/FinishTrigger"), in a
// prefab file from its root ("." is the root). So a template's own references stay inside each
// copy, and an override's references, or those of what it adds, point into the file holding
// the copy: a traffic car placed in a scene can take {"component": "CarPropEngine",
// "path": "Path"}, and a template deriving from another names the base's objects from its root.
// Enum fields are numbers and must name one of the enum's values.
//
// Any mistake (bad JSON, unknown key, unknown type or field, wrong value, dangling reference,
// an override addressing nothing) fails the whole load with one message naming the file, the
// object path and the field. So does what no content needs and a hostile file could use to
// bring the game down: a template or scene path that leads out of the asset folder or to no
// regular file, a file over 32 MB, JSON nested over 256 levels, objects nested over
// kMaxObjectDepth levels, or one load building over kMaxObjectsPerLoad objects and components
// together. Reading a file takes time in proportion to its size, however its objects are laid out.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/math.h"

namespace wr {

class ComponentRegistry;
class Log;
class Scene;
class SceneObject;
class Prefab;
class PrefabLibrary;

// What a load reads from and builds into, handed over once by their owner (the engine).
struct SceneLoadServices {
  std::filesystem::path assetDir;     // content paths start here
  std::filesystem::path contentRoot;  // and must lead to files inside this folder
  PrefabLibrary& prefabs;             // templates read so far, kept from one load to the next
  const ComponentRegistry& registry;  // the component types a file may name
  Log& log;                           // where a copy made at run time says why it failed
  // An empty scene, not live, for a file to be built into (also the throwaway copy that checks
  // a template).
  std::function<std::unique_ptr<Scene>(std::string name, int buildIndex)> newScene;
};

class SceneLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SceneLoader {
 public:
  static constexpr int kMaxObjectDepth = 64;
  static constexpr int kMaxObjectsPerLoad = 200000;

  explicit SceneLoader(const SceneLoadServices& services) : services_(services) {}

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

  // Counts an object or component built by the load under way; false past kMaxObjectsPerLoad.
  bool countBuilt();

 private:
  const SceneLoadServices& services_;
  int built_ = 0;  // objects and components built by the load under way (scene, templates checked for it, copies)
};

}  // namespace wr
