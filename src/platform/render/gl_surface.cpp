/*
 * Opens an SDL window and makes an OpenGL ES 3.0 context current on it, then owns both until
 * destruction. Creation runs in a fixed order of video subsystem, GL attributes, window and
 * context, and a failure undoes the steps already taken. The remaining methods pass straight
 * through to SDL.
 */
#include "platform/render/gl_surface.h"

#include <SDL2/SDL.h>

namespace wr {

std::unique_ptr<GlSurface> GlSurface::create(const Options& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("video: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<GlSurface> s(new GlSurface());
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both calls.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The 3D scene draws into its own framebuffer; the window's needs no depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!s->window_) {
    // The message is copied before the cleanup call, since later SDL calls may replace it.
    error = std::string("window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  s->context_ = SDL_GL_CreateContext(s->window_);
  if (!s->context_) {
    error = std::string("OpenGL ES 3.0 context: ") + SDL_GetError();
    SDL_DestroyWindow(s->window_);
    // Clearing the pointer keeps the destructor, which runs as s goes out of scope, from
    // destroying the window and quitting the subsystem a second time.
    s->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(s->window_, s->context_);
  return s;
}

GlSurface::~GlSurface() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) {
    // A held window also stands for one successful SDL_InitSubSystem, which this quit balances.
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void GlSurface::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }
void GlSurface::windowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }
void GlSurface::swap() { SDL_GL_SwapWindow(window_); }
std::string GlSurface::driver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

}  // namespace wr
