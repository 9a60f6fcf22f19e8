// The player's horn on the shipped crane truck: a honk per press of H, none from a parked truck.
#include <gtest/gtest.h>

#include "game/game_components.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"
#include "vehicle/car_user_control.h"
#include "vehicle/vehicle_horn.h"

namespace wr {
namespace {

TEST(VehicleHorn, EachPressOfTheKeyHonksOnceAndAParkedVehicleHasNoHorn) {
  registerGameComponents();
  AudioMixer::global().stopAll();
  test::EngineFixture fx;
  SceneObject* truck = fx.emptyScene().instantiate(fx.engine().sceneLoader().prefab("prefabs/player_crane_truck.json"),
                                                   {0, 1, 0}, Quat(1, 0, 0, 0));
  auto* horn = truck->getComponent<VehicleHorn>();
  ASSERT_NE(horn, nullptr);
  ASSERT_NE(horn->hornSource, nullptr);
  EXPECT_EQ(horn->hornSource->clip, AudioClip::named("horn"));
  fx.frames(1);

  Input& in = fx.engine().input();
  in.pressKey("H");
  fx.frames(10);  // held: one honk, not one a frame
  EXPECT_EQ(horn->honks(), 1);
  EXPECT_TRUE(horn->hornSource->isPlaying());
  in.releaseKey("H");
  in.pressKey("H");
  fx.frames(1);
  EXPECT_EQ(horn->honks(), 2);
  in.releaseKey("H");

  truck->getComponent<CarUserControl>()->setEnabled(false);
  in.pressKey("H");
  fx.frames(1);
  EXPECT_EQ(horn->honks(), 2);
  AudioMixer::global().stopAll();
}

}  // namespace
}  // namespace wr
