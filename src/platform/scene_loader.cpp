#include "platform/scene_loader.h"

#include <set>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/asset_file.h"
#include "platform/component_registry.h"
#include "platform/log.h"
#include "platform/prefab.h"
#include "platform/scene.h"

namespace wr {

using nlohmann::json;

namespace {

json readJsonFile(const SceneLoadServices& services, const std::string& name) {
  std::string text, error;
  if (!readAssetFile(services.assetDir, services.contentRoot, name, text, error)) throw SceneLoadError(name + ": " + error);
  json j;
  if (!parseContentJson(text, j, error)) throw SceneLoadError(name + ": " + error);
  return j;
}

using detail::shown;

// Builds the objects of one file (a scene, or one template copy) and resolves its references.
class FileBuilder final : public LoadContext {
 public:
  FileBuilder(SceneLoader& loader, const SceneLoadServices& services, Scene& scene, std::string file, int depth = 0)
      : loader_(loader), services_(services), scene_(scene), file_(std::move(file)), depth_(depth) {}

  // Scene files resolve paths from the scene's roots; template files from their own root.
  void setTemplateRoot(SceneObject* root) { templateRoot_ = root; }

  SceneObject& buildObject(const json& j, SceneObject* parent) {
    if (!j.is_object()) failAt(where(parent, "?"), "an object must be a JSON object, got " + shown(j));
    const std::string named = j.contains("name") ? (j["name"].is_string() ? j["name"].get<std::string>() : shown(j["name"])) : "?";
    int depth = 0;
    for (SceneObject* a = parent; a; a = a->parent()) ++depth;
    if (depth >= SceneLoader::kMaxObjectDepth)
      failAt(where(parent, named), "objects nested deeper than " + std::to_string(SceneLoader::kMaxObjectDepth) + " levels");
    if (j.contains("prefab")) return buildInstance(j, parent);
    checkKeys(j, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
              where(parent, named));
    std::string name = textOr(j, "name", "", where(parent, named));
    if (name.empty()) failAt(where(parent, named), "every object needs a \"name\"");
    location_ = where(parent, named);
    countBuilt();
    SceneObject& o = scene_.createObjectWhileBuilding(name, parent);
    const std::string here = o.path();
    applyHeader(j, o, here);
    if (j.contains("components")) {
      const json& list = j["components"];
      if (!list.is_array()) failAt(here, "\"components\" must be an array");
      for (const json& c : list) buildComponent(c, o);
    }
    if (j.contains("children")) {
      const json& list = j["children"];
      if (!list.is_array()) failAt(here, "\"children\" must be an array");
      for (const json& c : list) buildObject(c, &o);
    }
    return o;
  }

  void resolve() {
    // Deferred binds may defer further (a vector of references inside a template), so loop.
    while (!deferred_.empty()) {
      // Taken out as a batch so that a bind can add to `deferred_` while this loop runs; the
      // additions are handled in the next round.
      auto batch = std::move(deferred_);
      deferred_.clear();
      for (auto& d : batch) {
        // The location saved with the reference, so an error names the field that asked for it and
        // not the one read last.
        location_ = d.location;
        SceneObject* target = lookup(d.path);
        if (!target) fail("no object at path '" + d.path + "'");
        d.bind(*target);
      }
    }
    location_.clear();
  }

  // ---- LoadContext ----
  [[noreturn]] void fail(const std::string& message) override { throw SceneLoadError(file_ + ": " + location_ + ": " + message); }
  void deferObject(const std::string& path, std::function<void(SceneObject&)> bind) override {
    deferred_.push_back(Deferred{path, location_, std::move(bind)});
  }
  const Prefab& prefab(const std::string& path) override { return loader_.prefab(path); }
  const std::filesystem::path& assetDir() const override { return services_.assetDir; }
  const ComponentRegistry& registry() const override { return services_.registry; }

 private:
  struct Deferred {
    std::string path;
    std::string location;
    std::function<void(SceneObject&)> bind;
  };

  std::string where(SceneObject* parent, const std::string& name) const {
    return "object '" + (parent ? parent->path() + "/" : std::string()) + name + "'";
  }
  [[noreturn]] void failAt(const std::string& location, const std::string& message) {
    location_ = location;
    fail(message);
  }
  void countBuilt() {
    if (!loader_.countBuilt())
      fail("more than " + std::to_string(SceneLoader::kMaxObjectsPerLoad) +
           " objects and components in one load (templates copying each other?)");
  }

  void checkKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& location) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || it.key() == a;
      if (!ok) failAt(location, "unknown key \"" + it.key() + "\"");
    }
  }

  std::string textOr(const json& j, const char* key, const std::string& fallback, const std::string& location) {
    // Only a missing key gives the fallback; a value of another kind, null included, is an error.
    if (!j.contains(key)) return fallback;
    if (!j[key].is_string()) failAt(location, std::string("\"") + key + "\" must be a text");
    return j[key].get<std::string>();
  }

  // Writes just the keys that are present, so on a template copy or an override target the others
  // keep the template's values. Position, rotation and scale are local to the parent.
  void applyHeader(const json& j, SceneObject& o, const std::string& here) {
    location_ = "object '" + here + "'";
    if (j.contains("tag")) o.setTag(textOr(j, "tag", "", location_));
    if (j.contains("layer")) {
      int layer = 0;
      FieldCodec<int>::read(j["layer"], layer, *this);
      if (layer < 0 || layer > 31) fail("\"layer\" must be 0..31");
      o.setLayer(layer);
    }
    if (j.contains("active")) {
      bool active = true;
      FieldCodec<bool>::read(j["active"], active, *this);
      o.setActiveSelfWhileBuilding(active);
    }
    Transform& t = o.transform();
    if (j.contains("position")) {
      Vec3 p;
      FieldCodec<Vec3>::read(j["position"], p, *this);
      t.setLocalPosition(p);
    }
    if (j.contains("rotation")) {
      Quat q;
      FieldCodec<Quat>::read(j["rotation"], q, *this);
      t.setLocalRotation(q);
    }
    if (j.contains("scale")) {
      Vec3 s;
      FieldCodec<Vec3>::read(j["scale"], s, *this);
      t.setLocalScale(s);
    }
  }

  SceneObject& buildInstance(const json& j, SceneObject* parent) {
    const std::string here = where(parent, j.value("name", "?"));
    checkKeys(j, {"prefab", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides"}, here);
    const std::string path = textOr(j, "prefab", "", here);
    location_ = here;
    if (depth_ >= 16) fail("templates nested too deep (does \"" + path + "\" contain itself?)");
    const Prefab& p = loader_.prefab(path);
    FileBuilder inner(loader_, services_, scene_, path, depth_ + 1);
    SceneObject& root = inner.buildObject(p.root(), parent);
    inner.setTemplateRoot(&root);
    inner.resolve();
    if (j.contains("name")) root.setName(textOr(j, "name", "", here));
    applyHeader(j, root, root.path());
    // The template's own references are bound by now, so an override replaces them for good;
    // the override's references wait for this file's objects like any other of its fields.
    if (j.contains("overrides")) applyOverrides(j["overrides"], root);
    return root;
  }

  void applyOverrides(const json& list, SceneObject& root) {
    const std::string copy = "object '" + root.path() + "'";
    location_ = copy;
    if (!list.is_array()) fail("\"overrides\" must be an array");
    OverrideState state;
    // Collected before the first override runs, so components that the overrides add are not in
    // the set.
    for (SceneObject* o : root.descendants())
      for (const auto& c : o->components()) state.fromTemplate.insert(c.get());
    for (const auto& c : root.components()) state.fromTemplate.insert(c.get());
    for (const json& o : list) {
      location_ = copy;
      if (!o.is_object()) fail("each override must be a JSON object, got " + shown(o));
      const std::string path = textOr(o, "object", ".", copy);
      SceneObject* target = childAt(root, path);
      if (!target) fail("override: the template has no object at '" + path + "'");
      if (o.contains("component"))
        overrideComponent(o, *target, state);
      else
        overrideObject(o, *target, target == &root);
    }
  }

  // A reference read twice before the file resolves would leave the first read's binding
  // pointing into a value that the second one replaced; so one overrides list sets a field
  // once, and only on the template's components (what it adds has its fields set where added).
  struct OverrideState {
    std::set<const Component*> fromTemplate;
    std::set<std::pair<const Component*, std::string>> fieldsSet;
  };

  void overrideComponent(const json& o, SceneObject& target, OverrideState& state) {
    const std::string here = "object '" + target.path() + "'";
    const std::string typeName = textOr(o, "component", "", here);
    int index = 0;
    if (o.contains("index")) {
      location_ = here + ": override of " + typeName + ": \"index\"";
      FieldCodec<int>::read(o["index"], index, *this);
      if (index < 0) fail("must be 0 or more");
    }
    location_ = here;
    Component* comp = nullptr;
    int seen = 0;
    for (const auto& c : target.components()) {
      if (c->typeName() != typeName) continue;
      if (seen++ == index) comp = c.get();
    }
    if (!comp) {
      if (seen == 0) fail("override: no " + typeName + " component to override");
      fail("override: no " + typeName + " component #" + std::to_string(index) + " (there are " + std::to_string(seen) + ")");
    }
    const ComponentType* type = services_.registry.find(typeName);
    if (!type) fail("unknown component type \"" + typeName + "\"");
    const std::string base = here + ": component " + typeName + (index > 0 ? " #" + std::to_string(index) : "");
    if (!state.fromTemplate.count(comp))
      failAt(base, "added by these overrides: set its fields where it is added");
    for (auto it = o.begin(); it != o.end(); ++it) {
      if (it.key() == "object" || it.key() == "component" || it.key() == "index") continue;
      if (!state.fieldsSet.emplace(comp, it.key()).second) {
        location_ = base + ": field '" + it.key() + "'";
        fail("set by an earlier override already");
      }
    }
    applyFields(o, *comp, *type, base, {"object", "component", "index"});
  }

  // Changes an object of the copy or adds to it; "name" is not accepted, so an override cannot
  // rename. Components and children added here are built by this file's builder, so their
  // references follow this file's paths, not the template's.
  void overrideObject(const json& o, SceneObject& target, bool isRoot) {
    const std::string here = "object '" + target.path() + "'";
    checkKeys(o, {"object", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"}, here);
    // Overrides run after the copy's own header and would replace it, so for the root these keys
    // are accepted in that one place only.
    if (isRoot)
      for (const char* key : {"tag", "layer", "active", "position", "rotation", "scale"})
        if (o.contains(key))
          failAt(here, std::string("override: \"") + key + "\" of the copy itself is set on the copy, not in an override");
    applyHeader(o, target, target.path());
    if (o.contains("components")) {
      const json& list = o["components"];
      if (!list.is_array()) failAt(here, "\"components\" must be an array");
      for (const json& c : list) buildComponent(c, target);
    }
    if (o.contains("children")) {
      const json& list = o["children"];
      if (!list.is_array()) failAt(here, "\"children\" must be an array");
      for (const json& c : list) buildObject(c, &target);
    }
  }

  void buildComponent(const json& c, SceneObject& o) {
    location_ = "object '" + o.path() + "'";
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      fail("each component needs a \"type\" text, got " + shown(c));
    const std::string typeName = c["type"].get<std::string>();
    const ComponentType* type = services_.registry.find(typeName);
    if (!type) fail("unknown component type \"" + typeName + "\"");
    countBuilt();
    Component& comp = o.addComponent(type->create(), &type->name);
    applyFields(c, comp, *type, "object '" + o.path() + "': component " + typeName, {"type"});
  }

  // Sets "enabled" and the scene fields named in `c`, except the keys in `skip`.
  void applyFields(const json& c, Component& comp, const ComponentType& type, const std::string& base,
                   std::initializer_list<const char*> skip) {
    // nlohmann's json keeps object keys sorted, so fields are applied in order of name, not as
    // written in the file, and reading one cannot rely on the file's order.
    for (auto it = c.begin(); it != c.end(); ++it) {
      location_ = base;
      bool skipped = false;
      for (const char* k : skip) skipped = skipped || it.key() == k;
      if (skipped) continue;
      if (it.key() == "enabled") {
        bool on = true;
        FieldCodec<bool>::read(it.value(), on, *this);
        comp.setEnabled(on);
        continue;
      }
      location_ = base + ": field '" + it.key() + "'";
      const FieldInfo* field = type.findField(it.key());
      if (!field) fail("unknown field");
      // A field that exists but is not taken from scenes gets its own message, to tell it from a
      // misspelled name.
      if (!field->settable || !field->read) fail("this field is not set by the scene");
      field->read(comp, it.value(), *this);
    }
  }

  // Resolving runs once the file's objects are all built, so each level's names are indexed on
  // first use: a file of many siblings naming each other resolves in linear time. Among siblings
  // of one name the first is taken, as Scene::findByPath and childAt take it.
  SceneObject* lookup(const std::string& path) {
    if (templateRoot_ && path == ".") return templateRoot_;
    SceneObject* o = templateRoot_;
    std::size_t pos = 0;
    while (true) {
      const std::size_t slash = path.find('/', pos);
      const std::string_view part = std::string_view(path).substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
      const auto& names = namesBelow(o);
      auto it = names.find(part);
      if (it == names.end()) return nullptr;
      o = it->second;
      if (slash == std::string::npos) return o;
      pos = slash + 1;
    }
  }
  const std::unordered_map<std::string_view, SceneObject*>& namesBelow(SceneObject* parent) {
    auto [it, added] = childNames_.try_emplace(parent);
    if (added)
      for (SceneObject* c : parent ? parent->children() : scene_.roots()) it->second.try_emplace(c->name(), c);
    return it->second;
  }

  // `path` below `from`, by child names joined by '/'; "." is `from` itself.
  static SceneObject* childAt(SceneObject& from, const std::string& path) {
    if (path == ".") return &from;
    SceneObject* o = &from;
    std::size_t pos = 0;
    // Names start below `from`, whose own name is not part of the path: "Body/Wheel" takes the
    // child Body, then its child Wheel. A missing step leaves null, which ends the loop and is
    // returned.
    while (o && pos <= path.size()) {
      std::size_t slash = path.find('/', pos);
      std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
      o = o->findChild(part);
      if (slash == std::string::npos) break;
      pos = slash + 1;
    }
    return o;
  }

  SceneLoader& loader_;
  const SceneLoadServices& services_;
  Scene& scene_;
  std::string file_;
  std::string location_;
  int depth_;
  SceneObject* templateRoot_ = nullptr;
  std::vector<Deferred> deferred_;
  // Children by name, per parent (null: the scene's roots), filled as resolving asks.
  std::unordered_map<const SceneObject*, std::unordered_map<std::string_view, SceneObject*>> childNames_;
};

// Fails naming the first component below `roots` (in scene order) whose required reference is unset.
void checkRequiredReferences(const std::vector<SceneObject*>& roots, const ComponentRegistry& registry, const std::string& file) {
  std::vector<SceneObject*> pending(roots.rbegin(), roots.rend());
  while (!pending.empty()) {
    SceneObject* o = pending.back();
    pending.pop_back();
    for (const auto& c : o->components()) {
      const Component& component = *c;
      const ComponentType* type = registry.find(std::type_index(typeid(component)));
      if (!type) continue;
      for (const FieldInfo& f : type->fields)
        if (f.isSet && !f.isSet(*c))
          throw SceneLoadError(file + ": object '" + o->path() + "': component " + type->name + ": field '" + f.name +
                               "': a required reference is not set");
    }
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) pending.push_back(*it);
  }
}

}  // namespace

std::unique_ptr<Scene> SceneLoader::load(const std::string& file, int buildIndex, std::string& error) {
  std::string text;
  if (!readAssetFile(services_.assetDir, services_.contentRoot, file, text, error)) {
    error = file + ": " + error;
    return nullptr;
  }
  return loadFromText(text, file, buildIndex, error);
}

bool SceneLoader::countBuilt() { return ++built_ <= kMaxObjectsPerLoad; }

std::unique_ptr<Scene> SceneLoader::loadFromText(const std::string& text, const std::string& file, int buildIndex,
                                                 std::string& error) {
  built_ = 0;
  try {
    json j;
    if (std::string why; !parseContentJson(text, j, why)) throw SceneLoadError(file + ": " + why);
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
      throw SceneLoadError(file + ": a scene file needs a \"name\" text");
    if (j.contains("objects") && !j["objects"].is_array()) throw SceneLoadError(file + ": \"objects\" must be an array");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "name" && it.key() != "objects") throw SceneLoadError(file + ": unknown key \"" + it.key() + "\"");
    auto scene = services_.newScene(j["name"].get<std::string>(), buildIndex);
    FileBuilder builder(*this, services_, *scene, file);
    if (j.contains("objects"))
      for (const json& o : j["objects"]) builder.buildObject(o, nullptr);
    builder.resolve();
    checkRequiredReferences(scene->roots(), services_.registry, file);
    return scene;
  } catch (const SceneLoadError& e) {
    error = e.what();
  } catch (const std::exception& e) {
    error = file + ": " + e.what();
  }
  return nullptr;
}

const Prefab& SceneLoader::prefab(const std::string& path) {
  PrefabLibrary& lib = services_.prefabs;
  if (const Prefab* p = lib.find(path)) return *p;
  json j = readJsonFile(services_, path);
  if (!j.is_object() || !j.contains("root") || !j["root"].is_object())
    throw SceneLoadError(path + ": a template file needs a \"root\" object");
  const Prefab& p = lib.add(path, j["root"]);
  // Check it once by building a throwaway copy, so a bad template fails the scene naming it.
  try {
    auto scratch = services_.newScene("template check", -1);
    FileBuilder builder(*this, services_, *scratch, path);
    SceneObject& root = builder.buildObject(p.root(), nullptr);
    builder.setTemplateRoot(&root);
    builder.resolve();
  } catch (...) {
    lib.remove(path);
    throw;
  }
  return p;
}

SceneObject* SceneLoader::instantiate(Scene& scene, const Prefab& prefab, const Vec3& position, const Quat& rotation) {
  built_ = 0;
  try {
    FileBuilder builder(*this, services_, scene, prefab.path());
    SceneObject& root = builder.buildObject(prefab.root(), nullptr);
    builder.setTemplateRoot(&root);
    builder.resolve();
    checkRequiredReferences({&root}, services_.registry, prefab.path());
    root.transform().setPositionAndRotation(position, rotation);
    if (scene.isLive()) root.activateAfterBuilding();
    return &root;
  } catch (const SceneLoadError& e) {
    services_.log.error("Scene", e.what());
    return nullptr;
  }
}

}  // namespace wr
