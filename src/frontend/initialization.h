#pragma once
// The boot screen: downloads the remote configuration file, stores the advertising identifiers
// of both networks from it, shows its promotional picture until the player closes or follows
// it, and loads the next scene in build order (the loading screen).
//
// Whatever goes wrong (no address, no network, an error status, a file without the expected
// shape or lacking one of the six identifiers, a picture that does not arrive or decode) ends in
// the loading scene with the stored identifiers (or the built-in ones on a first run) in force.
// Only the promotion waits for the player; every download has its own time-outs (5 s for the
// file, 5 s for the picture), so no other state can hold the screen, and while they run an
// animated label says that the game is working.
//
// The file: a JSON text with an "AdGroup" array of at least four objects, each carrying an
// inner "Ads" object; element 0 gives the Audience Network identifiers, element 1 the AdMob
// ones, element 3 the picture and the link; element 2 and any further ones are not read. An
// element 3 without a picture or a link only means there is nothing to promote: the file's
// identifiers are used all the same.
#include <memory>
#include <string>
#include <vector>

#include "frontend/remote_info.h"
#include "platform/component.h"
#include "platform/component_registry.h"
#include "platform/net/http_request.h"

namespace wr {

class Image;
class Button;
class Texture;
class TextLabel;

class Initialization : public Component {
 public:
  // Set by the scene.
  Image* promoImage = nullptr;        // shows the promotional picture
  Button* closeAdButton = nullptr;    // dismisses the promotion
  Button* autoPromoButton = nullptr;  // follows the promotion's link; hidden when the scene opens
  TextLabel* workingText = nullptr;   // animated while the file and the picture are on their way

  // Written by the download.
  std::string contentFromServerFile;  // the configuration file as text
  std::string autoPromoAddress;       // the link of element 3
  std::string googleAdsID;
  std::string googleInterstitial1;
  std::string googleInterstitial2;
  std::string facebookAdsID;
  std::string facebookInterstitial1;
  std::string facebookInterstitial2;
  bool urlError = false;  // the configuration file could not be used

  // Where the file comes from, taken when the component is created (configurationAddress());
  // empty means there is none, which the boot treats as a failed download.
  std::string configAddress;
  HttpLimits fileLimits = HttpLimits::text();
  HttpLimits imageLimits = HttpLimits::image();
  // Why the file or the picture was not used, for tests and traces ("" when all went well).
  std::string failure;

  // The built-in identifiers, used until a file supplies others.
  static constexpr const char* kDefaultGoogleAdsID = "ca-app-pub-3940256099942544~3347511713";
  static constexpr const char* kDefaultGoogleInterstitial = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* kDefaultFacebookID = "00000";

  // The configuration address: the environment variable WR_REMOTE_CONFIG_URL when set (also
  // when set to nothing), otherwise the build's WR_REMOTE_CONFIG_URL setting.
  static std::string configurationAddress();

  void created() override;
  void begin() override;
  void frameTick() override;
  void overlayPass(Overlay& overlay) override;

  TimedSequence GetFileFromServer();
  // Reads the six identifiers from the store (built-in ones when missing) and writes them
  // back; then closes the promotion after a failed download, or offers the link when the
  // picture is on screen.
  void SaveAllIDs();
  void AutoPromoOpen();
  void AutoPromoClose();
  void LoadLoadingScene();

  static void describe(ComponentFields<Initialization>& f);

 private:
  // The three entries the boot reads, checked before anything of them is used.
  struct Entries {
    RemoteInfo audience;   // element 0
    RemoteInfo admob;      // element 1
    RemoteInfo promotion;  // element 3
  };
  // The entries of the downloaded text, or the reason there are none.
  bool readEntries(Entries& out);
  void failDownload(std::string why);
  void show(Component* element, bool on);
  bool promotionOnScreen() const;
  void fitPicture();

  std::shared_ptr<HttpRequest> fileRequest_;
  std::shared_ptr<HttpRequest> imageRequest_;
  std::shared_ptr<Texture> promoTexture_;  // kept for the scene: promoImage points at it
  int screenWidth_ = 1280;                 // pixels, as of the last overlay pass
  int screenHeight_ = 720;
  double startedAt_ = 0;  // real seconds when the downloads began
};

}  // namespace wr
