// Reading one "Ads" object of the remote configuration into a RemoteInfo: keys by name, a
// missing key left empty and known to be missing, anything but a text in one of the eight keys
// a failed read.
#include "frontend/remote_info.h"

#include <gtest/gtest.h>

namespace wr {
namespace {

TEST(RemoteInfoRead, EveryKeySetsTheFieldOfItsName) {
  const auto info = RemoteInfo::FromJson(R"({
    "Imagen": "https://cdn.example/promo.png", "URL": "https://example.com/game",
    "google_id": "g~1", "google_inter_1": "g/1", "google_inter_2": "g/2",
    "facebook_id": "f", "facebook_inter_1": "f1", "facebook_inter_2": "caf\u00e9"})");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Imagen, "https://cdn.example/promo.png");
  EXPECT_EQ(info->URL, "https://example.com/game");
  EXPECT_EQ(info->google_id, "g~1");
  EXPECT_EQ(info->google_inter_1, "g/1");
  EXPECT_EQ(info->google_inter_2, "g/2");
  EXPECT_EQ(info->facebook_id, "f");
  EXPECT_EQ(info->facebook_inter_1, "f1");
  EXPECT_EQ(info->facebook_inter_2, "caf\xc3\xa9");  // escapes arrive as UTF-8
}

TEST(RemoteInfoRead, MissingKeysStayEmptyAndOtherKeysAreIgnored) {
  // "url" is not "URL": keys are case-sensitive. Values of other keys may be anything.
  const auto info = RemoteInfo::FromJson(R"({"google_id": "g", "url": "x", "extra": [1, {"URL": 2}], "n": null})");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->google_id, "g");
  EXPECT_EQ(info->URL, "");
  EXPECT_EQ(info->Imagen, "");
  EXPECT_EQ(info->facebook_id, "");
  // Which keys were there is kept apart from their texts: an empty text is not a missing key.
  EXPECT_TRUE(info->Has("google_id"));
  EXPECT_FALSE(info->Has("URL"));
  EXPECT_FALSE(info->Has("url"));
  EXPECT_FALSE(info->Has("extra"));
  EXPECT_TRUE(RemoteInfo::FromJson(R"({"URL": ""})")->Has("URL"));
  ASSERT_TRUE(RemoteInfo::FromJson("{}"));
  EXPECT_EQ(RemoteInfo::FromJson(" {\n} ")->google_inter_2, "");
}

TEST(RemoteInfoRead, AnythingButAnObjectOfTextsIsAFailedRead) {
  const char* bad[] = {
      R"({"google_id": 7})",     R"({"URL": null})",         R"({"Imagen": true})",
      R"({"facebook_id": {}})",  R"({"google_inter_1": ["a"]})", R"([{"google_id": "g"}])",
      R"("google_id")",          R"({"google_id": "g")",     R"({"google_id": "g"}})",
      "",                        "{\"URL\": \"\xff\"}",      R"({"URL": "a" "b"})",
  };
  for (const char* text : bad) EXPECT_FALSE(RemoteInfo::FromJson(text)) << text;
}

}  // namespace
}  // namespace wr
