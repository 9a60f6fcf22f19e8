#include "level_tool/level_files.h"

#include <algorithm>
#include <fstream>

#include "level_tool/level_builder.h"
#include "level_tool/scene_writer.h"

namespace wr::level {

namespace {

Json readJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  if (!in) throw LevelError(p.string() + ": cannot be read");
  try {
    return Json::parse(in);
  } catch (const Json::parse_error& e) {
    throw LevelError(p.string() + ": " + e.what());
  }
}

// Scenes name templates by their path inside the asset folder.
std::string assetReference(const std::filesystem::path& underRoot) {
  return underRoot.lexically_relative("assets").generic_string();
}

// The race scene must copy the level's template under its mission, named as the place: the
// game and its tests find a level's objects at Mission/Place/...
void checkPlaced(const Json& scene, const std::filesystem::path& scenePath, const std::string& mission,
                 const std::string& place, const std::string& reference) {
  const Json& objects = scene.at("objects");
  auto it = std::find_if(objects.begin(), objects.end(), [&](const Json& o) { return o.value("name", "") == mission; });
  if (it == objects.end()) throw LevelError(scenePath.string() + " has no " + mission);
  for (const Json& c : it->value("children", Json::array()))
    if (c.value("prefab", "") == reference && c.value("name", place) == place) return;
  throw LevelError(scenePath.string() + ": " + mission + " does not place " + reference + " as {\"prefab\": \"" + reference +
                   "\", \"name\": \"" + place + "\"}");
}

}  // namespace

std::vector<Output> generateAll(const std::filesystem::path& root) {
  const std::filesystem::path levels = root / "tools" / "levels";
  const Json list = readJson(levels / "levels.json");
  std::vector<Output> out;

  const std::filesystem::path scenePath = list.at("race").at("scene").get<std::string>();
  const Json scene = readJson(root / scenePath);
  for (const Json& entry : list["race"].at("levels")) {
    const std::string file = entry.at("level");
    const std::filesystem::path prefabPath = entry.at("prefab").get<std::string>();
    const Json desc = readJson(levels / file);
    const std::string placeName = desc.at("name");
    checkPlaced(scene, scenePath, desc.at("mission"), placeName, assetReference(prefabPath));
    // References inside a template start from its root, the place itself.
    Json prefab;
    prefab["root"] = buildPlace(desc, BuildSettings{}, file);
    out.push_back({prefabPath, writeScene(prefab)});
  }

  for (const Json& entry : list.value("prefabs", Json::array())) {
    const Json desc = readJson(levels / entry.at("level").get<std::string>());
    const std::string placeName = desc.at("name");
    BuildSettings settings;
    settings.referenceRoot = placeName + "/";
    Json place = buildPlace(desc, settings, entry.at("level"));
    if (desc.contains("offset")) place["position"] = desc["offset"];
    Json prefabRoot;
    prefabRoot["name"] = entry.at("root");
    prefabRoot["children"] = Json::array({place});
    Json prefab;
    prefab["root"] = prefabRoot;
    out.push_back({entry.at("prefab").get<std::string>(), writeScene(prefab)});
  }
  return out;
}

}  // namespace wr::level
