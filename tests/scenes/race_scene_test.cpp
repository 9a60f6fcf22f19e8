// The shipped scenes: the build order loads, and the race scene holds every name, tag and type
// that the race looks up, active where it must be; the vehicles drive on it with both steering
// methods once the countdown is over.
#include <algorithm>
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "ads/in_game_ads.h"
#include "cameras/camera_look_at.h"
#include "cameras/look_at_target.h"
#include "cameras/minimap.h"
#include "cameras/minimap_camera_no_shadows.h"
#include "cameras/moving_object_infinite.h"
#include "cameras/smooth_follow.h"
#include "game/game_components.h"
#include "minigames/crane_control.h"
#include "platform/audio/audio_source.h"
#include "platform/effects/wheel_effects.h"
#include "platform/input/touch_axis_control.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text_label.h"
#include "platform/scene_loader.h"
#include "platform/ads/simulated_ad_network.h"
#include "race/earnings_controller.h"
#include "race/finish_trigger.h"
#include "race/game_controller.h"
#include "race/mission_settings.h"
#include "race/on_screen_display.h"
#include "race/race_controller.h"
#include "support/engine_fixture.h"
#include "traffic/car_prop_engine.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_user_control.h"

namespace wr {
namespace {

constexpr int kRace = 4;

// The tests use TEST and not TEST_F, so each makes its own instance by hand. Several make a new
// one inside a loop, which gives every pass its own engine and preferences and keeps one level or
// vehicle from affecting the next.
struct ShippedScenes {
  test::EngineFixture fx;
  ShippedScenes() {
    // Comes before the load, and runs again for each instance, four times in the level loop alone,
    // so repeating the registration has to be harmless.
    registerGameComponents();
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns from a void function and so does not compile
    // in a constructor; the same holds in race(), which returns a value.
    EXPECT_TRUE(fx.engine().loadBuildOrder(error)) << error;
  }
  // Stores the player's choices first and loads afterwards, because the scene takes its level,
  // controls and vehicle from the preferences as it starts. The one frame lets the new scene begin
  // before a test looks at it. By default the arrow buttons and the first vehicle are chosen.
  Scene& race(int level, int controls = 1, int car = 0) {
    fx.prefs().setInt("LevelChosen", level);
    fx.prefs().setInt("ControlsSelected", controls);
    fx.prefs().setInt("ActiveCar", car);
    EXPECT_TRUE(fx.engine().loadSceneNow(kRace));
    fx.frames(1);
    return *fx.engine().activeScene();
  }
  template <class T> int count() { return static_cast<int>(fx.engine().activeScene()->findComponents<T>().size()); }
};

TEST(ShippedScenes, TheBuildOrderLoadsEveryScreenUnderItsName) {
  ShippedScenes s;
  const auto& order = s.fx.engine().buildOrder();
  // Stops the test here when the list is short, since the next loop indexes entries 0 to 4. Longer
  // lists are fine: their extra scenes only have to load under their own names.
  ASSERT_GE(order.size(), 5u);
  const char* names[] = {"Boot", "Loading", "MainMenu", "LevelSelection", "Race"};
  // "Race" at index 4 is what keeps kRace right; a scene inserted before it would make the other
  // tests load the wrong one.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(order[i].name, names[i]);
  for (std::size_t i = 0; i < order.size(); ++i) {
    ASSERT_TRUE(s.fx.engine().loadSceneNow(static_cast<int>(i))) << order[i].file;
    EXPECT_EQ(s.fx.engine().activeScene()->name(), order[i].name);
    EXPECT_EQ(s.fx.engine().activeScene()->buildIndex(), static_cast<int>(i));
  }
}

TEST(ShippedScenes, BootLeadsToTheMainMenuWhosePlayButtonLeadsOnToTheRace) {
  ShippedScenes s;
  ASSERT_TRUE(s.fx.engine().loadSceneNow(0));
  s.fx.runReal(6);
  // The boot stores the built-in advert identifiers, so the loading screen shows its interstitial
  // and goes on when the player closes it.
  auto closeTheAdvert = [&](const char* where) {
    auto* advert = s.fx.engine().activeScene()->findComponent<ads::SimulatedInterstitial>();
    // A failed ASSERT inside a lambda leaves only the lambda and the test runs on, so the scene
    // name is checked again after each call.
    ASSERT_NE(advert, nullptr) << "an interstitial is on screen in " << where;
    advert->Close();
    s.fx.runReal(1);
  };
  ASSERT_EQ(s.fx.engine().activeScene()->name(), "Loading");
  closeTheAdvert("the loading screen");
  ASSERT_EQ(s.fx.engine().activeScene()->name(), "MainMenu") << "the menu waits for the player";
  auto tap = [&](const char* name) {
    SceneObject* o = s.fx.engine().activeScene()->find(name);
    ASSERT_NE(o, nullptr) << name;
    auto* button = o->getComponent<PressTarget>();
    ASSERT_NE(button, nullptr) << name;
    // A tap is a press followed by a release; driveWith leaves out the release to keep a control
    // held.
    button->pressFromPlayer();
    button->releaseFromPlayer();
  };
  tap("PlayButton");
  s.fx.runReal(6);
  ASSERT_EQ(s.fx.engine().activeScene()->name(), "LevelSelection") << "level selection waits for a level";
  tap("Level1Button");
  s.fx.runReal(1);
  ASSERT_EQ(s.fx.engine().activeScene()->name(), "LevelSelection") << "the loaded interstitial shows first";
  closeTheAdvert("level selection");
  EXPECT_EQ(s.fx.engine().activeScene()->name(), "Race");
}

TEST(ShippedScenes, TheRaceSceneHoldsWhatEveryLevelLooksUp) {
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    ShippedScenes s;
    Scene& scene = s.race(level);
    const std::string mission = "Mission" + std::to_string(level);
    // One of each of the race's partners, found by type among active objects.
    EXPECT_EQ(s.count<RaceController>(), 1);
    EXPECT_EQ(s.count<GameController>(), 1);
    EXPECT_EQ(s.count<OnScreenDisplay>(), 1);
    EXPECT_EQ(s.count<EarningsController>(), 1);
    EXPECT_EQ(s.count<InGameAds>(), 1);
    // The finish marker rides in the chase view, which waits for the end of the briefing.
    ASSERT_NE(scene.findByPath("MainCamera/FinishMarker"), nullptr);
    EXPECT_NE(scene.findByPath("MainCamera/FinishMarker")->getComponent<LookAtTarget>(), nullptr);
    EXPECT_EQ(s.count<CarController>(), 1);
    EXPECT_EQ(s.count<MissionSettings>(), 1);
    EXPECT_EQ(s.count<Minimap>(), 1);
    EXPECT_EQ(s.count<MinimapCameraNoShadows>(), 1);
    // The map is laid out with the HUD, where the HUD's layout keeps it clear of the controls.
    EXPECT_EQ(scene.findComponent<Minimap>()->mapArea, scene.findByPath("HUD/MinimapArea"));

    auto* race = scene.findComponent<RaceController>();
    EXPECT_EQ(race->currentLevel, level);
    EXPECT_EQ(race->mission()->object().name(), mission);

    // Names found while active, each inside the level's own mission.
    struct Named {
      const char* name;
      const char* tag;
    } named[] = {{"FinishTrigger", "Finish"}, {"MainSand", "MainSand"}, {"SandContainer", "TruckSand"},
                 {"TruckSand", "TruckSand"}, {"SiteDumper", nullptr}};
    for (const Named& n : named) {
      SceneObject* o = scene.find(n.name);
      ASSERT_NE(o, nullptr) << n.name;
      EXPECT_EQ(o->path().rfind(mission + "/", 0), 0u) << o->path();
      if (n.tag) {
        EXPECT_EQ(o->tag(), n.tag) << n.name;
      }
    }
    EXPECT_NE(scene.find("MainSand")->getComponent<CapsuleCollider>(), nullptr);
    EXPECT_NE(scene.find("SandContainer")->getComponent<CapsuleCollider>(), nullptr);
    auto* zone = scene.find("FinishTrigger");
    ASSERT_NE(zone->getComponent<FinishTrigger>(), nullptr);
    ASSERT_NE(zone->getComponent<BoxCollider>(), nullptr);
    EXPECT_TRUE(zone->getComponent<BoxCollider>()->isTrigger);
    EXPECT_EQ(scene.findWithTag("Finish"), zone);
    SceneObject* second = scene.findByPath(mission + "/FinishTrigger2");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->getComponent<FinishTrigger>(), nullptr);
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(race->zone(1), second->getComponent<FinishTrigger>());
    SceneObject* dumper = scene.find("SiteDumper");
    EXPECT_NE(dumper->getComponent<RigidBody>(), nullptr);
    ASSERT_NE(dumper->getComponent<MovingObjectInfinite>(), nullptr);
    EXPECT_FLOAT_EQ(dumper->getComponent<MovingObjectInfinite>()->speedForward, 0);

    // The vehicle: followed as "Target", touching the zones as "Player".
    EXPECT_EQ(scene.findWithTag("Target"), race->playerCar());
    SceneObject* player = scene.findWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->parent(), race->playerCar());
    EXPECT_NE(player->getComponent<BoxCollider>(), nullptr);

    // Cameras: the highlight camera during the briefing; the others wait.
    EXPECT_TRUE(scene.find("MissionHighlightCamera") && scene.find("MissionHighlightCamera")->getComponent<Camera>());
    EXPECT_FALSE(scene.findByPath("MainCamera")->activeSelf());
    EXPECT_NE(scene.findByPath("MainCamera")->getComponent<SmoothFollow>(), nullptr);
    EXPECT_FALSE(scene.findByPath("MiniGameCamera")->activeSelf());
    SceneObject* follow = scene.findByPath("FollowTruckCamera");
    ASSERT_NE(follow, nullptr);
    EXPECT_NE(follow->getComponent<CameraLookAt>(), nullptr);
    EXPECT_FALSE(follow->activeSelf());
    // The crane's controls are found by name when the crane begins.
    for (const char* name : {"Left", "Right"}) EXPECT_NE(scene.find(name), nullptr) << name;
    EXPECT_NE(scene.findByPath("HUD/CraneControls/SandButton"), nullptr);
  }
}

TEST(ShippedScenes, TheStoredSteeringMethodShowsItsControls) {
  for (int method : {0, 1}) {
    ShippedScenes s;
    Scene& scene = s.race(1, method);
    // activeInHierarchy also takes the parents into account, so controls under a hidden HUD would
    // not pass as shown. Method 0 is the steering wheel and 1 the arrows, and each pass checks
    // that one is visible and the other is not.
    EXPECT_EQ(scene.findByPath("HUD/WheelControl")->activeInHierarchy(), method == 0) << method;
    EXPECT_EQ(scene.findByPath("HUD/ArrowControl")->activeInHierarchy(), method == 1) << method;
  }
}

TEST(ShippedScenes, EveryPlayerVehicleHasWhatTheDriveModelAndTheCraneNeed) {
  ShippedScenes s;
  Scene& scene = s.race(1);
  auto* race = scene.findComponent<RaceController>();
  ASSERT_GE(race->playerCars.size(), 3u);
  std::set<float> torques;
  for (std::size_t i = 0; i < race->playerCars.size(); ++i) {
    SCOPED_TRACE(race->playerCars[i].path);
    // The vehicles are set 100 units apart, at x = 100, 200, 300 and so on, so that they do not
    // overlap while all of them stay in the scene.
    SceneObject* car = scene.instantiate(*race->playerCars[i].prefab, {100.0f * (i + 1), 5, 0}, Quat(1, 0, 0, 0));
    EXPECT_EQ(car->tag(), "Target");
    auto* body = car->getComponent<RigidBody>();
    auto* drive = car->getComponent<CarController>();
    ASSERT_TRUE(body && drive);
    EXPECT_NE(car->getComponent<CarUserControl>(), nullptr);
    // Collects the wheel colliders by address: a collider wired into two slots would leave three
    // entries instead of four.
    std::set<const void*> distinct;
    for (int w = 0; w < 4; ++w) {
      ASSERT_NE(drive->m_WheelColliders[w], nullptr) << w;
      EXPECT_EQ(drive->m_WheelColliders[w]->attachedRigidbody(), body) << w;
      ASSERT_NE(drive->m_WheelMeshes[w], nullptr) << w;
      ASSERT_NE(drive->m_WheelEffects[w], nullptr) << w;
      distinct.insert(drive->m_WheelColliders[w]);
    }
    EXPECT_EQ(distinct.size(), 4u);
    // Front pair ahead of the rear pair, left before right.
    const auto at = [&](int w) { return car->transform().inverseTransformPoint(drive->m_WheelColliders[w]->transform().position()); };
    EXPECT_GT(at(0).z, at(2).z);
    EXPECT_LT(at(0).x, at(1).x);
    torques.insert(drive->m_FullTorqueOverAllWheels);
    auto* crane = car->getComponent<CraneControl>();
    ASSERT_NE(crane, nullptr);
    EXPECT_NE(crane->body, nullptr);
    EXPECT_NE(crane->craneSand, nullptr);
    EXPECT_NE(car->getComponent<AudioSource>(), nullptr);
    bool reach = false;
    // One trigger collider anywhere on the car or its children is enough.
    for (auto* c : car->getComponentsInChildren<Collider>()) reach = reach || c->isTrigger;
    EXPECT_TRUE(reach);
  }
  // A set drops duplicates, so equal sizes mean that no two vehicles share a torque.
  EXPECT_EQ(torques.size(), race->playerCars.size());  // each drives differently
}

TEST(ShippedScenes, AStrayActiveCarStartsTheRaceWithTheFirstVehicle) {
  // Covers a value below the range, the first one past its end and one far beyond it.
  for (int stored : {-1, 5, 40}) {  // five vehicles: 0 to 4
    ShippedScenes s;
    Scene& scene = s.race(1, 1, stored);
    auto* race = scene.findComponent<RaceController>();
    ASSERT_NE(race->playerCar(), nullptr) << stored;
    EXPECT_EQ(race->playerCar()->name(), "CraneTruck") << stored;
    // Runs on for a while with the replacement vehicle, past the frame that chose it.
    s.fx.runReal(2);
  }
}

// Drives level 1 with the on-screen controls of one method: nothing moves before the
// countdown is over, then the vehicle drives off and turns right.
void driveWith(int method) {
  ShippedScenes s;
  Scene& scene = s.race(1, method);
  // About the controls, not about what crosses the first junction as the vehicle reaches it.
  for (CarPropEngine* traffic : scene.findComponents<CarPropEngine>()) traffic->object().setActive(false);
  auto* race = scene.findComponent<RaceController>();
  SceneObject* car = race->playerCar();
  auto press = [&](const std::string& path) { scene.findByPath(path)->getComponent<TouchAxisControl>()->pressFromPlayer(); };
  if (method == 0) {
    press("HUD/WheelControl/WheelGas");
  } else {
    press("HUD/ArrowControl/ArrowUp");
  }
  s.fx.runReal(3);  // settled on its wheels
  const Vec3 rest = car->transform().position();
  const double freed = s.fx.engine().time().realTime +
                       (race->startRaceCountDown) / 1.2;  // what is left of the countdown, in real seconds
  while (s.fx.engine().time().realTime < freed - 0.1) {
    s.fx.frames(1);
    ASSERT_LT(glm::distance(car->transform().position(), rest), 0.1f) << s.fx.engine().time().realTime;
  }
  s.fx.runReal(0.3);
  EXPECT_TRUE(race->car()->controlsEnabled);
  s.fx.runReal(3);
  const Vec3 moved = car->transform().position();
  EXPECT_GT(moved.z - rest.z, 5) << method;
  EXPECT_GT(race->car()->speed, 10) << method;
  EXPECT_TRUE(scene.find("MainCamera") != nullptr);
  // Now steer right.
  if (method == 0)
    scene.findByPath("HUD/WheelControl/SteeringWheel")->getComponent<TouchAxisControl>()->setWheelAngle(180);
  else
    press("HUD/ArrowControl/ArrowRight");
  s.fx.runReal(1);
  EXPECT_GT(math::deltaAngle(0, car->transform().eulerAngles().y), 5) << method;
  EXPECT_GT(car->transform().up().y, 0.9f) << method;
}

TEST(ShippedScenes, HoldingTheAcceleratorUntilTheTimeRunsOutLosesTheRace) {
  ShippedScenes s;
  Scene& scene = s.race(1);
  auto* race = scene.findComponent<RaceController>();
  // Straight from the start into the yard, as on open ground: the level's streets turn away.
  scene.findByPath("Mission1/Level1Yard")->setActive(false);
  s.fx.engine().input().setAxis("Vertical", 1);
  float topSpeed = 0;
  double started = -1, lost = -1;
  const float limit = race->mission()->missionTime;
  // The site's limit is on screen near the zone only, and while it is, the vehicle keeps to it.
  auto* siteLimit = scene.findByPath("HUD/SiteLimitText")->getComponent<TextLabel>();
  bool signSeenFar = false, signSeenNear = false;
  float fastestUnderSign = 0;
  while (s.fx.engine().time().realTime < 16 / 1.2 + limit + 5 && lost < 0) {
    s.fx.frames(1);
    topSpeed = std::max(topSpeed, race->car()->speed);
    const Vec3 d = race->zone(0)->object().transform().position() - race->playerCar()->transform().position();
    const bool shown = siteLimit->text == "Site: 15 km/h";
    EXPECT_TRUE(shown || siteLimit->text.empty()) << siteLimit->text;
    if (race->zone(0)->object().activeInHierarchy() && std::hypot(d.x, d.z) < 12) signSeenNear |= shown;
    if (std::hypot(d.x, d.z) > 100) signSeenFar |= shown;
    if (shown && std::hypot(d.x, d.z) < 12) fastestUnderSign = std::max(fastestUnderSign, race->car()->speed);
    if (started < 0 && race->startClock) started = s.fx.engine().time().realTime;
    if (race->raceCompleted) lost = s.fx.engine().time().realTime;
  }
  EXPECT_NEAR(started, 16 / 1.2, 0.05);
  EXPECT_NEAR(lost - started, limit, 0.1);
  EXPECT_FALSE(race->raceWon);
  // Capped: the speed reads at most one tick of acceleration above the top speed. The site's
  // limit takes it down again before the yard, short of the top speed on this short straight.
  EXPECT_GT(topSpeed, 0.85f * race->car()->m_Topspeed);
  EXPECT_LT(topSpeed, race->car()->m_Topspeed + 1);
  EXPECT_TRUE(signSeenNear);
  EXPECT_FALSE(signSeenFar);
  EXPECT_LT(fastestUnderSign, 15 / 1.609344f + 1) << "mph";
  s.fx.runReal(1.1);
  EXPECT_FLOAT_EQ(s.fx.engine().time().timeScale, 0.02f);
  EXPECT_FALSE(scene.findByPath("HUD/EndPanel/NextRaceButton")->getComponent<Button>()->interactable);
}

TEST(ShippedScenes, TheThirdLoadSendsTheDumperOffAndOffersTheRefuelling) {
  ShippedScenes s;
  Scene& scene = s.race(1);
  auto* race = scene.findComponent<RaceController>();
  auto* dumper = scene.find("SiteDumper")->getComponent<MovingObjectInfinite>();
  // Just past the 13.3 real seconds of the countdown, so the clock is running before the first
  // load.
  s.fx.runReal(14);
  ASSERT_TRUE(race->startClock);
  for (int load = 0; load < 3; ++load) {
    // Stands in for the crane's work by setting the flag directly. The half second after it gives
    // the race frames in which to take up one load before the next is reported.
    race->sandDelivered = true;
    s.fx.runReal(0.5);
  }
  EXPECT_TRUE(race->raceWon);
  EXPECT_FLOAT_EQ(dumper->speedRight, 1.5f + 0.02f);
  EXPECT_TRUE(scene.findByPath("FollowTruckCamera")->activeSelf());
  EXPECT_FALSE(scene.findByPath("MainCamera")->activeSelf());
  EXPECT_FALSE(race->car()->controlsEnabled);
  auto* osd = scene.findComponent<OnScreenDisplay>();
  EXPECT_FALSE(scene.findComponent<GameController>()->controlButtons->object().activeSelf());
  // Hidden at first and offered only after the pause below, so both states are checked.
  EXPECT_FALSE(osd->continueMiniGameButton->object().activeInHierarchy());
  s.fx.runReal(6);
  EXPECT_TRUE(osd->continueMiniGameButton->object().activeInHierarchy());
  EXPECT_EQ(osd->missionText->text, "Let's refuel the Excavator!");
  // The game stands still while the offer is on screen.
  EXPECT_FLOAT_EQ(s.fx.engine().time().timeScale, 0);
}

// Each steering method gets a test of its own, so a failure names the method and the other still
// runs.
TEST(ShippedScenes, TheVehicleDrivesOffOnlyAfterTheCountdownWithTheSteeringWheel) { driveWith(0); }
TEST(ShippedScenes, TheVehicleDrivesOffOnlyAfterTheCountdownWithTheArrowButtons) { driveWith(1); }

}  // namespace
}  // namespace wr
