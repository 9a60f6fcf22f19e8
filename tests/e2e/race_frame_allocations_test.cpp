// A steady frame of a race makes no heap allocation: level 1 with its traffic, the autopilot
// driving from the end of the countdown towards the first sand zone (a mission step, when the
// crane starts its sequence and the next zone's colliders appear, is an event, not a steady
// frame; so is a traffic car's respawn, which starts its countdown and later its blinking, and a
// frame in which one starts or ends is counted apart). The autopilot's input step is counted with
// the frame, as the simulator runs it. The physics world's step (simulation and trigger contacts)
// is also counted apart: a component that ticks last in each physics step and a scene service
// that runs after the world fence it in.
// The same holds with a finger on the screen instead of the autopilot: the wheel dragged, the
// pedals and SAND pressed through the pointer router, its own calls counted with the frame.
#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/input/touch_axis_control.h"
#include "platform/input/touch_button_control.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/ui_rect.h"
#include "race/finish_trigger.h"
#include "race/race_controller.h"
#include "support/allocation_counter.h"
#include "support/autopilot_race.h"
#include "traffic/car_prop_engine.h"
#include "vehicle/car_controller.h"

namespace wr::test {
namespace {

struct PhysicsWorldFence {
  std::uint64_t atWorldStart = 0;
  std::uint64_t inWorld = 0;
};

// Added at run time, it comes last in scene order: its physics tick closes the components' ticks.
struct WorldStartMark : Component {
  PhysicsWorldFence* fence = nullptr;
  void physicsTick() override { fence->atWorldStart = threadAllocationCount(); }
};

struct WorldEndMark : SceneService {
  explicit WorldEndMark(Scene&) {}
  PhysicsWorldFence* fence = nullptr;
  void physicsStep(float) override { fence->inWorld += threadAllocationCount() - fence->atWorldStart; }
};

TEST(RaceFrameAllocations, ASteadyRaceFrameWithTrafficAllocatesNothingOutsideThePhysicsWorld) {
  if (!countsAllocations()) GTEST_SKIP() << "no allocation counter in this build";
  AutopilotRace race(1, 0);
  ASSERT_TRUE(race.started()) << race.error();
  race.runFor(14);  // past the countdown
  RaceController* rc = race.race();
  ASSERT_NE(rc, nullptr);
  ASSERT_TRUE(rc->startClock);
  Scene& scene = *race.engine().activeScene();
  ASSERT_NE(scene.findService<PhysicsWorld>(), nullptr) << "the world must run before the end mark";
  PhysicsWorldFence fence;
  scene.createObject("PhysicsWorldFence").addComponent<WorldStartMark>().fence = &fence;
  scene.service<WorldEndMark>().fence = &fence;
  race.runFor(1);  // the marks' own first ticks; the vehicle under way

  // A clip is made the first time it plays (a run without sound never makes most of them): once
  // made it stays, so a steady frame is one in which every sound has played before.
  for (AudioSource* source : scene.findComponents<AudioSource>())
    if (source->clip) source->clip->samples();

  const std::vector<CarPropEngine*> traffic = scene.findComponents<CarPropEngine>();
  ASSERT_FALSE(traffic.empty());
  std::vector<char> waiting(traffic.size());
  std::vector<Vec3> at(traffic.size());
  auto look = [&] {
    bool changed = false;
    for (std::size_t k = 0; k < traffic.size(); ++k) {
      const Vec3 p = traffic[k]->transform().position();
      changed |= traffic[k]->awaitingRespawn != static_cast<bool>(waiting[k]) || glm::distance(p, at[k]) > 2.0f;
      waiting[k] = traffic[k]->awaitingRespawn;
      at[k] = p;
    }
    return changed;
  };
  look();

  fence.inWorld = 0;
  std::uint64_t inFrames = 0, inWorld = 0;
  float topSpeed = 0;
  int counted = 0, respawnFrames = 0;
  // Up to the moment the vehicle rolls into the first zone: from there on the mission's events run.
  for (int frames = 0; frames < 600 && rc->missionPart == 0 && !rc->zone(0)->activateFinishTimer; ++frames) {
    const std::uint64_t worldBefore = fence.inWorld;
    AllocationScope scope;
    race.autopilot().beforeFrame();
    race.engine().frame(AutopilotRace::kFrameSeconds);
    const std::uint64_t allocated = scope.count();
    topSpeed = std::max(topSpeed, rc->car()->speed);
    if (look()) {
      ++respawnFrames;
      continue;
    }
    ++counted;
    inFrames += allocated;
    inWorld += fence.inWorld - worldBefore;
  }
  std::printf("%d steady frames, %d with a respawn starting or ending\n", counted, respawnFrames);
  EXPECT_GE(counted, 300) << "frames of driving before the first zone";
  EXPECT_GT(topSpeed, 10.0f) << "the vehicle drove through the frames counted";
  EXPECT_EQ(rc->sandLoads, 0) << "still on the way to the first load";
  EXPECT_LE(inWorld, inFrames);
  EXPECT_EQ(inFrames - inWorld, 0u) << "heap allocations in " << counted << " race frames outside the physics world's steps ("
                                    << inWorld << " inside them)";
  EXPECT_EQ(inWorld, 0u) << "heap allocations in the physics world's steps of " << counted << " race frames";
}

TEST(RaceFrameAllocations, ASteadyRaceFrameDrivenByTouchAllocatesNothing) {
  if (!countsAllocations()) GTEST_SKIP() << "no allocation counter in this build";
  constexpr int kWidth = 1280, kHeight = 720;
  AutopilotRace race(1, 0, {}, 1, {{"ControlsSelected", PrefSetting::Kind::Int, "0"}});  // the steering wheel
  ASSERT_TRUE(race.started()) << race.error();
  Engine& engine = race.engine();
  // The countdown without the autopilot: from its end only the fingers drive.
  for (int i = 0; i < 15 * 60; ++i) engine.frame(AutopilotRace::kFrameSeconds);
  RaceController* rc = race.race();
  ASSERT_NE(rc, nullptr);
  ASSERT_TRUE(rc->startClock);
  Scene& scene = *engine.activeScene();
  for (AudioSource* source : scene.findComponents<AudioSource>())
    if (source->clip) source->clip->samples();
  AudioClip::named("impact")->samples();  // knocks against barriers are likely on the way

  auto rectOf = [&](const char* path) {
    SceneObject* o = scene.findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<UiRect>()->screenRect(kWidth, kHeight) : ScreenRect{};
  };
  const ScreenRect wheelRect = rectOf("HUD/WheelControl/SteeringWheel");
  const ScreenRect gasRect = rectOf("HUD/WheelControl/WheelGas");
  const ScreenRect brakeRect = rectOf("HUD/WheelControl/WheelBrake");
  const ScreenRect sandRect = rectOf("HUD/CraneControls/SandButton");
  auto* wheel = scene.findByPath("HUD/WheelControl/SteeringWheel")->getComponent<TouchAxisControl>();
  auto* gas = scene.findByPath("HUD/WheelControl/WheelGas")->getComponent<TouchAxisControl>();
  ASSERT_NE(wheel, nullptr);
  ASSERT_NE(gas, nullptr);

  PointerRouter router(engine);
  const float wheelX = wheelRect.x + wheelRect.width / 2, wheelY = wheelRect.y + wheelRect.height / 2;
  const float reach = 0.4f * std::min(wheelRect.width, wheelRect.height);
  enum Finger { kWheelFinger = 1, kPedalFinger = 2, kSandFinger = 3 };
  // The first touches of each control, outside the count: the router's lists take their room.
  router.pointerDown(kWheelFinger, wheelX, wheelY - reach, kWidth, kHeight);
  router.pointerMove(kWheelFinger, wheelX + reach, wheelY, kWidth, kHeight);
  router.pointerUp(kWheelFinger, wheelX + reach, wheelY, kWidth, kHeight);
  router.pointerDown(kPedalFinger, gasRect.x + gasRect.width / 2, gasRect.y + gasRect.height / 2, kWidth, kHeight);
  ASSERT_EQ(router.controlAt(wheelX, wheelY - reach, kWidth, kHeight), wheel);
  ASSERT_TRUE(gas->getValue() > 0) << "the gas pedal answers the finger";
  router.pointerDown(kWheelFinger, wheelX, wheelY - reach, kWidth, kHeight);

  std::uint64_t allocations = 0;
  float topSpeed = 0, mostSteer = 0;
  int counted = 0, sandPresses = 0;
  for (; counted < 600 && rc->missionPart == 0 && !rc->zone(0)->activateFinishTimer; ++counted) {
    AllocationScope scope;
    // The wheel swings over a third of a turn each way, once every four seconds.
    const float angle = 2.2f * std::sin(counted * 2 * 3.14159265f / 240);
    router.pointerMove(kWheelFinger, wheelX + reach * std::sin(angle), wheelY - reach * std::cos(angle), kWidth,
                       kHeight);
    // Every two seconds the foot goes over to the brake for half a second and back.
    if (counted % 120 == 90) {
      router.pointerUp(kPedalFinger, gasRect.x + gasRect.width / 2, gasRect.y + gasRect.height / 2, kWidth, kHeight);
      router.pointerDown(kPedalFinger, brakeRect.x + brakeRect.width / 2, brakeRect.y + brakeRect.height / 2, kWidth,
                         kHeight);
    } else if (counted % 120 == 119) {
      router.pointerUp(kPedalFinger, brakeRect.x + brakeRect.width / 2, brakeRect.y + brakeRect.height / 2, kWidth,
                       kHeight);
      router.pointerDown(kPedalFinger, gasRect.x + gasRect.width / 2, gasRect.y + gasRect.height / 2, kWidth, kHeight);
    }
    // SAND tapped once a second, as a player tries it on the way.
    if (counted % 60 == 30) {
      router.pointerDown(kSandFinger, sandRect.x + sandRect.width / 2, sandRect.y + sandRect.height / 2, kWidth,
                         kHeight);
      ++sandPresses;
    } else if (counted % 60 == 36) {
      router.pointerUp(kSandFinger, sandRect.x + sandRect.width / 2, sandRect.y + sandRect.height / 2, kWidth, kHeight);
    }
    engine.frame(AutopilotRace::kFrameSeconds);
    allocations += scope.count();
    topSpeed = std::max(topSpeed, rc->car()->speed);
    mostSteer = std::max(mostSteer, std::abs(wheel->getValue()));
  }
  EXPECT_GE(counted, 300) << "frames of driving before the first zone";
  EXPECT_GT(topSpeed, 5.0f) << "the pedal drove the vehicle";
  EXPECT_GT(mostSteer, 0.5f) << "the dragged wheel steered";
  EXPECT_GE(sandPresses, 5);
  EXPECT_EQ(allocations, 0u) << "heap allocations in " << counted << " touch-driven race frames";
}

}  // namespace
}  // namespace wr::test
