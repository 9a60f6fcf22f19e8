#include "frontend/loading_ads.h"

#include <algorithm>

#include "frontend/loading_label.h"
#include "frontend/loading_screen_adverts.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace wr {

void LoadingAds::begin() {
  adverts = scene().findComponents<LoadingScreenAdverts>();
  GetAllIDs();
}

void LoadingAds::GetAllIDs() {
  PreferenceStore& prefs = engine().prefs();
  googleAdsID = prefs.getString("GoogleAdsID", "");
  googleInterstitial1 = prefs.getString("GoogleInterstitial1", "");
  googleInterstitial2 = prefs.getString("GoogleInterstitial2", "");
  facebookAdsID = prefs.getString("FacebookAdsID", "");
  facebookInterstitial1 = prefs.getString("FacebookInterstitial1", "");
  facebookInterstitial2 = prefs.getString("FacebookInterstitial2", "");
  for (LoadingScreenAdverts* advert : adverts) advert->identifiersRead();
  startSequence(LoadingScreen());
}

TimedSequence LoadingAds::LoadingScreen() {
  // The first step counts the frame it starts in; every later one a physics step of game time.
  timer += time().deltaTime;
  while (true) {
    if (optionalRef(loadingText, "loadingText")) loadingText->setText(LoadingLabelFor(timer));
    ShowLoadingProgress(progressFill, progressMarker, timer);
    if (timer >= 4) break;
    co_await NextPhysicsStep();
    timer += time().fixedDeltaTime();
  }
  timer = 0;
  for (LoadingScreenAdverts* advert : adverts) advert->labelDone();
  startSequence(WaitForAnAdvert());
  co_await NextPhysicsStep();
}

TimedSequence LoadingAds::WaitForAnAdvert() {
  auto onScreen = [&] {
    return std::any_of(adverts.begin(), adverts.end(), [](const LoadingScreenAdverts* a) { return a->advertOnScreen(); });
  };
  do co_await WaitRealSeconds(adWaitSeconds);
  while (onScreen());
  log("No advert on screen; on to the main menu");
  LoadMainMenu();
}

void LoadingAds::LoadMainMenu() {
  log("Carga de Menú principal en proceso...");
  // Several reactions may ask; the engine merges the requests, so the menu is entered once.
  engine().loadSceneAsync(scene().buildIndex() + 1);
}

void LoadingAds::describe(ComponentFields<LoadingAds>& f) {
  using L = LoadingAds;
  f.field("loadingText", &L::loadingText)
      .field("progressFill", &L::progressFill)
      .field("progressMarker", &L::progressMarker)
      .field("adWaitSeconds", &L::adWaitSeconds)
      .inspect("timer", &L::timer)
      .inspect("googleInterstitial1", &L::googleInterstitial1)
      .inspect("facebookInterstitial1", &L::facebookInterstitial1);
}

}  // namespace wr
