/*
 * Builds a race scene as JSON text and runs it in a test engine. A test calls start(), which loads
 * the text and keeps the scene's RaceController in race; the lookups and runUntil() then work on
 * whichever scene is active. Objects in the text refer to each other by name, so a renamed object
 * must be renamed in the controller's fields too.
 */
#pragma once
// A small race scene for the race controller and the finish zones: markers, four missions with
// their zones, the cameras, a marker and two test vehicles; no display, ads or earnings.
#include <string>

#include "game/game_components.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"

namespace wr::test {

inline std::string raceSceneText(float countdown = 16) {
  // Gives one inactive mission: mission(2, 80) is Mission2 with the text "Job 2" and a missionTime
  // of 80. The first zone and MainSand lie at z 50, the second zone and the truck's sand at z 90.
  // Only the first zone carries the Finish tag.
  auto mission = [](int n, int seconds) {
    const std::string i = std::to_string(n);
    return R"({"name": "Mission)" + i + R"(", "active": false,
      "components": [{"type": "MissionSettings", "missionText": "Job )" + i + R"(", "missionTime": )" +
           std::to_string(seconds) + R"(}],
      "children": [
        {"name": "MainSand", "tag": "MainSand", "position": [-5, 0, 50], "components": [{"type": "CapsuleCollider"}]},
        {"name": "FinishTrigger", "tag": "Finish", "position": [0, 0, 50],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}, {"type": "FinishTrigger"}]},
        {"name": "SandContainer", "position": [5, 0, 90], "components": [{"type": "CapsuleCollider"}]},
        {"name": "TruckSand", "tag": "TruckSand", "position": [5, 1, 90]},
        {"name": "FinishTrigger2", "position": [0, 0, 90],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]}, {"type": "FinishTrigger"}]}]})";
  };
  // There are three start positions for four missions. The countdown is spliced in as a plain
  // number, 16 becoming 16.000000, so it must be finite for the text to stay valid JSON.
  return R"({"name": "Race", "objects": [
    {"name": "Level1StartPosition", "position": [1, 0, 2], "rotation": [0, 90, 0]},
    {"name": "Level2StartPosition", "position": [20, 0, 0]},
    {"name": "Level3StartPosition", "position": [30, 0, 0]},
    )" + mission(1, 90) + "," + mission(2, 80) + "," + mission(3, 70) + "," + mission(4, 60) + R"(,
    {"name": "MissionHighlightCamera", "components": [{"type": "Camera"}]},
    {"name": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "MiniGameCamera", "components": [{"type": "Camera"}]},
    {"name": "Marker", "components": [{"type": "LookAtTarget"}]},
    {"name": "NextRaceButton", "components": [{"type": "Button"}]},
    {"name": "RaceController", "components": [{"type": "RaceController",
      "level1StartPosition": "Level1StartPosition", "level2StartPosition": "Level2StartPosition",
      "level3StartPosition": "Level3StartPosition",
      "playerCars": ["prefabs/test_car_A.json", "prefabs/test_car_B.json"],
      "startRaceCountDown": )" + std::to_string(countdown) + R"(, "nextRaceButton": "NextRaceButton",
      "mainCamera": "MainCamera", "miniGameCamera": "MiniGameCamera",
      "Mission1": "Mission1", "Mission2": "Mission2", "Mission3": "Mission3", "Mission4": "Mission4"}]}
  ]})";
}

struct RaceFixture {
  EngineFixture fx{WR_TEST_DATA_DIR "/race"};
  // Null until start() has run; each further start() points it at the new scene's controller.
  RaceController* race = nullptr;

  // The component types must be registered before start() loads text that names them.
  RaceFixture() { registerGameComponents(); }
  PreferenceStore& prefs() { return fx.prefs(); }
  Engine& engine() { return fx.engine(); }
  Scene& scene() { return *fx.engine().activeScene(); }
  RaceController& start(float countdown = 16) {
    fx.sceneFromText(raceSceneText(countdown), "race_fixture.json");
    race = scene().findComponent<RaceController>();
    return *race;
  }
  SceneObject* byPath(const std::string& path) { return scene().findByPath(path); }
  // A path that finds nothing also gives false, so a misspelt path looks the same as an inactive
  // object.
  bool active(const std::string& path) {
    SceneObject* o = byPath(path);
    return o && o->activeInHierarchy();
  }
  double realTime() { return fx.engine().time().realTime; }
  // Frames of 1/60 s until `done` holds or `limit` real seconds have passed; the real time then.
  template <class F> double runUntil(F done, double limit) {
    // The limit counts from now, not from the start of the race. A condition that already holds
    // runs no frame, and the last frame may carry the time slightly past the end.
    const double end = realTime() + limit;
    while (!done() && realTime() < end) fx.engine().frame(1.0 / 60);
    // The time alone doesn't tell whether the condition held or the limit ran out.
    return realTime();
  }
};

}  // namespace wr::test
