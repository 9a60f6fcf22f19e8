// The shipped main menu: credits, the three views with one camera at a time, the audio switches
// kept across visits, the options the game controller keeps and the quit dialog.
#include <gtest/gtest.h>

#include "frontend/audio_controller.h"
#include "frontend/main_menu_controller.h"
#include "menu_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/toggle.h"

namespace wr::test {
namespace {

// Drives the shipped menu by taps and checks what they leave behind: active objects, stored
// preferences and the engine's own state. Stored values a test depends on are written before
// openMenu, since the scene takes its starting state from them as it begins; calling openMenu
// again stands for a later visit, with the store kept. The last test also steers the fake ad
// clients, to decide which adverts are loaded when Play is pressed.
class FrontEndMainMenu : public MenuFixture {
 protected:
  // Works as a count of active cameras only as long as findComponents leaves out inactive objects.
  int activeCameras() { return static_cast<int>(scene().findComponents<Camera>().size()); }
  CanvasGroup& menu() { return on<CanvasGroup>("MainMenuUI/Menu"); }
  bool toggleOn(const std::string& name) { return on<Toggle>("MainMenuUI/OptionsPanel/" + name).isOn; }
};

TEST_F(FrontEndMainMenu, TheCreditsLabelShowsTheStoredCreditsInCr) {
  // The -1 pass writes no key and so shows the starting credits of 5000. It must stay first: the
  // later passes leave CreditsTotal in the store.
  for (auto [stored, shown] : {std::pair{-1, "5000 cr"}, std::pair{0, "0 cr"}, std::pair{123456, "123456 cr"}}) {
    if (stored >= 0) prefs().setInt("CreditsTotal", stored);
    openMenu();
    EXPECT_EQ(text("CreditsLabel"), shown);
  }
}

TEST_F(FrontEndMainMenu, TheViewsKeepExactlyOneCameraActiveAndTheMenuTakesPressesOnlyWhenItIsShown) {
  openMenu();
  EXPECT_EQ(activeCameras(), 1);
  EXPECT_TRUE(active("MainCamera"));
  EXPECT_FALSE(active("MainMenuUI/OptionsPanel"));
  EXPECT_FALSE(active("MainMenuUI/Garage"));
  EXPECT_TRUE(menu().interactable);

  tap("OptionsButton");
  EXPECT_TRUE(active("MainMenuUI/OptionsPanel"));
  EXPECT_FALSE(menu().interactable);
  EXPECT_EQ(menu().alpha, 1) << "the menu stays visible under the panel";
  // The button is still visible here, so only the group's interactable flag keeps this tap from
  // leaving the menu.
  tap("PlayButton");
  EXPECT_EQ(scene().name(), "MainMenu") << "Play does not answer under the options panel";
  tap("OptionsCloseButton");
  EXPECT_FALSE(active("MainMenuUI/OptionsPanel"));
  EXPECT_TRUE(menu().interactable);

  // The second visit shows that going back restored everything the garage needs to open again.
  for (int visit = 0; visit < 2; ++visit) {
    tap("GarageButton");
    EXPECT_EQ(activeCameras(), 1);
    EXPECT_TRUE(active("GarageCamera"));
    EXPECT_TRUE(active("MainMenuUI/Garage"));
    EXPECT_EQ(menu().alpha, 0);
    EXPECT_FALSE(menu().interactable);
    // Lets the scene's updates run for a while, in case one of them switches a second camera on
    // after the change of view.
    env.frames(30);
    EXPECT_EQ(activeCameras(), 1);
    tap("GarageBackButton");
    EXPECT_EQ(activeCameras(), 1);
    EXPECT_TRUE(active("MainCamera"));
    EXPECT_FALSE(active("MainMenuUI/Garage"));
    EXPECT_EQ(menu().alpha, 1);
    EXPECT_TRUE(menu().interactable);
  }
}

// What each stored audio value starts the menu with, and what one press of each switch does.
TEST_F(FrontEndMainMenu, TheAudioSwitchesFollowTheStoreAndOnePressFlipsAndStores) {
  struct Case {
    const char* name;
    int stored;  // -1: no key
    bool startsOn;
    int afterPress;      // stored after one press
    bool onAfterPress;   // the container after it
  };
  const Case cases[] = {
      {"no key", -1, true, 0, false},
      {"on", 1, true, 0, false},
      {"off", 0, false, 1, true},
      // Neither on nor off: the scene's set-up stands and presses change nothing.
      {"stored 2", 2, true, 2, true},
  };
  const std::pair<const char*, const char*> switches[] = {{"musicPlaying", "Music"}, {"soundPlaying", "Sounds"}};
  for (const Case& c : cases) {
    for (auto [key, container] : switches) {
      SCOPED_TRACE(std::string(c.name) + ", " + key);
      // The toggle's name cannot be built from the container's: Sounds goes with SoundToggle.
      const std::string toggle = std::string(key) == "musicPlaying" ? "MusicToggle" : "SoundToggle";
      // Without this the previous pass would leak in: after the first one musicPlaying holds 0,
      // and a later "no key" row would find a stored value.
      prefs().deleteAll();
      if (c.stored >= 0) prefs().setInt(key, c.stored);
      openMenu();
      EXPECT_EQ(active(container), c.startsOn);
      EXPECT_EQ(toggleOn(toggle), c.startsOn);
      // Setting the toggle at begin did not count as a press.
      EXPECT_EQ(prefs().getInt(key, -1), c.stored);
      // The toggles sit in the options panel, which is closed when the menu opens.
      tap("OptionsButton");
      tap(toggle);
      EXPECT_EQ(prefs().getInt(key, -1), c.afterPress);
      EXPECT_EQ(active(container), c.onAfterPress);
    }
  }
}

TEST_F(FrontEndMainMenu, MusicSwitchedOffStaysOffAcrossAReloadAndOnePressBringsItBack) {
  openMenu();
  // An active object alone would not prove that the music plays, so the source itself is asked.
  EXPECT_TRUE(on<AudioSource>("Music").isPlaying());
  tap("OptionsButton");
  tap("MusicToggle");
  EXPECT_EQ(prefs().getInt("musicPlaying", -1), 0);
  // The scene is built anew, so the silence that follows can come only from the stored 0.
  openMenu();
  EXPECT_FALSE(active("Music"));
  EXPECT_FALSE(toggleOn("MusicToggle"));
  EXPECT_TRUE(active("Sounds")) << "the sound switch is its own";
  tap("OptionsButton");
  tap("MusicToggle");
  EXPECT_EQ(prefs().getInt("musicPlaying", -1), 1);
  EXPECT_TRUE(active("Music"));
  EXPECT_TRUE(toggleOn("MusicToggle"));
  EXPECT_TRUE(on<AudioSource>("Music").isPlaying());
}

TEST_F(FrontEndMainMenu, TheOptionsPanelShowsAndStoresTheGamesOptions) {
  // All three values start opposite to what the taps below choose, so each tap has to cause a
  // visible change.
  prefs().setInt("QualitySettings", 0);
  prefs().setInt("ControlsSelected", 0);
  prefs().setInt("SoundStatus", 0);
  openMenu();
  EXPECT_TRUE(toggleOn("LowQualityToggle"));
  EXPECT_FALSE(toggleOn("HiQualityToggle"));
  EXPECT_TRUE(toggleOn("WheelControlToggle"));
  EXPECT_FALSE(toggleOn("ArrowControlToggle"));
  EXPECT_FALSE(toggleOn("GameSoundToggle"));
  // SoundStatus pauses the whole engine's audio, unlike the music and sound switches, which turn
  // single containers off.
  EXPECT_TRUE(engine().audioPaused());
  tap("OptionsButton");
  tap("HiQualityToggle");
  tap("ArrowControlToggle");
  tap("GameSoundToggle");
  // The high setting is stored as 2, not 1, and the same number must reach the engine.
  EXPECT_EQ(prefs().getInt("QualitySettings", -1), 2);
  EXPECT_EQ(engine().qualityLevel(), 2);
  EXPECT_EQ(prefs().getInt("ControlsSelected", -1), 1);
  EXPECT_EQ(prefs().getInt("SoundStatus", -1), 1);
  EXPECT_FALSE(engine().audioPaused());
}

TEST_F(FrontEndMainMenu, QuitAsksFirstAndCancelKeepsTheGameGoing) {
  openMenu();
  tap("QuitButton");
  EXPECT_TRUE(active("MainMenuUI/QuitMenu"));
  tap("QuitCancelButton");
  EXPECT_FALSE(active("MainMenuUI/QuitMenu"));
  // Checked before the second round, so that neither opening the dialog nor cancelling it can pass
  // for the confirmed quit.
  EXPECT_FALSE(engine().quitRequested());
  tap("QuitButton");
  tap("QuitConfirmButton");
  EXPECT_TRUE(engine().quitRequested());
}

// The dialog and the options sit over the menu's buttons: the dialog on a panel clear of every one
// of them, the options on a panel they do not show through, on a desktop window, a 4:3 tablet and
// a wide phone.
TEST_F(FrontEndMainMenu, TheQuitDialogAndTheOptionsHideTheMenuBehindThem) {
  openMenu();
  tap("QuitButton");
  auto rect = [&](const std::string& path, int w, int h) {
    SceneObject* o = scene().findByPath("MainMenuUI/" + path);
    EXPECT_NE(o, nullptr) << path;
    return o ? uiScreenRect(*o, w, h) : ScreenRect{};
  };
  auto inside = [](const ScreenRect& r, const ScreenRect& p) {
    return r.x >= p.x && r.y >= p.y && r.x + r.width <= p.x + p.width && r.y + r.height <= p.y + p.height;
  };
  auto overlap = [](const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  const std::pair<int, int> screens[] = {{1280, 720}, {1024, 768}, {2340, 1080}};
  for (auto [w, h] : screens) {
    const ScreenRect panel = rect("QuitMenu/QuitPanel", w, h);
    for (const char* part : {"QuitMenu/QuitQuestion", "QuitMenu/QuitConfirmButton", "QuitMenu/QuitCancelButton"})
      EXPECT_TRUE(inside(rect(part, w, h), panel)) << part << " at " << w << "x" << h;
    for (const char* menuButton : {"Menu/PlayButton", "Menu/GarageButton", "Menu/OptionsButton", "Menu/QuitButton"})
      EXPECT_FALSE(overlap(rect(menuButton, w, h), panel)) << menuButton << " at " << w << "x" << h;
  }
  for (const char* backing : {"MainMenuUI/QuitMenu/QuitPanel", "MainMenuUI/OptionsPanel"})
    EXPECT_FLOAT_EQ(on<Image>(backing).color.a, 1.0f) << backing;
}

TEST_F(FrontEndMainMenu, PlayLeadsToLevelSelectionWithTheAudienceNetworksAdvertOnTopWhenBothAreLoaded) {
  openMenu();
  // Gives the start-up time to request an interstitial from both networks; the size checks below
  // guard the indexing that follows.
  env.runReal(0.5);
  ASSERT_EQ(fake.admobClient.created.size(), 1u);
  ASSERT_EQ(fake.audienceClient.created.size(), 1u);
  // Both adverts must be loaded before the press, otherwise the preference between them would not
  // be put to the test.
  fake.admobClient.created[0]->load();
  fake.admobClient.created[0]->flush();
  fake.audienceClient.created[0]->load();
  env.frames(2);
  auto* audience = fake.audienceClient.created[0];
  auto* admob = fake.admobClient.created[0];
  press("PlayButton");
  // The counters have to be read before another frame runs, because these pointers are not to be
  // used once the menu scene is gone.
  EXPECT_EQ(audience->shown, 1);
  EXPECT_EQ(admob->shown, 0);
  env.frames(1);  // the advert's clients go with the menu
  EXPECT_EQ(scene().name(), "LevelSelection") << "the next scene loads at the same time";
}

}  // namespace
}  // namespace wr::test
