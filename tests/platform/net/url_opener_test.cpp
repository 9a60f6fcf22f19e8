// Which links reach the system, and that the game's calls go to whichever opener is installed.
#include "platform/net/url_opener.h"

#include <gtest/gtest.h>

#include "platform/net/recording_url_opener.h"

namespace wr {
namespace {

TEST(UrlOpenerTest, OnlyHttpAndHttpsAddressesReachTheSystem) {
  struct Case {
    std::string url;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"https://play.example.com/store/apps/details?id=com.example.game", true},
      {"http://example.com", true},
      {"HTTPS://Example.com/Promo", true},
      {"https://example.com/a%20b#top", true},
      {"", false},
      {"example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"market://details?id=com.example", false},
      {"ftp://example.com/file", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"https:example.com", false},
      {" https://example.com", false},
      {"-https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--help", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/" + std::string(9000, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    RecordingUrlOpener recorder;
    EXPECT_EQ(recorder.open(c.url), c.opened);
    EXPECT_EQ(recorder.opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    EXPECT_EQ(UrlOpener::isOpenable(c.url, false), c.opened);
  }
}

// On Android a promotion may link to the store's own app; nothing else beyond http(s) opens.
TEST(UrlOpenerTest, AppStoreLinksOpenOnlyWhereTheyAreAllowed) {
  struct Case {
    std::string url;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"market://details?id=com.example.game", true},
      {"MARKET://details?id=com.example.game", true},
      {"https://example.com", true},
      {"market://", false},
      {"market:///details", false},
      {"market:details?id=x", false},
      {"market://details?id=a b", false},
      {"intent://details#Intent;scheme=market;end", false},
      {"file:///sdcard/x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlOpener::isOpenable(c.url, true), c.opened);
    EXPECT_EQ(UrlOpener::isOpenable(c.url, false), c.opened && c.url.starts_with("http"));
  }
  EXPECT_EQ(UrlOpener::isOpenable("market://details?id=com.example.game"), UrlOpener::kAppStoreLinks);
}

TEST(UrlOpenerTest, TheInstalledOpenerTakesTheGamesLinksForItsScope) {
  // Remembered so the end of the test can tell that leaving the scope put the same opener back.
  UrlOpener* desktop = &urlOpener();
  RecordingUrlOpener recorder;
  {
    ScopedUrlOpener scope(recorder);
    EXPECT_EQ(&urlOpener(), &recorder);
    EXPECT_TRUE(urlOpener().open("https://example.com/promo"));
    EXPECT_FALSE(urlOpener().open("file:///etc/passwd"));
  }
  EXPECT_EQ(recorder.opened, std::vector<std::string>{"https://example.com/promo"});
  EXPECT_EQ(&urlOpener(), desktop);
}

}  // namespace
}  // namespace wr
