#pragma once
// A fatal error at start (no display, no graphics, no assets, no font, the game already running)
// is written to the log and shown in a message box, for a player who started the game from a
// menu or a phone's launcher and sees no terminal. WR_NO_ERROR_DIALOG=1 leaves the box out, for
// scripted runs on a display, which would wait for its button for ever.
#include <string>

namespace wr {

void reportFatalError(const std::string& message);

}  // namespace wr
