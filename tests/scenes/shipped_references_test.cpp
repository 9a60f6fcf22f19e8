// The shipped content sets every reference its components require: each scene of the build order
// and each template loads. And the check bites on it: each scene with one of its required
// references taken out fails, naming the file, the object, the component and the field.
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/component_registry.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

using nlohmann::json;

struct Shipped {
  test::EngineFixture fx;
  Shipped() {
    registerGameComponents();
    std::string error;
    EXPECT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  }
};

TEST(ShippedReferences, EverySceneOfTheBuildAndEveryTemplateLoads) {
  Shipped s;
  const auto& order = s.fx.engine().buildOrder();
  ASSERT_FALSE(order.empty());
  for (std::size_t i = 0; i < order.size(); ++i) {
    std::string error;
    EXPECT_TRUE(s.fx.engine().sceneLoader().load(order[i].file, static_cast<int>(i), error)) << error;
  }
  int templates = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(WR_DEFAULT_ASSET_DIR) / "prefabs")) {
    if (entry.path().extension() != ".json") continue;
    const std::string path = "prefabs/" + entry.path().filename().string();
    EXPECT_NO_THROW(s.fx.engine().sceneLoader().prefab(path)) << path;
    ++templates;
  }
  EXPECT_GT(templates, 0);
}

json readContent(const std::string& relative) {
  std::ifstream in(std::filesystem::path(WR_DEFAULT_ASSET_DIR) / relative);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

// Where a required reference is set: the object's path, the component and the field.
struct Site {
  std::string object, type, field;
  int index = 0;  // among the object's components of that type
};
std::optional<Site> requiredIn(json& o, const std::string& path) {
  if (!o.contains("components")) return std::nullopt;
  std::map<std::string, int> seen;
  for (json& c : o["components"]) {
    const ComponentType* type = ComponentRegistry::global().find(c.value("type", ""));
    const int index = seen[c.value("type", "")]++;
    if (!type) continue;
    for (const FieldInfo& f : type->fields)
      if (f.isSet && c.contains(f.name)) return Site{path, type->name, f.name, index};
  }
  return std::nullopt;
}
// The first object of a template, depth first, setting a required reference (paths from its root).
std::optional<Site> requiredInTemplate(json& o, const std::string& path) {
  if (auto site = requiredIn(o, path)) return site;
  if (o.contains("children"))
    for (json& c : o["children"])
      if (c.contains("name") && !c.contains("prefab"))
        if (auto site = requiredInTemplate(c, path == "." ? c["name"].get<std::string>() : path + "/" + c["name"].get<std::string>()))
          return site;
  return std::nullopt;
}

// Takes out the first required reference in `objects`, depth first: from a component of the
// scene's own, or, in a copy of a template, by an override setting it to nothing. Returns the
// object path, component and field that the load must then name.
std::optional<Site> takeOutOne(json& objects, const std::string& parentPath) {
  for (json& o : objects) {
    if (o.contains("prefab")) {
      json root = readContent(o["prefab"].get<std::string>())["root"];
      if (root.contains("prefab")) continue;  // a template deriving from another: left to its own test
      const std::string name = o.contains("name") ? o["name"].get<std::string>() : root["name"].get<std::string>();
      const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
      auto site = requiredInTemplate(root, ".");
      if (!site) continue;
      json change = {{"object", site->object}, {"component", site->type}, {site->field, nullptr}};
      if (site->index) change["index"] = site->index;
      o["overrides"].push_back(change);
      site->object = site->object == "." ? path : path + "/" + site->object;
      return site;
    }
    const std::string path = parentPath.empty() ? o["name"].get<std::string>() : parentPath + "/" + o["name"].get<std::string>();
    if (auto site = requiredIn(o, path)) {
      for (json& c : o["components"])
        if (c.value("type", "") == site->type) c.erase(site->field);
      return site;
    }
    if (o.contains("children"))
      if (auto site = takeOutOne(o["children"], path)) return site;
  }
  return std::nullopt;
}

TEST(ShippedReferences, EachSceneFailsWithOneOfItsRequiredReferencesTakenOut) {
  Shipped s;
  int taken = 0;
  for (const BuildEntry& entry : s.fx.engine().buildOrder()) {
    json scene = readContent(entry.file);
    auto site = takeOutOne(scene["objects"], "");
    if (!site) continue;
    SCOPED_TRACE(entry.file + ": " + site->object + " " + site->type + "." + site->field);
    std::string error;
    EXPECT_FALSE(s.fx.engine().sceneLoader().loadFromText(scene.dump(), entry.file, 0, error));
    for (const std::string& m :
         {entry.file, "object '" + site->object + "'", "component " + site->type, "field '" + site->field + "'", std::string("required")})
      EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' not in: " << error;
    ++taken;
  }
  EXPECT_GE(taken, 3) << "the race, the menus and the loading screen hold required references";
}

}  // namespace
}  // namespace wr
