// Which links reach the system, and that the game's calls go to whichever opener is installed.
#include "platform/net/url_opener.h"

#include <gtest/gtest.h>

#include "platform/net/recording_url_opener.h"

namespace wr {
namespace {

// Checks each address three ways: what open() returns, what the recorder was handed, and what
// isOpenable() says.
TEST(UrlOpenerTest, OnlyHttpAndHttpsAddressesReachTheSystem) {
  struct Case {
    std::string url;
    bool opened;
  };
  // The scheme may be in capitals, but a host must follow it and blanks or control characters are
  // refused anywhere. The case with a zero byte passes its length, 20 characters plus 2, because a
  // plain literal would end at the zero. The last address is 9020 characters long and fails on
  // length alone.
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
    // An accepted address arrives unchanged, and a refused one leaves no trace.
    EXPECT_EQ(recorder.opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    EXPECT_EQ(UrlOpener::isOpenable(c.url), c.opened);
  }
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
