#pragma once
// Which files the level tool writes from which descriptions (tools/levels/levels.json):
//   {"race": {"scene": "assets/scenes/race.json",
//             "levels": [{"level": "level1_yard.json", "prefab": "assets/prefabs/level_1.json"}]},
//    "prefabs": [{"level": "main_menu_town.json", "prefab": "assets/prefabs/main_menu_town.json",
//                 "root": "MainMenuTown"}]}
// Each race level is a template of its own whose root is the place; the race scene, written by
// hand, places it under the level's mission ({"prefab": "prefabs/level_1.json", "name": place}),
// and the tool refuses to write a level that the race scene does not place so. Other places (the
// menu's town) sit one level down in a root of their own, so that a copy's pose leaves their
// offset alone.
#include <filesystem>
#include <string>
#include <vector>

namespace wr::level {

// The text of each file that the tool writes, by its path under the repository root.
struct Output {
  std::filesystem::path path;
  std::string text;
};
std::vector<Output> generateAll(const std::filesystem::path& root);

}  // namespace wr::level
