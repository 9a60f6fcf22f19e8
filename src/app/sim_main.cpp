#include <cstdio>

#include "app/app_options.h"
#include "app/simulator.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = wr::parseAppOptions(argc, argv, false, error);
  if (!options) {
    if (!error.empty()) std::fprintf(stderr, "worksite-sim: %s\n", error.c_str());
    std::fputs(wr::appUsage(false).c_str(), error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  if (options->showVersion) {
    std::printf("worksite-sim %s\n", WR_VERSION);
    return 0;
  }
  return wr::runSimulator(*options);
}
