#pragma once
// Where the game's log lines go outside the game: standard error on the desktop, the system's
// log on Android (SDL_Log, read with `adb logcat -s WorksiteRush`), with each line's level kept
// as the system's priority so that a filter on warnings shows the game's warnings.
#include "platform/log.h"

namespace wr {

void writeSystemLog(const LogLine& line);

}  // namespace wr
