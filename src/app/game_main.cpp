#include <cstdio>

#include "app/app_options.h"
#include "app/game_session.h"

// Until the window layer lands, the game runs its scenes on the wall clock without drawing.
int main(int argc, char** argv) {
  std::string error;
  auto options = wr::parseAppOptions(argc, argv, true, error);
  if (!options) {
    if (!error.empty()) std::fprintf(stderr, "worksite-rush: %s\n", error.c_str());
    std::fputs(wr::appUsage(true).c_str(), error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  wr::GameSession session(*options, std::make_unique<wr::RealClock>());
  if (!session.start(error)) {
    std::fprintf(stderr, "worksite-rush: %s\n", error.c_str());
    return 1;
  }
  while (!session.engine().quitRequested()) session.engine().frame();
  return 0;
}
