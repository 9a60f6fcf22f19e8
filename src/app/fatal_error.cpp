#include "app/fatal_error.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string_view>

#include "platform/system_log.h"

namespace wr {

void reportFatalError(const std::string& message) {
  writeSystemLog({LogLevel::Error, "Game", message});
  const char* quiet = std::getenv("WR_NO_ERROR_DIALOG");
  if (quiet && std::string_view(quiet) == "1") return;
  // Without a display the box cannot be shown either; the log has said it.
  const std::string text = "Worksite Rush cannot start: " + message;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Worksite Rush", text.c_str(), nullptr) != 0)
    writeSystemLog({LogLevel::Warning, "Game", std::string("the message box could not be shown: ") + SDL_GetError()});
}

}  // namespace wr
