#pragma once
// The shipped main menu, with the scriptable ad clients so that no advert appears unless a test
// says so, and a player's taps on its controls by object name.
#include <gtest/gtest.h>

#include <string>

#include "game/game_components.h"
#include "platform/ads/fake_ad_clients.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/text_label.h"
#include "support/engine_fixture.h"

namespace wr::test {

class MenuFixture : public ::testing::Test {
 protected:
  MenuFixture() {
    registerGameComponents();
    std::string error;
    EXPECT_TRUE(env.engine().loadBuildOrder(error)) << error;
  }
  Engine& engine() { return env.engine(); }
  PreferenceStore& prefs() { return env.prefs(); }
  Scene& scene() { return *engine().activeScene(); }
  // Loads the main menu afresh and runs its first frames.
  void openMenu() {
    ASSERT_TRUE(engine().loadSceneNow("MainMenu"));
    env.frames(2);
  }
  SceneObject* find(const std::string& name) { return scene().find(name); }
  template <class T> T& on(const std::string& name) {
    SceneObject* o = scene().findByPath(name);
    if (!o) o = find(name);
    EXPECT_NE(o, nullptr) << name;
    T* t = o ? o->getComponent<T>() : nullptr;
    EXPECT_NE(t, nullptr) << name;
    return *t;
  }
  std::string text(const std::string& name) { return on<TextLabel>(name).text; }
  bool active(const std::string& path) {
    SceneObject* o = scene().findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->activeInHierarchy();
  }
  // A player's tap on an active control that takes presses; `tap` then runs a frame.
  void press(const std::string& name) {
    SceneObject* o = find(name);
    ASSERT_NE(o, nullptr) << name << " is not an active object";
    auto* target = o->getComponent<PressTarget>();
    ASSERT_NE(target, nullptr) << name;
    target->pressFromPlayer();
    target->releaseFromPlayer();
  }
  void tap(const std::string& name) {
    press(name);
    env.frames(1);
  }

  ads::FakeAdBackend fake;
  ads::ScopedAdBackend useFake{fake};
  EngineFixture env;
};

}  // namespace wr::test
