#pragma once
// One advertising entry of the remote configuration file: the inner "Ads" object of an element
// of its "AdGroup" array, read key by key into the fields of the same name (case-sensitive).
// Which element supplies which fields is the boot's business; any entry may carry all eight.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wr {

struct RemoteInfo {
  std::string Imagen;            // address of the promotional picture
  std::string URL;               // address the promotional button opens
  std::string google_id;         // AdMob application identifier
  std::string google_inter_1;    // first AdMob interstitial unit
  std::string google_inter_2;    // second AdMob interstitial unit
  std::string facebook_id;       // Audience Network application identifier
  std::string facebook_inter_1;  // first Audience Network placement
  std::string facebook_inter_2;  // second Audience Network placement

  // The keys among the eight that the object carried, in the order of the fields above; a key
  // with an empty text counts. What a missing key means is for the caller to decide.
  std::vector<std::string> keysRead;
  bool Has(std::string_view key) const;

  // Reads an object's text. A key that is missing leaves its field empty and other keys are
  // ignored; a text that is not one JSON object, or one of the eight keys holding anything
  // but a text, is a failed read (no record). Never throws.
  static std::optional<RemoteInfo> FromJson(std::string_view json);
};

}  // namespace wr
