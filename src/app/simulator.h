#pragma once
// worksite-sim: the whole game without a window, on a simulated clock.
#include "app/app_options.h"

namespace wr {

// Runs the game headless as the options say; returns the process exit code.
int runSimulator(const AppOptions& options);

}  // namespace wr
