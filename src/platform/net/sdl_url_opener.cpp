/*
 * Passes the address to SDL, whose zero return becomes true.
 */
#include "platform/net/sdl_url_opener.h"

#include <SDL2/SDL.h>

namespace wr {

bool SdlUrlOpener::launch(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace wr
