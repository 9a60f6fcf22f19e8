#pragma once
// Opening a link with the system (the browser, or the app that handles the address). The game
// calls `urlOpener().open(url)`; tests install a recording one. Only http and https addresses
// get through, and on Android app-store links (market://) too, which the store app opens; the
// address is handed over as one argument, never through a shell.
// Process-wide; install from the main thread before scenes load.
#include <string>
#include <string_view>

namespace wr {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False, and nothing opened, unless `url` is an address this platform opens (see isOpenable).
  bool open(const std::string& url) { return isOpenable(url) && launch(url); }
  // "http://" or "https://" (any case), a host, and no white space or control characters; with
  // `appStoreLinks` "market://" and a non-empty rest as well.
  static bool isOpenable(std::string_view url, bool appStoreLinks);
  static bool isOpenable(std::string_view url) { return isOpenable(url, kAppStoreLinks); }
#if defined(__ANDROID__)
  static constexpr bool kAppStoreLinks = true;
#else
  static constexpr bool kAppStoreLinks = false;
#endif

 protected:
  // Hands an address that passed isOpenable to the system.
  virtual bool launch(const std::string& url) = 0;
};

// The installed opener, or the desktop's.
UrlOpener& urlOpener();
// Null restores the desktop's.
void setUrlOpener(UrlOpener* opener);

// Installs an opener for the life of a scope (tests).
class ScopedUrlOpener {
 public:
  explicit ScopedUrlOpener(UrlOpener& opener) { setUrlOpener(&opener); }
  ~ScopedUrlOpener() { setUrlOpener(nullptr); }
  ScopedUrlOpener(const ScopedUrlOpener&) = delete;
  ScopedUrlOpener& operator=(const ScopedUrlOpener&) = delete;
};

}  // namespace wr
