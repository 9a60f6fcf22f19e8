#include <SDL2/SDL.h>

#include <cstdio>

#include "app/app_options.h"
#include "app/fatal_error.h"
#include "app/game_session.h"
#include "app/window.h"
#include "platform/ads/ad_backend.h"
#include "platform/ads/simulated_ad_network.h"

// worksite-rush: the game in a window, on the real clock.
int main(int argc, char** argv) {
  std::string error;
  auto options = wr::parseAppOptions(argc, argv, true, error);
  if (!options) {
    if (!error.empty()) std::fprintf(stderr, "worksite-rush: %s\n", error.c_str());
    std::fputs(wr::appUsage(true).c_str(), error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  if (options->showVersion) {
    std::printf("worksite-rush %s\n", WR_VERSION);
    return 0;
  }
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    wr::reportFatalError(std::string("SDL did not start: ") + SDL_GetError());
    return 1;
  }
  // The desktop's stand-in ad networks draw their fills from the run's seed, as in the simulator.
  wr::ads::SimulatedAdSettings adSettings = wr::ads::SimulatedAdSettings::fromEnvironment();
  adSettings.seed = options->seed;
  wr::ads::configureSimulatedAds(adSettings);
  int code = 1;
  {
    wr::GameSession session(*options, std::make_unique<wr::RealClock>(options->slowMotion));
    wr::GameWindow window(session, *options);
    // The window comes first, so the first scene's first frame is already drawn.
    if (!window.open(error) || !session.start(error)) {
      wr::reportFatalError(error);
    } else {
      code = window.run();
    }
  }
  SDL_Quit();
  return code;
}
