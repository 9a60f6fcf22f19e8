#include "platform/net/url_opener.h"

#include <cctype>

#include "platform/net/sdl_url_opener.h"

namespace wr {

namespace {
UrlOpener* installed = nullptr;

// `prefix` must be lower case, since only `text` is lowered.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}
}  // namespace

bool UrlOpener::isOpenable(std::string_view url, bool appStoreLinks) {
  // Long enough for any real link, short enough that nothing odd is handed to the desktop.
  constexpr std::size_t kMaxLength = 8192;
  if (url.size() > kMaxLength) return false;
  std::string_view rest;
  if (startsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else if (startsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else if (appStoreLinks && startsWithNoCase(url, "market://")) {
    rest = url.substr(9);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

UrlOpener& urlOpener() {
  if (installed) return *installed;
  static SdlUrlOpener desktop;
  return desktop;
}

void setUrlOpener(UrlOpener* opener) { installed = opener; }

}  // namespace wr
