#pragma once
// A link opener for tests and headless runs: remembers the addresses it was given instead of
// starting a browser.
#include <string>
#include <vector>

#include "platform/net/url_opener.h"

namespace wr {

class RecordingUrlOpener final : public UrlOpener {
 public:
  std::vector<std::string> opened;  // addresses that passed the check, in order

 protected:
  bool launch(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};

}  // namespace wr
