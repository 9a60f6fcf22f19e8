// The crane's motor and sand sounds on the shipped crane truck: they follow what the crane's
// parts do, fade in and out on real time, and a parked crane stays silent.
#include <gtest/gtest.h>

#include "game/game_components.h"
#include "minigames/crane_control.h"
#include "minigames/crane_sounds.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

struct CraneTruck {
  test::EngineFixture fx;
  SceneObject* truck = nullptr;
  CraneControl* crane = nullptr;
  CraneSounds* sounds = nullptr;

  CraneTruck() {
    registerGameComponents();
    AudioMixer::global().stopAll();
    truck = fx.emptyScene().instantiate(fx.engine().sceneLoader().prefab("prefabs/player_crane_truck.json"), {0, 1, 0},
                                        Quat(1, 0, 0, 0));
    crane = truck->getComponent<CraneControl>();
    sounds = truck->getComponent<CraneSounds>();
    fx.frames(2);
  }
  ~CraneTruck() { AudioMixer::global().stopAll(); }
  void turnBoom() { crane->RotateBody(1); }
  void growLoad() {
    Transform& load = crane->craneSand->transform();
    load.setLocalScale(load.localScale() + Vec3(0.01f));
  }
};

TEST(CraneSounds, TheMotorRunsWhileTheBoomTurnsAndTheSandWhileTheLoadChangesThenBothFadeOut) {
  CraneTruck t;
  ASSERT_TRUE(t.crane && t.sounds && t.sounds->motorSource && t.sounds->sandSource);
  EXPECT_FALSE(t.sounds->motorSource->isPlaying());
  EXPECT_FALSE(t.sounds->sandSource->isPlaying());

  for (int i = 0; i < 20; ++i) {
    t.turnBoom();
    t.fx.frames(1);
  }
  EXPECT_TRUE(t.sounds->motorRunning());
  EXPECT_FALSE(t.sounds->sandRunning());
  EXPECT_TRUE(t.sounds->motorSource->isPlaying());
  EXPECT_NEAR(t.sounds->motorSource->volume, t.sounds->motorVolume, 1e-5f);
  EXPECT_FALSE(t.sounds->sandSource->isPlaying());

  for (int i = 0; i < 20; ++i) {
    t.growLoad();
    t.fx.frames(1);
  }
  EXPECT_TRUE(t.sounds->motorRunning());  // the hoist works the load
  EXPECT_TRUE(t.sounds->sandSource->isPlaying());
  EXPECT_NEAR(t.sounds->sandSource->volume, t.sounds->sandVolume, 1e-5f);

  t.fx.frames(3);  // still: the fade has begun, not ended
  EXPECT_FALSE(t.sounds->motorRunning());
  EXPECT_TRUE(t.sounds->motorSource->isPlaying());
  EXPECT_LT(t.sounds->motorSource->volume, t.sounds->motorVolume);
  t.fx.frames(30);
  EXPECT_FALSE(t.sounds->motorSource->isPlaying());
  EXPECT_FALSE(t.sounds->sandSource->isPlaying());
}

TEST(CraneSounds, AParkedCraneIsSilentWhateverMovesIt) {
  CraneTruck t;
  t.crane->setEnabled(false);
  for (int i = 0; i < 20; ++i) {
    t.turnBoom();
    t.growLoad();
    t.fx.frames(1);
  }
  EXPECT_FALSE(t.sounds->motorSource->isPlaying());
  EXPECT_FALSE(t.sounds->sandSource->isPlaying());
}

}  // namespace
}  // namespace wr
