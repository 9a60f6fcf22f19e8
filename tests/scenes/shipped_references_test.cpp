// The shipped content sets every reference its components require: each scene of the build order
// and each template loads. And the check bites on it: each scene with one of its required
// references taken out fails, naming the file, the object, the component and the field.
#include <filesystem>
#include <fstream>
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

// The first component, depth first, that sets one of its type's required references in the file.
struct Site {
  json* component = nullptr;
  std::string object, type, field;
};
bool findRequired(json& objects, const std::string& parentPath, Site& site) {
  if (!objects.is_array()) return false;
  for (json& o : objects) {
    if (!o.is_object() || !o.contains("name") || o.contains("prefab")) continue;
    const std::string path = parentPath.empty() ? o["name"].get<std::string>() : parentPath + "/" + o["name"].get<std::string>();
    if (o.contains("components"))
      for (json& c : o["components"]) {
        const ComponentType* type = ComponentRegistry::global().find(c.value("type", ""));
        if (!type) continue;
        for (const FieldInfo& f : type->fields)
          if (f.isSet && c.contains(f.name)) {
            site = Site{&c, path, type->name, f.name};
            return true;
          }
      }
    if (o.contains("children") && findRequired(o["children"], path, site)) return true;
  }
  return false;
}

TEST(ShippedReferences, EachSceneFailsWithOneOfItsRequiredReferencesTakenOut) {
  Shipped s;
  int taken = 0;
  for (const BuildEntry& entry : s.fx.engine().buildOrder()) {
    std::ifstream in(std::filesystem::path(WR_DEFAULT_ASSET_DIR) / entry.file);
    std::stringstream text;
    text << in.rdbuf();
    json scene = json::parse(text.str());
    Site site;
    if (!findRequired(scene["objects"], "", site)) continue;
    SCOPED_TRACE(entry.file + ": " + site.object + " " + site.type + "." + site.field);
    site.component->erase(site.field);
    std::string error;
    EXPECT_FALSE(s.fx.engine().sceneLoader().loadFromText(scene.dump(), entry.file, 0, error));
    for (const std::string& m :
         {entry.file, "object '" + site.object + "'", "component " + site.type, "field '" + site.field + "'", std::string("required")})
      EXPECT_NE(error.find(m), std::string::npos) << "'" << m << "' not in: " << error;
    ++taken;
  }
  EXPECT_GE(taken, 3) << "the race, the menus and the loading screen hold required references";
}

}  // namespace
}  // namespace wr
