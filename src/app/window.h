#pragma once
// The windowed game: an SDL window with the GL renderer, the player's devices turned into the
// engine's input (touch and mouse to the on-screen controls, keyboard and game controllers to the
// named axes), sound through SDL, and the loop paced at 60 frames a second (FramePacer). Each
// frame's work time goes to the renderer, which scales the 3D scene down while frames run late.
// In the background (a phone's app left, a minimised window) the game waits, silent and paused;
// a desktop window that loses the focus pauses too but goes on drawing (followAppState).
//
// One frame of run(): the pacer's start, the window's events, the autopilot's input, the
// engine's frame, the pictures due (Screenshots), the end of drawing, the swap, the frame's
// measurements (renderer, FrameLog), the wait for the next frame.
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "app/app_options.h"
#include "platform/render/screen_layout.h"

union SDL_Event;
struct _SDL_GameController;

namespace wr {

class GameSession;
class GlSurface;
class GlRenderer;
class PointerRouter;
class DeviceInput;
class SdlAudioOutput;

class GameWindow {
 public:
  GameWindow(GameSession& session, const AppOptions& options);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;

  // Opens the window, the GL context and the renderer; false with `error` set. The sound and the
  // game controllers open once run() has shown its first frame.
  bool open(std::string& error);
  // Runs frames until the game quits, --quit-after's seconds have passed since the window was
  // made, or, with a screenshot asked for, until that many frames are drawn and the picture is
  // written. Returns the process exit code.
  int run();

  // Applies one SDL event (also used by tests to feed synthetic events).
  void handleEvent(const SDL_Event& e);
  bool minimised() const { return minimised_; }
  // No frames are run or drawn: the app is out of sight.
  bool inBackground() const { return minimised_ || background_; }
  bool fullscreen() const { return fullscreen_; }
  GlRenderer& renderer() { return *renderer_; }
  const ScreenLayout& screenLayout() const { return layout_; }

 private:
  void pollEvents();
  void setIcon();
  void openLaterDevices();
  void followAppState();
  void waitInBackground();
  bool quitDue() const;
  void toggleFullscreen();
  void refreshScreenSize();
  double systemDisplayDpi() const;
  int pointerFor(long long touchId, long long fingerId, bool create);
  void toPixels(float wx, float wy, float& px, float& py) const;

  GameSession& session_;
  AppOptions options_;
  std::chrono::steady_clock::time_point launched_;  // --quit-after counts from here
  std::unique_ptr<GlSurface> surface_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<PointerRouter> pointers_;
  std::unique_ptr<DeviceInput> devices_;
  std::unique_ptr<SdlAudioOutput> audio_;
  std::map<int, _SDL_GameController*> controllers_;
  std::map<std::pair<long long, long long>, int> fingers_;  // (touch device, finger) -> pointer id
  // The scene's band and the UI's area in the window; screenW_ x screenH_ is the UI's area.
  ScreenLayout layout_;
  int screenW_ = 1, screenH_ = 1;
  bool minimised_ = false;
  bool background_ = false;  // a phone's app off the screen (SDL_APP_*BACKGROUND)
  bool unfocused_ = false;   // the window lost the keyboard focus
  bool fullscreen_ = false;
  bool controllersOpen_ = false;
};

}  // namespace wr
