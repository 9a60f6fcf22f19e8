// Remote configuration files from anywhere: whatever the bytes, cutting the "AdGroup" array and
// the "Ads" objects and reading them as RemoteInfo never crashes or hangs, every object cut is
// a braced piece of the text, and the direct key scan agrees with std::regex.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontend/json_helper.h"
#include "frontend/remote_info.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// A piece cut from `text` opens and closes with a brace and stands in it as it is.
void checkPiece(std::string_view text, const std::string& piece) {
  check(piece.size() >= 2 && piece.front() == '{' && piece.back() == '}');
  check(text.find(piece) != std::string_view::npos);
  (void)wr::RemoteInfo::FromJson(piece);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto elements = wr::JsonHelper::GetJsonObjectArray(text, "AdGroup");
  check(elements.found() ? !elements.value.empty() : elements.value.empty());
  for (const std::string& element : elements.value) {
    checkPiece(text, element);
    const auto ads = wr::JsonHelper::GetJsonObjects(element, "Ads");
    check(ads.found() || ads.value.empty());
    // An element's braces balance: nothing inside it can run past its end.
    check(!ads.truncated());
    for (const std::string& object : ads.value) checkPiece(element, object);
    const auto first = wr::JsonHelper::GetJsonObject(element, "Ads");
    check(first.found() == ads.found() && (!first.found() || first.value == ads.value.front()));
  }
  const auto all = wr::JsonHelper::GetJsonObjects(text, "Ads");
  for (const std::string& object : all.value) checkPiece(text, object);
  (void)wr::RemoteInfo::FromJson(text);
  // The regular expression recurses per repetition: the cross-check keeps to short texts.
  if (size <= 2048) {
    for (const bool array : {false, true}) {
      for (const char* key : {"AdGroup", "Ads"})
        check(wr::JsonHelper::FindAfter(text, key, array, 0) == wr::JsonHelper::FindAfterByRegex(text, key, array, 0));
    }
  }
  return 0;
}
