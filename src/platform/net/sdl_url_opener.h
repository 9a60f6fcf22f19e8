#pragma once
// The desktop's link opener: SDL hands the address to the system's handler (xdg-open here) as
// an argument of its own.
#include "platform/net/url_opener.h"

namespace wr {

class SdlUrlOpener final : public UrlOpener {
 protected:
  bool launch(const std::string& url) override;
};

}  // namespace wr
