#include "frontend/initialization.h"

#include <algorithm>
#include <cstdlib>

#include "frontend/json_helper.h"
#include "frontend/loading_label.h"
#include "platform/engine.h"
#include "platform/net/url_opener.h"
#include "platform/preference_store.h"
#include "platform/render/texture.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

#ifndef WR_REMOTE_CONFIG_URL
#define WR_REMOTE_CONFIG_URL ""
#endif

namespace wr {

namespace {

constexpr const char* kTag = "Initialization";

// The elements of the "AdGroup" array that the boot reads.
constexpr std::size_t kAudienceElement = 0;
constexpr std::size_t kAdMobElement = 1;
constexpr std::size_t kPromotionElement = 3;
// One more than the highest index read, so a single size check covers the three lookups in
// readEntries().
constexpr std::size_t kElementsNeeded = 4;

// Room the promotion leaves around its picture, in the canvas's reference pixels: a border at
// the sides, the close button's corner above and the promotional button below.
constexpr float kPictureMarginX = 40;
constexpr float kPictureMarginY = 150;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(const std::string& text) {
  // Plain char may be signed, which would turn bytes from 0x80 up into negative values and upset
  // the range tests below.
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra;
    // The range allowed for the byte right after the lead; later bytes use the full 0x80 to 0xBF.
    // E2 82 AC passes, while E0 80 80 fails because E0 raises the lower bound to A0.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;
      // ED A0 80 would encode U+D800, the first surrogate.
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;
      // F4 90 80 80 would encode U+110000, one past the top.
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // i is below n, so the subtraction cannot wrap. A text ending in E2 82 has 1 byte left where 2
    // are needed, and is refused before s[i + k] could run past the end.
    if (n - i - 1 < extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const unsigned char b = s[i + k];
      const unsigned char min = k == 1 ? lo : 0x80;
      const unsigned char max = k == 1 ? hi : 0xBF;
      if (b < min || b > max) return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::string Initialization::configurationAddress() {
  if (const char* env = std::getenv("WR_REMOTE_CONFIG_URL")) return env;
  return WR_REMOTE_CONFIG_URL;
}

void Initialization::created() { configAddress = configurationAddress(); }

void Initialization::begin() {
  startedAt_ = time().realTime;
  if (optionalRef(workingText, "workingText")) workingText->setText(WorkingLabelFor(0));
  startSequence(GetFileFromServer());
  show(promoImage, false);
  show(closeAdButton, false);
}

void Initialization::frameTick() {
  // Real time: the downloads' waits are real, and a paused game (time scale 0) still downloads.
  if (optionalRef(workingText, "workingText") && workingText->object().activeInHierarchy())
    workingText->setText(WorkingLabelFor(time().realTime - startedAt_));
}

TimedSequence Initialization::GetFileFromServer() {
  if (configAddress.empty()) {
    failDownload("no configuration address");
    co_return;
  }
  fileRequest_ = HttpRequest::get(configAddress, fileLimits);
  co_await WaitFor(fileRequest_->send(engine()));
  // The request is done only once the whole body is in: no further wait for the data.
  if (fileRequest_->result() != HttpResult::Success) {
    failDownload(fileRequest_->error());
    fileRequest_.reset();
    co_return;
  }
  contentFromServerFile = fileRequest_->text();
  fileRequest_.reset();

  Entries entries;
  if (!readEntries(entries)) co_return;
  autoPromoAddress = entries.promotion.URL;

  const char* const lacking = !entries.promotion.Has("Imagen") ? "Imagen"
                              : !entries.promotion.Has("URL") ? "URL"
                                                              : nullptr;
  if (lacking) {
    // A file may simply promote nothing; its identifiers below still get stored.
    failure = "promotion: element " + std::to_string(kPromotionElement) + " lacks \"" + lacking + "\"";
    engine().log().info(kTag, "No promotion: " + failure);
    AutoPromoClose();
  } else {
    imageRequest_ = HttpRequest::getTexture(entries.promotion.Imagen, imageLimits);
    co_await WaitFor(imageRequest_->send(engine()));
    if (imageRequest_->result() != HttpResult::Success || !imageRequest_->texture()) {
      // A picture that does not decode is as good as none.
      engine().log().info(kTag, "Error al recibir: " + imageRequest_->error());
      failure = "picture: " + imageRequest_->error();
      // The loading scene lands at the end of this frame: the identifiers below still get stored.
      AutoPromoClose();
    } else {
      engine().log().info(kTag, "Imagen obtenida");
      show(workingText, false);
      show(promoImage, true);
      show(closeAdButton, true);
      promoTexture_ = imageRequest_->texture();
      promoImage->setSprite(promoTexture_.get());
      fitPicture();
    }
  }

  PreferenceStore& prefs = engine().prefs();
  googleAdsID = entries.admob.google_id;
  googleInterstitial1 = entries.admob.google_inter_1;
  googleInterstitial2 = entries.admob.google_inter_2;
  engine().log().info(kTag, googleAdsID);
  prefs.setString("GoogleAdsID", googleAdsID);
  prefs.setString("GoogleInterstitial1", googleInterstitial1);
  prefs.setString("GoogleInterstitial2", googleInterstitial2);

  facebookAdsID = entries.audience.facebook_id;
  facebookInterstitial1 = entries.audience.facebook_inter_1;
  facebookInterstitial2 = entries.audience.facebook_inter_2;
  prefs.setString("FacebookAdsID", facebookAdsID);
  prefs.setString("FacebookInterstitial1", facebookInterstitial1);
  prefs.setString("FacebookInterstitial2", facebookInterstitial2);

  SaveAllIDs();
  imageRequest_.reset();
}

bool Initialization::readEntries(Entries& out) {
  if (!isUtf8(contentFromServerFile)) {
    failDownload("the file is not UTF-8");
    return false;
  }
  const JsonCut<std::vector<std::string>> elements = JsonHelper::GetJsonObjectArray(contentFromServerFile, "AdGroup");
  if (elements.truncated()) {
    failDownload("the \"AdGroup\" array is cut short");
    return false;
  }
  if (!elements.found()) {
    failDownload("no \"AdGroup\" array of objects");
    return false;
  }
  if (elements.value.size() < kElementsNeeded) {
    failDownload("\"AdGroup\" has " + std::to_string(elements.value.size()) + " elements, " +
                 std::to_string(kElementsNeeded) + " needed");
    return false;
  }
  const std::pair<std::size_t, RemoteInfo Entries::*> wanted[] = {
      {kPromotionElement, &Entries::promotion}, {kAdMobElement, &Entries::admob}, {kAudienceElement, &Entries::audience}};
  for (const auto& [index, entry] : wanted) {
    // Only the first "Ads" object of an element is read. An element's braces balance, so the
    // objects after it can neither be cut short nor change the first: cutting the first alone
    // gives what the walk over all of them would, without its cost on a hostile file.
    const JsonCut<std::string> ads = JsonHelper::GetJsonObject(elements.value[index], "Ads");
    const std::string which = "element " + std::to_string(index);
    if (!ads.found()) {
      failDownload(which + " has no \"Ads\" object");
      return false;
    }
    std::optional<RemoteInfo> info = RemoteInfo::FromJson(ads.value);
    if (!info) {
      failDownload(which + ": \"Ads\" is not an object of texts");
      return false;
    }
    out.*entry = std::move(*info);
  }
  // A key left out would store an empty identifier over a working one, and a network refuses
  // an empty one: the file is no better than none.
  struct Required {
    std::size_t element;
    RemoteInfo Entries::*entry;
    const char* keys[3];
  };
  const Required required[] = {
      {kAudienceElement, &Entries::audience, {"facebook_id", "facebook_inter_1", "facebook_inter_2"}},
      {kAdMobElement, &Entries::admob, {"google_id", "google_inter_1", "google_inter_2"}}};
  for (const Required& r : required) {
    for (const char* key : r.keys) {
      if (!(out.*r.entry).Has(key)) {
        failDownload("element " + std::to_string(r.element) + " lacks \"" + key + "\"");
        return false;
      }
    }
  }
  return true;
}

void Initialization::failDownload(std::string why) {
  failure = std::move(why);
  // Has to be set before SaveAllIDs(), which decides by it whether to leave the screen.
  urlError = true;
  SaveAllIDs();
}

void Initialization::SaveAllIDs() {
  PreferenceStore& prefs = engine().prefs();
  // On a first run the keys are missing, so the built-in values are taken here and written back
  // below; after that the store holds all six keys.
  googleAdsID = prefs.getString("GoogleAdsID", kDefaultGoogleAdsID);
  googleInterstitial1 = prefs.getString("GoogleInterstitial1", kDefaultGoogleInterstitial);
  googleInterstitial2 = prefs.getString("GoogleInterstitial2", kDefaultGoogleInterstitial);
  facebookAdsID = prefs.getString("FacebookAdsID", kDefaultFacebookID);
  facebookInterstitial1 = prefs.getString("FacebookInterstitial1", kDefaultFacebookID);
  facebookInterstitial2 = prefs.getString("FacebookInterstitial2", kDefaultFacebookID);

  prefs.setString("GoogleAdsID", googleAdsID);
  prefs.setString("GoogleInterstitial1", googleInterstitial1);
  prefs.setString("GoogleInterstitial2", googleInterstitial2);
  prefs.setString("FacebookAdsID", facebookAdsID);
  prefs.setString("FacebookInterstitial1", facebookInterstitial1);
  prefs.setString("FacebookInterstitial2", facebookInterstitial2);

  // After a failed picture neither branch applies: urlError is still false and AutoPromoClose()
  // has already hidden the picture and requested the next scene.
  if (urlError) {
    AutoPromoClose();
  } else if (promotionOnScreen()) {
    show(autoPromoButton, true);
  }
}

void Initialization::AutoPromoOpen() {
  // The address comes from a downloaded file: only an http(s) link (or on Android a store
  // link) is handed on, as one argument, never to a shell.
  if (!urlOpener().open(autoPromoAddress))
    engine().log().warning(kTag, UrlOpener::kAppStoreLinks
                                     ? "promotional link not opened: not an http(s) or market: address"
                                     : "promotional link not opened: not an http(s) address");
  AutoPromoClose();
}

void Initialization::AutoPromoClose() {
  show(promoImage, false);
  show(closeAdButton, false);
  show(autoPromoButton, false);
  LoadLoadingScene();
}

void Initialization::LoadLoadingScene() {
  engine().log().info(kTag, "Carga Loading Scene...");
  // Build order decides the target: from build index 0 this loads scene 1.
  engine().loadScene(scene().buildIndex() + 1);
}

void Initialization::show(Component* element, bool on) {
  if (element) element->object().setActive(on);
}

bool Initialization::promotionOnScreen() const { return promoImage->object().activeInHierarchy(); }

// The sizes kept here also serve the call of fitPicture() from the download, which uses the
// starting 1280 by 720 if no pass has run yet.
void Initialization::overlayPass(Overlay& overlay) {
  // Laid out again every frame: the window may change its shape.
  screenWidth_ = overlay.screenWidth();
  screenHeight_ = overlay.screenHeight();
  fitPicture();
}

void Initialization::fitPicture() {
  // The picture is shown whole, as large as fits between the buttons, centred.
  if (!promoTexture_ || !promotionOnScreen()) return;
  auto* rect = promoImage->object().getComponent<UiRect>();
  SceneObject* parent = promoImage->object().parent();
  if (!rect || !parent) return;
  const float scale = uiScale(promoImage->object(), screenWidth_, screenHeight_);
  if (!(scale > 0)) return;
  const ScreenRect area = uiScreenRect(*parent, screenWidth_, screenHeight_);
  const float roomX = std::max(1.0f, area.width / scale - 2 * kPictureMarginX);
  const float roomY = std::max(1.0f, area.height / scale - 2 * kPictureMarginY);
  const float fit = std::min(roomX / static_cast<float>(promoTexture_->width()),
                             roomY / static_cast<float>(promoTexture_->height()));
  rect->anchorMin = Vec2{0.5f, 0.5f};
  rect->anchorMax = Vec2{0.5f, 0.5f};
  rect->pivot = Vec2{0.5f, 0.5f};
  rect->anchoredPosition = Vec2{0, 0};
  rect->sizeDelta = Vec2{promoTexture_->width() * fit, promoTexture_->height() * fit};
}

void Initialization::describe(ComponentFields<Initialization>& f) {
  using I = Initialization;
  f.required("promoImage", &I::promoImage)
      .field("closeAdButton", &I::closeAdButton)
      .field("autoPromoButton", &I::autoPromoButton)
      .field("workingText", &I::workingText)
      .action("AutoPromoOpen", &I::AutoPromoOpen)
      .action("AutoPromoClose", &I::AutoPromoClose)
      .inspect("contentFromServerFile", &I::contentFromServerFile)
      .inspect("autoPromoAddress", &I::autoPromoAddress)
      .inspect("googleAdsID", &I::googleAdsID)
      .inspect("googleInterstitial1", &I::googleInterstitial1)
      .inspect("googleInterstitial2", &I::googleInterstitial2)
      .inspect("facebookAdsID", &I::facebookAdsID)
      .inspect("facebookInterstitial1", &I::facebookInterstitial1)
      .inspect("facebookInterstitial2", &I::facebookInterstitial2)
      .inspect("urlError", &I::urlError)
      .inspect("failure", &I::failure);
}

}  // namespace wr
