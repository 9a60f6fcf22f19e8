// The boot screen against a real server on loopback: what it stores, what it shows, and that
// every way the file or the picture can fail still ends in the loading scene.
#include "frontend/initialization.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "frontend/loading_label.h"
#include "game/game_components.h"
#include "platform/net/loopback_http_server.h"
#include "platform/net/recording_url_opener.h"
#include "platform/net/self_signed_tls_server.h"
#include "platform/overlay.h"
#include "platform/render/texture.h"
#include "platform/scene_object.h"
#include "platform/std_regex.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"
#include "support/engine_fixture.h"

namespace wr {
namespace {

using test::HttpReply;
using test::LoopbackHttpServer;
using Ids = std::map<std::string, std::string>;

// Preference keys the boot writes its six identifiers under. stored() walks this list, so
// comparing its result with an expected Ids map covers all six at once; a key left out here would
// make those comparisons fail.
const char* const kKeys[] = {"GoogleAdsID",   "GoogleInterstitial1",   "GoogleInterstitial2",
                             "FacebookAdsID", "FacebookInterstitial1", "FacebookInterstitial2"};

// What a previous boot left in the store.
const Ids kStored = {{"GoogleAdsID", "old-g"},     {"GoogleInterstitial1", "old-g1"},
                     {"GoogleInterstitial2", "old-g2"}, {"FacebookAdsID", "old-f"},
                     {"FacebookInterstitial1", "old-f1"}, {"FacebookInterstitial2", "old-f2"}};
// Must match, text for text, what audienceElement() and admobElement() put in the file. Those two
// functions hold the values under the file's own names, such as "google_inter_1", and this map
// holds them under the preference keys.
const Ids kFromFile = {{"GoogleAdsID", "ca-app-pub-1111111111111111~2222222222"},
                       {"GoogleInterstitial1", "ca-app-pub-1111111111111111/3333333333"},
                       {"GoogleInterstitial2", "ca-app-pub-1111111111111111/4444444444"},
                       {"FacebookAdsID", "fb-app"},
                       {"FacebookInterstitial1", "fb-place-1"},
                       {"FacebookInterstitial2", "fb-place-2"}};
// Both interstitial keys share one default constant. The first three values come from
// Initialization, so changing a constant there needs no change here, while "00000" is repeated by
// hand and has to be kept in step.
const Ids kBuiltIn = {{"GoogleAdsID", Initialization::kDefaultGoogleAdsID},
                      {"GoogleInterstitial1", Initialization::kDefaultGoogleInterstitial},
                      {"GoogleInterstitial2", Initialization::kDefaultGoogleInterstitial},
                      {"FacebookAdsID", "00000"},
                      {"FacebookInterstitial1", "00000"},
                      {"FacebookInterstitial2", "00000"}};

// Carries a query with two parameters, so a link cut at the question mark or re-encoded on its way
// to the opener no longer compares equal.
const std::string kLink = "https://example.com/worksite-rush?from=boot&x=1";
// Twice as wide as high: a stretched picture, or width and height swapped, shows up in the size
// and shape checks, which a square one would hide.
constexpr int kPictureWidth = 64, kPictureHeight = 32;

// Encodes a uniform picture in memory, four bytes a pixel with every byte 200. The server tests
// need something that really decodes, not a particular image.
std::string png(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 200);
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // A plain C callback cannot capture, so the output string travels through the context
        // pointer. Appending rather than assigning keeps the result whole if the writer hands over
        // its data in several pieces.
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
      },
      &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

// Belongs at index 0 of "AdGroup". The boot picks elements by position, so the order in which
// tests pass these strings to file() matters.
std::string audienceElement() {
  return R"({"Ads": {"facebook_id": "fb-app", "facebook_inter_1": "fb-place-1", "facebook_inter_2": "fb-place-2"}})";
}
// Belongs at index 1; its three values end up under the first three entries of kKeys.
std::string admobElement() {
  return R"({"Ads": {"google_id": "ca-app-pub-1111111111111111~2222222222",
    "google_inter_1": "ca-app-pub-1111111111111111/3333333333",
    "google_inter_2": "ca-app-pub-1111111111111111/4444444444"}})";
}
// Belongs at index 3. Nothing is escaped: a quote or backslash in either argument would break the
// JSON around it.
std::string promotionElement(const std::string& picture, const std::string& link = kLink) {
  return "{\"Ads\": {\"Imagen\": \"" + picture + "\", \"URL\": \"" + link + "\"}}";
}
// Wraps the elements in a complete configuration. The comma goes before each element but the
// first, so two elements give "A,\n    B" with no trailing comma, and an empty list gives an empty
// array. The extra "Version" key and the space before a colon also check that the reader is not
// tied to one layout.
std::string file(const std::vector<std::string>& elements) {
  std::string out = "{\n  \"Version\": 3,\n  \"AdGroup\" :\n  [\n";
  for (std::size_t i = 0; i < elements.size(); ++i) out += (i ? ",\n    " : "    ") + elements[i];
  return out + "\n  ]\n}\n";
}
// The smallest file that leads to a promotion: identifiers at 0 and 1, an unused filler at 2 that
// keeps the positions right, the promotion at 3. The port must be that of the server that will
// also hand out the picture.
std::string goodFile(int port, const std::string& link = kLink) {
  const std::string picture = "http://127.0.0.1:" + std::to_string(port) + "/promo.png";
  return file({audienceElement(), admobElement(), R"({"Ads": {}})", promotionElement(picture, link)});
}

class BootTest : public ::testing::Test {
 protected:
  // Generous: a slow machine only makes these tests slower. The downloads' own time-outs are
  // a second, so any wait this long means the boot was stuck.
  static constexpr double kPatienceSeconds = 20;

  // The sink and the listener go in before any test calls boot(), so even a boot that ends in its
  // first frame is recorded.
  BootTest() {
    registerGameComponents();
    engine().setBuildOrder({{"Boot", "scenes/boot.json"}, {"Loading", "scenes/loading.json"}});
    engine().log().addSink([this](const LogLine& line) {
      logLines.push_back(line.text);
      // The last moment the boot screen can be looked at: its component is still alive.
      if (line.text == "Carga Loading Scene..." && scene().name() == "Boot") {
        // Copied out rather than kept as a pointer: tests read these two values after the scene
        // has changed.
        const Initialization* init = scene().findComponent<Initialization>();
        leftWithUrlError = init && init->urlError;
        leftFor = init ? init->failure : "<no boot component>";
      }
    });
    // Taken at the moment the loading scene arrives, so the comparison shows what the boot itself
    // left behind, whatever later frames may store.
    engine().addSceneLoadedListener([this](Scene& s) {
      if (s.name() == "Loading") storedAtLoading = stored();
    });
  }

  Engine& engine() { return env_.engine(); }
  SimulatedClock& clock() { return env_.clock(); }
  PreferenceStore& prefs() { return env_.prefs(); }
  Scene& scene() { return *engine().activeScene(); }

  void store(const Ids& ids) {
    for (const auto& [key, value] : ids) prefs().setString(key, value);
  }
  // A key that was never written reads as "<missing>", which keeps it apart from one stored as an
  // empty string. The test on elements zero, one and three depends on that difference.
  Ids stored() {
    Ids out;
    for (const char* key : kKeys) out[key] = prefs().getString(key, "<missing>");
    return out;
  }

  // Loads the boot scene for an address, with short time-outs; it begins at the first frame.
  Initialization& boot(const std::string& address) {
    // An expectation and not an assertion, since a fatal assertion can only be used in a function
    // returning void. The reference returned is for use while the boot scene is still the active
    // one.
    EXPECT_TRUE(engine().loadSceneNow("Boot"));
    Initialization* init = scene().findComponent<Initialization>();
    EXPECT_NE(init, nullptr);
    init->configAddress = address;
    // File and picture have separate limits, and both need shortening: a test that stalls on
    // either one would otherwise wait for the normal time-out.
    for (HttpLimits* limits : {&init->fileLimits, &init->imageLimits}) {
      limits->connectTimeoutSeconds = 1;
      limits->totalTimeoutSeconds = 1;
    }
    return *init;
  }

  // A path that does not exist counts as not shown, so callers may ask without checking first.
  // Visibility includes the parents: an active button under an inactive canvas is not on screen.
  bool shown(const std::string& path) {
    SceneObject* o = scene().findByPath(path);
    return o && o->activeInHierarchy();
  }
  // One frame; notes whether any part of the promotion was on screen in the boot scene.
  void frame() {
    // One step of a sixtieth of a second of engine time, whatever the wall clock did.
    engine().frame(1.0 / 60.0);
    // Asked after the frame, and only while the boot scene is active, since the paths belong to
    // it. The flag sticks once set, so a promotion that flashed up for one frame is still caught
    // at the end.
    if (scene().name() == "Boot")
      promotionSeen = promotionSeen || shown("Canvas/PromoImage") || shown("Canvas/CloseAdButton") ||
                      shown("Canvas/AutoPromoButton");
  }
  // Frames until `done` holds, the downloads landing on the wall clock between them.
  template <class Pred> bool runUntil(Pred done) {
    // The condition is checked before the clock, so one that already holds returns true without
    // running a frame. The steady clock is unaffected by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kPatienceSeconds)
        return false;
      frame();
      // Leaves the server and the downloads time to work instead of spinning. Engine time
      // therefore runs well ahead of real time here: a frame counts for about 17 ms and the pause
      // is 1 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool reachesLoading() {
    return runUntil([&] { return scene().name() == "Loading"; });
  }
  bool reachesPromotion() {
    // Leaving the boot scene ends the wait too, so a failed boot is reported at once instead of
    // after twenty seconds. The check after the wait then tells the two endings apart: true means
    // the promotion is up.
    return runUntil([&] { return scene().name() != "Boot" || shown("Canvas/AutoPromoButton"); }) &&
           scene().name() == "Boot";
  }
  void tap(const std::string& path) {
    SceneObject* o = scene().findByPath(path);
    // A failed assertion returns from this helper only; the calling test runs on, and its own
    // checks fail after it.
    ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not on screen";
    Button* b = o->getComponent<Button>();
    ASSERT_NE(b, nullptr);
    // Press and release together make one tap. What the button does directly, such as opening a
    // link, has happened when this returns; the change of scene is looked for after a further
    // frame().
    b->pressFromPlayer();
    b->releaseFromPlayer();
  }
  // Counts whole lines equal to the text, where logged() accepts any line that starts with it. Use
  // this one to show that something happened exactly once.
  int count(const std::string& text) const { return static_cast<int>(std::count(logLines.begin(), logLines.end(), text)); }
  bool logged(const std::string& prefix) const {
    return std::any_of(logLines.begin(), logLines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }

  // Declared before the object that installs it: members are built in this order and destroyed in
  // reverse, so the recorder exists for as long as it is installed.
  RecordingUrlOpener opener;
  ScopedUrlOpener openerInstalled{opener};
  std::vector<std::string> logLines;
  Ids storedAtLoading;
  bool leftWithUrlError = false;
  // Still reading "<never left>" in a failure message means the boot never logged its departure,
  // as opposed to leaving with an empty reason.
  std::string leftFor = "<never left>";
  bool promotionSeen = false;

 private:
  // Declared last so that it is destroyed first: the sink and the listener hold a pointer to this
  // fixture and write into the members above, which must outlive the engine.
  test::EngineFixture env_;
};

// A server for one test: the configuration at "/config.json", the picture at "/promo.png".
struct ConfigServer {
  // The configuration is a function of the port and is built when asked for, so a file can name a
  // picture on the very server that serves it.
  explicit ConfigServer(std::function<std::string(int port)> config)
      : server([config](const std::string& path, int port) {
          HttpReply r;
          if (path == "/config.json") {
            r.body = config(port);
          } else if (path == "/promo.png") {
            r.body = png(kPictureWidth, kPictureHeight);
          } else if (path == "/not-a-picture.png") {
            // Arrives like any download but cannot be decoded, which separates a bad picture from
            // a failed transfer.
            r.body = "<html>moved</html>";
          } else {
            // Paths not listed above, such as "/gone.png", end here; the test of the missing
            // picture relies on it.
            r.status = 404;
          }
          return r;
        }) {}
  LoopbackHttpServer server;
};

TEST(BootDefaults, TheBuiltInIdentifiersHaveThePublishedForms) {
  // The captured sixteen digits are compared below. An application identifier has "~" before its
  // last ten digits and a unit identifier has "/", so swapping the two constants fails the match.
  const std::regex app("ca-app-pub-(\\d{16})~\\d{10}"), unit("ca-app-pub-(\\d{16})/\\d{10}");
  std::cmatch a, u;
  ASSERT_TRUE(std::regex_match(Initialization::kDefaultGoogleAdsID, a, app));
  ASSERT_TRUE(std::regex_match(Initialization::kDefaultGoogleInterstitial, u, unit));
  EXPECT_EQ(a[1], u[1]) << "one publisher for both";
}

TEST(BootAddress, TheEnvironmentOverridesTheBuildsAddress) {
  const char* before = std::getenv("WR_REMOTE_CONFIG_URL");
  // Copied before the variable is changed, since setenv may invalidate the pointer getenv
  // returned.
  const std::string saved = before ? before : "";
  ::setenv("WR_REMOTE_CONFIG_URL", "http://127.0.0.1:9/own.json", 1);
  EXPECT_EQ(Initialization::configurationAddress(), "http://127.0.0.1:9/own.json");
  ::setenv("WR_REMOTE_CONFIG_URL", "", 1);  // set to nothing: no file at all
  EXPECT_EQ(Initialization::configurationAddress(), "");
  // Unset and set to nothing mean different things to the boot, so a variable that was absent is
  // removed again rather than left empty. The checks above do not return early, so this is reached
  // even when they fail.
  if (before) {
    ::setenv("WR_REMOTE_CONFIG_URL", saved.c_str(), 1);
  } else {
    ::unsetenv("WR_REMOTE_CONFIG_URL");
  }
}

// No file to be had: a first run stores the built-in identifiers and goes straight on.
class BootWithoutAFile : public BootTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BootWithoutAFile, AFirstRunStoresTheBuiltInIdentifiersAndShowsNothing) {
  // Two ways to have no file: an empty address, where there is nothing to ask for, and a port that
  // refuses the connection. Both must end with the same stored values and the same urlError flag.
  const std::string address = std::string(GetParam()) == "server down"
                                  ? "http://127.0.0.1:" + std::to_string(test::refusedLoopbackPort()) + "/config.json"
                                  : "";
  boot(address);
  ASSERT_TRUE(reachesLoading());
  EXPECT_EQ(storedAtLoading, kBuiltIn);
  EXPECT_TRUE(leftWithUrlError);
  EXPECT_FALSE(promotionSeen);
  EXPECT_EQ(count("Carga Loading Scene..."), 1);
  EXPECT_FALSE(logged("Imagen obtenida"));
  EXPECT_TRUE(opener.opened.empty());
}

// Generated test names may not contain spaces, so the parameters cannot name the cases themselves.
INSTANTIATE_TEST_SUITE_P(Boot, BootWithoutAFile, ::testing::Values("no address", "server down"),
                         [](const auto& info) { return info.index == 0 ? "NoAddress" : "ServerDown"; });

TEST_F(BootTest, WithoutAnAddressTheLoadingSceneFollowsInTheFirstFrame) {
  // Headless runs and tests rely on this: no wall-clock wait decides when the boot ends.
  boot("");
  // One frame and not runUntil(): waiting for the loading scene would also pass if the boot took
  // many frames.
  frame();
  EXPECT_EQ(scene().name(), "Loading");
}

TEST_F(BootTest, AFileReplacesTheStoredIdentifiersAndThePromotionWaitsForThePlayer) {
  store(kStored);
  ConfigServer config([](int port) { return goodFile(port); });
  Initialization& init = boot(config.server.url("/config.json"));
  ASSERT_TRUE(reachesPromotion()) << leftFor;
  EXPECT_EQ(stored(), kFromFile);
  EXPECT_FALSE(init.urlError);
  EXPECT_EQ(init.autoPromoAddress, kLink);
  EXPECT_TRUE(shown("Canvas/PromoImage"));
  EXPECT_TRUE(shown("Canvas/CloseAdButton"));
  ASSERT_NE(init.promoImage->sprite, nullptr);
  EXPECT_EQ(init.promoImage->sprite->width(), kPictureWidth);
  EXPECT_EQ(init.promoImage->sprite->height(), kPictureHeight);
  EXPECT_EQ(count("Imagen obtenida"), 1);
  EXPECT_EQ(count(kFromFile.at("GoogleAdsID")), 1);

  EXPECT_FALSE(shown("Canvas/WorkingText")) << "the promotion replaces the working label";
  for (int i = 0; i < 600; ++i) frame();  // ten seconds: no time-out while the player decides
  ASSERT_EQ(scene().name(), "Boot");
  tap("Canvas/CloseAdButton");
  frame();
  EXPECT_EQ(scene().name(), "Loading");
  EXPECT_EQ(storedAtLoading, kFromFile);
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_EQ(count("Carga Loading Scene..."), 1);
}

TEST_F(BootTest, ThePictureIsShownWholeAndCentredAtAnyWindowShape) {
  ConfigServer config([](int port) { return goodFile(port); });
  Initialization& init = boot(config.server.url("/config.json"));
  ASSERT_TRUE(reachesPromotion()) << leftFor;
  // The picture is 2:1. At 1280x720 and 720x1280 the width is the tighter bound, so it must be
  // less than 640 and 360 high; at 2400x1080 the height is, so it must be less than 2160 wide. The
  // strict comparisons below demand a margin on all four sides.
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{2400, 1080}}) {
    Overlay overlay;
    overlay.setScreenSize(w, h);
    // Run again for each shape, with the same size that the rectangle is then computed for.
    init.overlayPass(overlay);
    const ScreenRect r = uiScreenRect(init.promoImage->object(), w, h);
    EXPECT_NEAR(r.width / r.height, double(kPictureWidth) / kPictureHeight, 0.01) << w << "x" << h;
    EXPECT_NEAR(r.x + r.width / 2, w / 2.0, 1) << w << "x" << h;
    EXPECT_NEAR(r.y + r.height / 2, h / 2.0, 1) << w << "x" << h;
    EXPECT_GT(r.x, 0);
    EXPECT_LT(r.x + r.width, w);
    EXPECT_GT(r.y, 0);
    EXPECT_LT(r.y + r.height, h);
  }
}

TEST_F(BootTest, FollowingThePromotionHandsExactlyItsLinkToTheSystem) {
  ConfigServer config([](int port) { return goodFile(port); });
  boot(config.server.url("/config.json"));
  ASSERT_TRUE(reachesPromotion()) << leftFor;
  tap("Canvas/AutoPromoButton");
  frame();
  EXPECT_EQ(scene().name(), "Loading");
  // Comparing the whole list checks three things: the link was opened, it was unchanged, and it
  // was opened once.
  EXPECT_EQ(opener.opened, std::vector<std::string>{kLink});
  EXPECT_EQ(storedAtLoading, kFromFile);
}

TEST_F(BootTest, ALinkThatIsNoWebAddressIsNotOpened) {
  // The first two have a scheme that is not for the web. The third starts like a proper link but
  // contains spaces, so looking at the scheme alone would let it through.
  for (const std::string link : {"file:///etc/passwd", "javascript:alert(1)", "https://example.com/a b; rm -rf ~"}) {
    SCOPED_TRACE(link);
    ConfigServer config([link](int port) { return goodFile(port, link); });
    boot(config.server.url("/config.json"));
    ASSERT_TRUE(reachesPromotion()) << leftFor;
    tap("Canvas/AutoPromoButton");
    frame();
    EXPECT_EQ(scene().name(), "Loading");
    EXPECT_TRUE(logged("promotional link not opened"));
  }
  // Checked after the loop, over all three links together: the recorder is part of the fixture and
  // keeps what any pass opened.
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(BootTest, OnlyTheAdsObjectsOfElementsZeroOneAndThreeAreRead) {
  ConfigServer config([](int port) {
    const std::string picture = "http://127.0.0.1:" + std::to_string(port) + "/promo.png";
    return file({
        // Keys beside "Ads" are not read, nor a second "Ads" object; an empty text is a value.
        R"({"facebook_id": "outside", "facebook_inter_1": "outside",
            "Ads": {"facebook_id": "fb-inside", "facebook_inter_1": "", "facebook_inter_2": "fb2"},
            "Ads": {"facebook_inter_1": "second Ads object"}})",
        R"({"google_id": "outside", "Ads": {"google_id": "g-inside", "google_inter_1": "g1", "google_inter_2": "g2",
            "facebook_id": "not element 0", "extra": [1, {"x": null}]}})",
        R"({"anything": [1, 2, {"google_id": "element two"}], "google_id": "element two"})",
        promotionElement(picture),
        R"({"Ads": {"google_id": "element four"}})",
        R"({"Ads": {"facebook_id": "element five"}})",
    });
  });
  boot(config.server.url("/config.json"));
  ASSERT_TRUE(reachesPromotion()) << leftFor;
  const Ids expected = {{"GoogleAdsID", "g-inside"},     {"GoogleInterstitial1", "g1"},
                        {"GoogleInterstitial2", "g2"},   {"FacebookAdsID", "fb-inside"},
                        {"FacebookInterstitial1", ""},   {"FacebookInterstitial2", "fb2"}};
  EXPECT_EQ(stored(), expected);
}

TEST_F(BootTest, TheExampleFileInTheRepositoryWorksAsItSays) {
  std::ifstream in(std::string(WR_TEST_DATA_DIR) + "/../../docs/remote-config.example.json");
  ASSERT_TRUE(in);
  const std::string example((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ConfigServer config([example](int port) {
    std::string text = example;
    const std::string local = "http://127.0.0.1:8000/promo.png";
    // The example names a picture on a fixed local port, while this server's port is known only at
    // run time. Editing that address in the example means editing it here as well, or the picture
    // will not be found.
    const auto at = text.find(local);
    if (at != std::string::npos) text.replace(at, local.size(), "http://127.0.0.1:" + std::to_string(port) + "/promo.png");
    return text;
  });
  boot(config.server.url("/config.json"));
  ASSERT_TRUE(reachesPromotion()) << leftFor;
  const Ids expected = {{"GoogleAdsID", "ca-app-pub-3940256099942544~3347511713"},
                        {"GoogleInterstitial1", "ca-app-pub-3940256099942544/1033173712"},
                        {"GoogleInterstitial2", "ca-app-pub-3940256099942544/1033173712"},
                        {"FacebookAdsID", "1234567890123456"},
                        {"FacebookInterstitial1", "1234567890123456_1111111111111111"},
                        {"FacebookInterstitial2", "1234567890123456_2222222222222222"}};
  EXPECT_EQ(stored(), expected);
  tap("Canvas/AutoPromoButton");
  // Read straight after the tap, without a frame: the link is handed over while the button is
  // being handled.
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/worksite-rush"});
}

// The picture fails: no promotion, but the file's identifiers are stored all the same.
class BootWithoutThePicture : public BootTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BootWithoutThePicture, StoresTheFilesIdentifiersAndGoesOn) {
  store(kStored);
  const std::string picture = GetParam();
  // Turns the parameter into the picture's address: a refused port, a path answered with 404, a
  // page instead of a picture, or, for "no address", an empty text.
  ConfigServer config([picture](int port) {
    const std::string address = picture == "unreachable"
                                    ? "http://127.0.0.1:" + std::to_string(test::refusedLoopbackPort()) + "/promo.png"
                                : picture == "missing" ? "http://127.0.0.1:" + std::to_string(port) + "/gone.png"
                                : picture == "not a picture"
                                    ? "http://127.0.0.1:" + std::to_string(port) + "/not-a-picture.png"
                                    : "";
    return file({audienceElement(), admobElement(), "{\"Ads\": {}}", promotionElement(address)});
  });
  boot(config.server.url("/config.json"));
  ASSERT_TRUE(reachesLoading());
  EXPECT_EQ(storedAtLoading, kFromFile);
  EXPECT_FALSE(promotionSeen);
  // The flag speaks of the file alone. A picture that fails is logged but leaves it false, because
  // the identifiers did arrive.
  EXPECT_FALSE(leftWithUrlError);
  EXPECT_TRUE(logged("Error al recibir: ")) << leftFor;
  EXPECT_FALSE(logged("Imagen obtenida"));
}

INSTANTIATE_TEST_SUITE_P(Boot, BootWithoutThePicture, ::testing::Values("unreachable", "missing", "not a picture", "no address"),
                         [](const auto& info) { return "picture" + std::to_string(info.index); });

// Servers that do not deliver: each ends in the loading scene within the download's time-out,
// the stored identifiers kept.
struct BadServer {
  const char* what;
  HttpReply reply;
  const char* failure;  // part of the reason the boot gives, "" when any will do
  // A body of this many spaces, made by the test that uses it: made with the cases, every test
  // process (each runs one test) would build it at start-up.
  std::size_t spaces = 0;
};

class BootAgainstABadServer : public BootTest, public ::testing::WithParamInterface<BadServer> {};

TEST_P(BootAgainstABadServer, KeepsTheStoredIdentifiersAndGoesOn) {
  store(kStored);
  const BadServer& bad = GetParam();
  HttpReply reply = bad.reply;
  if (bad.spaces) reply.body.assign(bad.spaces, ' ');
  LoopbackHttpServer server([&reply, &bad](const std::string& path, int) {
    if (path == "/promo.png") return HttpReply{200, png(8, 8), {}};
    // A big body is handed over rather than copied (the boot asks for the file once): a 50 MB
    // copy under ThreadSanitizer on a busy machine outlasts the download's wait for a first byte.
    if (bad.spaces) return std::move(reply);
    return reply;
  });
  boot(server.url("/config.json"));
  ASSERT_TRUE(reachesLoading()) << bad.what;
  EXPECT_EQ(storedAtLoading, kStored) << bad.what;
  EXPECT_TRUE(leftWithUrlError) << bad.what;
  EXPECT_NE(leftFor.find(bad.failure), std::string::npos) << bad.what << ": " << leftFor;
  EXPECT_FALSE(promotionSeen) << bad.what;
  EXPECT_EQ(server.requestsFor("/promo.png"), 0) << bad.what;
}

HttpReply withStatus(int status) { return HttpReply{status, "{\"AdGroup\": []}", {}}; }
HttpReply redirectLoop() { return HttpReply{302, "", {{"Location", "/config.json"}}}; }
HttpReply bigReply(bool chunked) {
  HttpReply r;
  r.chunked = chunked;
  return r;
}
HttpReply stallAfterHeaders() {
  HttpReply r;
  r.body = file({audienceElement(), admobElement(), "{}", promotionElement("")});
  r.stallAfterHeaders = true;
  return r;
}
HttpReply silent() {
  HttpReply r;
  r.silent = true;
  return r;
}

INSTANTIATE_TEST_SUITE_P(Boot, BootAgainstABadServer,
                         ::testing::Values(BadServer{"404", withStatus(404), "404"},
                                           BadServer{"500", withStatus(500), "500"},
                                           BadServer{"redirect loop", redirectLoop(), ""},
                                           BadServer{"50 MB declared", bigReply(false), "over", 50u << 20},
                                           BadServer{"50 MB without a length", bigReply(true), "over", 50u << 20},
                                           BadServer{"stall after the headers", stallAfterHeaders(), "timed out"},
                                           BadServer{"no answer at all", silent(), "timed out"}),
                         [](const auto& info) { return "server" + std::to_string(info.index); });

TEST_F(BootTest, AnUntrustedCertificateIsAFailedDownload) {
  store(kStored);
  test::SelfSignedTlsServer tls;
  boot(tls.url("/config.json"));
  ASSERT_TRUE(reachesLoading());
  // The connection must be refused during the handshake, before any request could be sent over it.
  EXPECT_FALSE(tls.handshakeCompleted());
  EXPECT_EQ(storedAtLoading, kStored);
  EXPECT_TRUE(leftWithUrlError);
  EXPECT_FALSE(promotionSeen);
}

// Files that arrive without the expected shape take the failed-download path: no picture is
// asked for, nothing is shown, the stored identifiers stay.
struct BadFile {
  const char* what;
  // May contain the word PICTURE, replaced when the file is served: these texts are built before
  // any server, and so any port, exists.
  std::string body;
};

class BootWithABadFile : public BootTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BootWithABadFile, KeepsTheStoredIdentifiersAndGoesOn) {
  store(kStored);
  const BadFile& bad = GetParam();
  LoopbackHttpServer server([&bad](const std::string& path, int port) {
    HttpReply r;
    if (path == "/promo.png") {
      r.body = png(8, 8);
    } else {
      r.body = bad.body;
      // The picture's address, where the file names one, points at this server.
      for (std::size_t at; (at = r.body.find("PICTURE")) != std::string::npos;)
        r.body.replace(at, 7, "http://127.0.0.1:" + std::to_string(port) + "/promo.png");
    }
    return r;
  });
  boot(server.url("/config.json"));
  ASSERT_TRUE(reachesLoading()) << bad.what;
  EXPECT_EQ(storedAtLoading, kStored) << bad.what;
  EXPECT_TRUE(leftWithUrlError) << bad.what;
  // The wording is left open, but some reason must be given.
  EXPECT_FALSE(leftFor.empty()) << bad.what;
  EXPECT_FALSE(promotionSeen) << bad.what;
  EXPECT_EQ(server.requestsFor("/promo.png"), 0) << bad.what;
}

// Cuts from the last c to the end of the text, not just that character. On a good file, removing
// '}' drops the final brace and its newline; removing ']' next drops the bracket and what follows
// it. The character must occur, or erase throws.
std::string withoutLast(std::string text, char c) { return text.erase(text.rfind(c)); }

// Grouped by what is wrong: the list itself, an element or its "Ads", truncated text, values of
// the wrong type, and broken syntax or encoding. A missing key is accepted and stores an empty
// text, but a number or null in its place rejects the file. The last case spoils element 2, which
// holds nothing the boot uses: 0xC3 must be followed by a continuation byte and 0x28 is none, so
// the entire text has to be valid.
INSTANTIATE_TEST_SUITE_P(
    Boot, BootWithABadFile,
    ::testing::Values(
        BadFile{"empty body", ""},
        BadFile{"no AdGroup at all", R"({"Groups": [{"Ads": {}}, {}, {}, {}]})"},
        BadFile{"an AdGroup array of numbers", R"({"AdGroup": [1, 2, 3, 4]})"},
        BadFile{"an AdGroup object", R"({"AdGroup": {"Ads": {"google_id": "x"}}})"},
        BadFile{"three elements", file({audienceElement(), admobElement(), promotionElement("PICTURE")})},
        BadFile{"element 1 without Ads", file({audienceElement(), R"({"google_id": "x"})", "{}", promotionElement("PICTURE")})},
        BadFile{"element 0 without Ads", file({"{}", admobElement(), "{}", promotionElement("PICTURE")})},
        BadFile{"element 3 without Ads", file({audienceElement(), admobElement(), "{}", R"({"Imagen": "PICTURE"})"})},
        BadFile{"Ads holding a text", file({audienceElement(), admobElement(), "{}", R"({"Ads": "PICTURE"})"})},
        BadFile{"no closing bracket", withoutLast(withoutLast(goodFile(1), '}'), ']')},
        BadFile{"no closing brace", withoutLast(withoutLast(withoutLast(goodFile(1), '}'), '}'), '}')},
        BadFile{"a number for an identifier",
                file({R"({"Ads": {"facebook_id": 12345}})", admobElement(), "{}", promotionElement("PICTURE")})},
        BadFile{"null for the link", file({audienceElement(), admobElement(), "{}", R"({"Ads": {"Imagen": "PICTURE", "URL": null}})"})},
        BadFile{"a broken Ads object",
                file({audienceElement(), R"({"Ads": {"google_id": "x",, }})", "{}", promotionElement("PICTURE")})},
        BadFile{"not UTF-8", file({audienceElement(), admobElement(), "{\"note\": \"\xc3\x28\"}", promotionElement("PICTURE")})}),
    [](const auto& info) { return "file" + std::to_string(info.index); });

// A file that leaves out a key. Any of the six identifiers: the file is no better than none (a
// missing one would have stored an empty identifier, which its network refuses). The picture or
// the link: there is nothing to promote, but the file's identifiers are good and stored.
struct LeftOut {
  const char* key;
  bool failedDownload;
};

void PrintTo(const LeftOut& leftOut, std::ostream* os) { *os << leftOut.key; }

class BootWithAKeyLeftOut : public BootTest, public ::testing::WithParamInterface<LeftOut> {};

TEST_P(BootWithAKeyLeftOut, TakesTheFailedDownloadPathForAnIdentifier) {
  store(kStored);
  const std::string leftOut = GetParam().key;
  ConfigServer config([leftOut](int port) {
    auto ads = [&](std::vector<std::pair<std::string, std::string>> fields) {
      std::string out;
      for (const auto& [key, value] : fields)
        if (key != leftOut) out += (out.empty() ? "" : ", ") + ("\"" + key + "\": \"" + value + "\"");
      return "{\"Ads\": {" + out + "}}";
    };
    return file({ads({{"facebook_id", "fb-app"},
                      {"facebook_inter_1", "fb-place-1"},
                      {"facebook_inter_2", "fb-place-2"}}),
                 ads({{"google_id", kFromFile.at("GoogleAdsID")},
                      {"google_inter_1", kFromFile.at("GoogleInterstitial1")},
                      {"google_inter_2", kFromFile.at("GoogleInterstitial2")}}),
                 "{\"Ads\": {}}",
                 ads({{"Imagen", "http://127.0.0.1:" + std::to_string(port) + "/promo.png"}, {"URL", kLink}})});
  });
  boot(config.server.url("/config.json"));
  ASSERT_TRUE(reachesLoading());
  EXPECT_EQ(storedAtLoading, GetParam().failedDownload ? kStored : kFromFile);
  EXPECT_EQ(leftWithUrlError, GetParam().failedDownload);
  EXPECT_NE(leftFor.find("\"" + leftOut + "\""), std::string::npos) << leftFor;
  EXPECT_FALSE(promotionSeen);
  EXPECT_EQ(config.server.requestsFor("/promo.png"), 0);
  EXPECT_EQ(count("Carga Loading Scene..."), 1);
}

INSTANTIATE_TEST_SUITE_P(Boot, BootWithAKeyLeftOut,
                         ::testing::Values(LeftOut{"facebook_id", true}, LeftOut{"facebook_inter_1", true},
                                           LeftOut{"facebook_inter_2", true}, LeftOut{"google_id", true},
                                           LeftOut{"google_inter_1", true}, LeftOut{"google_inter_2", true},
                                           LeftOut{"Imagen", false}, LeftOut{"URL", false}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(BootWorkingLabel, DotsKeepComingRoundEveryHalfSecond) {
  const std::pair<double, const char*> cases[] = {
      {0, "Loading"},       {0.49, "Loading"},     {0.5, "Loading."},   {1.0, "Loading.."},   {1.5, "Loading..."},
      {1.99, "Loading..."}, {2.0, "Loading"},      {3.6, "Loading..."}, {3600.2, "Loading"},  {-1, "Loading"},
      // Twenty-five steps of 0.02 s as floating point adds them up.
      {25 * double(0.02f), "Loading."},
  };
  for (auto [t, label] : cases) EXPECT_EQ(WorkingLabelFor(t), label) << t;
}

TEST_F(BootTest, WhileTheFileIsOnItsWayTheScreenShowsThatItIsWorking) {
  // Frames go on during the download, as in the window, and the server never answers.
  clock().setHoldsForOutsideWork(false);
  LoopbackHttpServer server([](const std::string&, int) {
    HttpReply r;
    r.silent = true;
    return r;
  });
  Initialization& init = boot(server.url("/config.json"));
  init.fileLimits.totalTimeoutSeconds = kPatienceSeconds;  // only the end of the test stops it
  std::vector<std::string> seen;
  for (int i = 0; i < 160; ++i) {  // past 2.5 s
    frame();
    ASSERT_TRUE(shown("Canvas/WorkingText"));
    const std::string& text = init.workingText->text;
    if (seen.empty() || seen.back() != text) seen.push_back(text);
  }
  EXPECT_EQ(scene().name(), "Boot");
  EXPECT_EQ(seen, (std::vector<std::string>{"Loading", "Loading.", "Loading..", "Loading...", "Loading", "Loading."}));
}

}  // namespace
}  // namespace wr
