// The shipped level selection: each button stores its level and starts the race, at once when
// there is no advert to show and only after its close when AdMob has one loaded; the best
// times on the buttons.
#include <gtest/gtest.h>

#include "frontend/button_level.h"
#include "menu_fixture.h"
#include "platform/render/texture.h"
#include "platform/transform.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

namespace wr::test {
namespace {

class FrontEndLevelSelection : public MenuFixture {
 protected:
  void open() {
    ASSERT_TRUE(engine().loadSceneNow("LevelSelection"));
    fake.admobClient = {};  // what the scene before created went with it
    env.frames(1);
  }
  // The AdMob interstitial as the start-up left it: loaded, failed, or still loading.
  enum AdMob { Loaded, Failed, Loading, NotRequested };
  ads::FakeAdMobInterstitial* afterStartUp(AdMob state) {
    if (state == NotRequested) return nullptr;
    env.runReal(0.2);
    EXPECT_EQ(fake.admobClient.created.size(), 1u);
    EXPECT_TRUE(fake.audienceClient.created.empty()) << "level selection asks AdMob only";
    auto* admob = fake.admobClient.created.at(0);
    if (state == Loaded) admob->load();
    if (state == Failed) admob->failToLoad("No fill");
    admob->flush();
    env.frames(1);
    return admob;
  }
};

TEST_F(FrontEndLevelSelection, ALevelButtonStartsTheRaceAtOnceOrAfterTheAdvertItShows) {
  struct Case {
    const char* name;
    AdMob admob;
    const char* button;
    int level;                // stored at the press
    const char* destination;  // the scene after the press, or after the advert's close
  };
  const Case cases[] = {
      {"before the interstitial exists", NotRequested, "Level1Button", 1, "Race"},
      {"nothing loaded", Loading, "Level2Button", 2, "Race"},
      {"AdMob failed", Failed, "Level3Button", 3, "Race"},
      {"AdMob loaded", Loaded, "Level4Button", 4, "Race"},
      {"main menu, nothing loaded", Loading, "LevelSelectionBackButton", 0, "MainMenu"},
      {"main menu, AdMob loaded", Loaded, "LevelSelectionBackButton", 0, "MainMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs().deleteAll();
    open();
    ads::FakeAdMobInterstitial* admob = afterStartUp(c.admob);
    press(c.button);
    EXPECT_EQ(prefs().getInt("LevelChosen", 0), c.level) << "stored at the press, advert or not";
    if (c.admob == Loaded) {
      EXPECT_EQ(admob->shown, 1);
      env.runReal(3);
      EXPECT_EQ(scene().name(), "LevelSelection") << "the race waits for the advert";
      admob->close();
      admob->flush();
    }
    env.frames(1);
    EXPECT_EQ(scene().name(), c.destination);
  }
}

TEST_F(FrontEndLevelSelection, TheLastLevelPressedIsTheOneTheRacePlays) {
  open();
  afterStartUp(Loaded);
  press("Level2Button");
  press("Level3Button");  // the advert is up; a second press only changes the level
  auto* admob = fake.admobClient.created.at(0);
  admob->close();
  admob->flush();
  env.frames(1);
  ASSERT_EQ(scene().name(), "Race");
  EXPECT_EQ(prefs().getInt("LevelChosen", 0), 3);
}

TEST_F(FrontEndLevelSelection, EachButtonShowsItsLevelsBestTimeWhereOneIsStored) {
  prefs().setFloat("Level1", 83.44f);
  prefs().setFloat("Level2", 0.5f);  // at most a second is no record
  prefs().setFloat("Level4", 59.96f);
  open();
  EXPECT_EQ(text("Level1Best"), "Best: 1:23.4");
  EXPECT_EQ(text("Level2Best"), "No record yet");
  EXPECT_EQ(text("Level3Best"), "No record yet");
  EXPECT_EQ(text("Level4Best"), "Best: 1:00.0");
}

// Each card shows its own level's picture (tools/level_pictures), whole and undistorted.
TEST_F(FrontEndLevelSelection, EachCardShowsThePictureOfItsOwnLevel) {
  open();
  std::vector<const Texture*> pictures;
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const std::string name = "Level" + std::to_string(n) + "Picture";
    const Image& picture = on<Image>(name);
    EXPECT_EQ(picture.spritePath, "textures/levels/level_" + std::to_string(n) + ".png");
    ASSERT_NE(picture.sprite, nullptr) << "the picture loaded";
    const UiRect& frame = on<UiRect>(name);
    EXPECT_NEAR(float(picture.sprite->width()) / float(picture.sprite->height()), frame.sizeDelta.x / frame.sizeDelta.y, 0.03f);
    EXPECT_EQ(find(name)->transform().parent(), &find("Level" + std::to_string(n) + "Button")->transform());
    for (const Texture* other : pictures) EXPECT_NE(other->pixels(), picture.sprite->pixels()) << "one picture per level";
    pictures.push_back(picture.sprite);
  }
}

}  // namespace
}  // namespace wr::test
