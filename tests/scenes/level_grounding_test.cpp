// Nothing in the places floats or sinks, as the engine builds them: every road piece, barrier
// and scenery item of each level and of the menu's town reaches down to its ground and no
// lower, and each part of a compound item rests on the ground or on another part that does (a
// lamp's head on its pole, a roof on its walls, a stacked container on the one below).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

constexpr float kTolerance = 0.05f;

struct Bounds {
  Vec3 lo{1e9f}, hi{-1e9f};
  bool touches(const Bounds& b) const {
    for (int i = 0; i < 3; ++i)
      if (lo[i] > b.hi[i] + kTolerance || b.lo[i] > hi[i] + kTolerance) return false;
    return true;
  }
};

// Each renderer's bounds in the place's frame, whose ground is at height 0; every primitive
// fits the unit cube that the renderer's size stretches.
std::vector<Bounds> partsOf(SceneObject& item, const Transform& place) {
  std::vector<SceneObject*> objects = {&item};
  for (SceneObject* o : item.descendants()) objects.push_back(o);
  std::vector<Bounds> parts;
  for (SceneObject* o : objects)
    for (MeshRenderer* r : o->getComponents<MeshRenderer>()) {
      Bounds b;
      for (float i : {-0.5f, 0.5f})
        for (float j : {-0.5f, 0.5f})
          for (float k : {-0.5f, 0.5f}) {
            const Vec3 world = o->transform().transformPoint(r->offset + Vec3(i, j, k) * r->size);
            const Vec3 p = place.inverseTransformPoint(world);
            b.lo = glm::min(b.lo, p);
            b.hi = glm::max(b.hi, p);
          }
      parts.push_back(b);
    }
  return parts;
}

// The place's items, checked one by one; returns how many it looked at.
int expectEverythingStands(SceneObject& place) {
  int items = 0;
  for (SceneObject* group : place.children()) {
    const std::string g = group->name();
    if (g != "Roads" && g != "Barriers" && g != "Scenery") continue;
    for (SceneObject* item : group->children()) {
      SCOPED_TRACE(item->path());
      const auto parts = partsOf(*item, place.transform());
      if (parts.empty()) continue;
      ++items;
      float lowest = 1e9f;
      for (const Bounds& b : parts) {
        EXPECT_GE(b.lo.y, -kTolerance) << "sinks into the ground";
        lowest = std::min(lowest, b.lo.y);
      }
      EXPECT_LE(lowest, kTolerance) << "floats above the ground";
      std::vector<bool> held(parts.size());
      bool grew = true;
      for (std::size_t i = 0; i < parts.size(); ++i) held[i] = parts[i].lo.y <= kTolerance;
      while (grew) {
        grew = false;
        for (std::size_t i = 0; i < parts.size(); ++i)
          for (std::size_t j = 0; j < parts.size() && !held[i]; ++j)
            if (held[j] && parts[i].touches(parts[j])) held[i] = grew = true;
      }
      for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_TRUE(held[i]) << "part " << i << " hangs in the air at " << parts[i].lo.y;
    }
  }
  return items;
}

TEST(LevelGrounding, EveryLevelsRoadsBarriersAndSceneryStandOnTheGround) {
  const char* places[] = {"Mission1/Level1Yard", "Mission2/Level2Town", "Mission3/Level3Quarry", "Mission4/Level4River"};
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    test::EngineFixture fx;
    registerGameComponents();
    std::string error;
    ASSERT_TRUE(fx.engine().loadBuildOrder(error)) << error;
    fx.prefs().setInt("LevelChosen", level);
    ASSERT_TRUE(fx.engine().loadSceneNow("Race"));
    SceneObject* place = fx.engine().activeScene()->findByPath(places[level - 1]);
    ASSERT_NE(place, nullptr);
    EXPECT_GT(expectEverythingStands(*place), 100);
  }
}

TEST(LevelGrounding, TheMenuTownStandsOnItsOwnGroundWhereverTheMenuPutsIt) {
  test::EngineFixture fx;
  registerGameComponents();
  Scene& scene = fx.sceneFromText(R"({"name": "MainMenu", "objects": [
      {"prefab": "prefabs/main_menu_town.json", "name": "MainMenuTown", "position": [10, 3, -5], "rotation": [0, 30, 0]}]})");
  SceneObject* town = scene.findByPath("MainMenuTown/Town");
  ASSERT_NE(town, nullptr);
  EXPECT_GT(expectEverythingStands(*town), 30);
}

}  // namespace
}  // namespace wr
