#pragma once
// The few platform options of the run modes (not game options: the game itself takes none).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/autopilot_settings.h"

namespace wr {

struct PrefSetting {
  std::string key;
  enum class Kind { Int, Float, Text } kind;
  std::string value;
};

struct AppOptions {
  std::string startScene;  // name or build index; empty: the boot scene (index 0)
  double fps = 60;
  double seconds = 10;
  std::string dataDir;      // where the store lives; empty: the player's (the simulator uses one of its own)
  std::string assetDir;     // empty: the build's asset folder
  std::vector<PrefSetting> prefs;
  std::string inputScript;
  std::string trace;
  std::string sample;       // "Type.field,Type[].field,Type[].position"
  double sampleEvery = 0.1;
  std::uint64_t seed = 1;
  bool autopilot = false;
  AutopilotSettings autopilotSettings;  // --autopilot-skill, --autopilot-from
  bool stopWhenDecided = false;  // end the run once the race is won or lost and its end panel is up
  // Window mode only.
  std::string screenshot;
  int frames = 0;
  std::string shotDir;    // a PNG of the screen every shotEvery real seconds into this folder
  double shotEvery = 1;
  double quitAfter = 0;   // wall-clock seconds from the start; 0: play until closed
  double slowMotion = 1;  // game seconds per wall-clock second in the window (a tester's aid)
  int width = 1280, height = 720;
  bool fullscreen = false;
  // --safe-area L,T,R,B: pixels at the window's edges kept clear of the UI, as a phone's cutout
  // would be (a phone reports its own).
  int safeLeft = 0, safeTop = 0, safeRight = 0, safeBottom = 0;
  double dpi = 0;            // --dpi N: the display's density, pixels per inch; 0: what the system says
  bool showVersion = false;  // --version: print the program's version and exit
};

// Parses argv; on a bad option returns nothing and sets `error`.
std::optional<AppOptions> parseAppOptions(int argc, char** argv, bool windowMode, std::string& error);
std::string appUsage(bool windowMode);

}  // namespace wr
