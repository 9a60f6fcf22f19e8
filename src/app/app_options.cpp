#include "app/app_options.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/number_text.h"
#include "race/preference_keys.h"

namespace wr {

namespace {
// Longer runs than this are typing mistakes (about 116 days of play); they also keep the frame
// count and the clocks far from where their precision runs out.
constexpr double kMostSeconds = 1e7;

// Ten significant digits keep the limits used here out of exponent form: range(0, 1e7) gives "0 to
// 10000000", where plain %g would print 1e+07.
std::string range(double lo, double hi) {
  auto text = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return std::string(buf);
  };
  return text(lo) + " to " + text(hi);
}

// The simulated ad networks' settings, which both run modes read from the environment: a value
// that is set must be a plain number in range, so that a mistake is not silently a default.
bool checkAdEnvironment(std::string& error) {
  struct Setting {
    const char* name;
    double lo, hi;
    const char* what;
  } settings[] = {{"WR_AD_LATENCY", 0, 3600, "seconds"},
                  {"WR_AD_FILL_RATE", 0, 1, "a fill rate"},
                  {"WR_ADMOB_FILL_RATE", 0, 1, "a fill rate"},
                  {"WR_AUDIENCE_FILL_RATE", 0, 1, "a fill rate"}};
  for (const Setting& s : settings) {
    const char* text = std::getenv(s.name);
    // An empty variable counts as unset and is skipped, not reported.
    if (!text || !*text) continue;
    const auto v = parseDecimal(text);
    // Both ends are allowed. WR_AD_FILL_RATE=1.5 is above 1 and gives: WR_AD_FILL_RATE must be a
    // fill rate from 0 to 1, got "1.5".
    if (!v || *v < s.lo || *v > s.hi) {
      error = std::string(s.name) + " must be " + s.what + " from " + range(s.lo, s.hi) + ", got \"" + text + "\"";
      return false;
    }
  }
  return true;
}
}  // namespace

std::string appUsage(bool windowMode) {
  std::string u = windowMode ? "usage: worksite-rush [options]\n" : "usage: worksite-sim [options]\n";
  u +=
      "  --start-scene NAME|INDEX   first scene (default: the boot scene)\n";
  u += windowMode ? "  --data-dir DIR             folder of the preference store (default: the player's,\n"
                    "                             $XDG_DATA_HOME/worksite-rush)\n"
                  : "  --data-dir DIR             folder of the preference store (default: a fresh folder\n"
                    "                             of the run's own in $TMPDIR, removed at exit; never the\n"
                    "                             player's store)\n";
  u +=
      "  --set-pref KEY=int:V|float:V|text:V   written before the first scene\n"
      "  --assets DIR               asset folder\n"
      "  --seed N                   random seed (the game's draws and the simulated ad networks' fills)\n"
      "  --version                  print the version and exit\n";
  if (windowMode) {
    u +=
        "  --screenshot FILE --frames N   render N frames, write a PNG and exit\n"
        "  --autopilot                play the race as a player would\n"
        "  --autopilot-skill novice|expert   a new player's late, rough driving, or the sure one (default)\n"
        "  --autopilot-from S         the autopilot takes the controls at real second S (default 0)\n"
        "  --shots DIR [--shot-every S]   a PNG of the screen every S real seconds (default 1)\n"
        "  --quit-after S             close the game S seconds after it started (wall clock)\n"
        "  --slow-motion F            the game runs at F times the wall clock, 0.05 to 1 (for playing\n"
        "                             by hand with a slow tester's loop; default 1)\n"
        "  --size WxH                 window size (default 1280x720)\n"
        "  --fullscreen               start in fullscreen (F11 toggles)\n"
        "  --safe-area L,T,R,B        pixels at the left, top, right and bottom edges that the UI keeps\n"
        "                             clear of, as of a phone's camera cutout (default 0,0,0,0)\n"
        "  --dpi N                    the display's density in pixels per inch, 20 to 2000, in place\n"
        "                             of what the system says (the UI's touch sizes follow it)\n";
  } else {
    u +=
        "  --fps N                    simulated frames per real second (default 60)\n"
        "  --seconds S                real seconds to simulate (default 10)\n"
        "  --input-script FILE        timed input: SECONDS VERB TARGET [VALUE]\n"
        "  --autopilot                play the race as a player would\n"
        "  --autopilot-skill novice|expert   a new player's late, rough driving, or the sure one (default)\n"
        "  --autopilot-from S         the autopilot takes the controls at real second S (default 0)\n"
        "  --stop-when-decided        stop once the race is decided and its end panel is up\n"
        "  --trace FILE               JSON lines: scene loads, log lines, samples\n"
        "  --sample Type.field,...    fields to sample into the trace; Type[].field for every\n"
        "                             instance, Type[].position for where each one is\n"
        "  --sample-every SECONDS     sample period in real seconds (default 0.1)\n";
  }
  return u;
}

std::optional<AppOptions> parseAppOptions(int argc, char** argv, bool windowMode, std::string& error) {
  AppOptions o;
  bool tunedAutopilot = false;  // an --autopilot-* option was given
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    // A file or folder: an empty one is refused, since the options hold "" for "not given" and
    // an empty --data-dir would have been the player's own store.
    auto path = [&](const char* what) -> std::optional<std::string> {
      auto v = value();
      if (v && v->empty()) {
        error = arg + " needs " + what + ", got \"\"";
        return std::nullopt;
      }
      return v;
    };
    // A finite decimal from `lo` to `hi`, the whole value.
    auto number = [&](double& out, double lo, double hi) {
      auto v = value();
      if (!v) return false;
      const auto n = parseDecimal(*v);
      if (!n || *n < lo || *n > hi) {
        error = arg + " must be a number from " + range(lo, hi) + ", got \"" + *v + "\"";
        return false;
      }
      out = *n;
      return true;
    };
    auto whole = [&](int& out, int lo, int hi) {
      auto v = value();
      if (!v) return false;
      const auto n = parseWhole<int>(*v);
      if (!n || *n < lo || *n > hi) {
        error = arg + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got \"" +
                *v + "\"";
        return false;
      }
      out = *n;
      return true;
    };
    if (arg == "--start-scene") {
      auto v = value();
      if (!v) return std::nullopt;
      // A build index is plain digits; anything else that reads as a number is neither an index
      // nor a scene name.
      const bool digits = !v->empty() && v->find_first_not_of("0123456789") == std::string::npos;
      if ((digits && !parseWhole<int>(*v)) || v->empty() || v->find_first_of(" \t+-") == 0) {
        error = "--start-scene expects a scene name or build index, got \"" + *v + "\"";
        return std::nullopt;
      }
      o.startScene = *v;
    } else if (arg == "--data-dir") {
      auto v = path("a folder");
      if (!v) return std::nullopt;
      o.dataDir = *v;
    } else if (arg == "--assets") {
      auto v = path("a folder");
      if (!v) return std::nullopt;
      o.assetDir = *v;
    } else if (arg == "--seed") {
      auto v = value();
      if (!v) return std::nullopt;
      const auto n = parseWhole<std::uint64_t>(*v);
      if (!n) {
        error = "--seed must be a whole number from 0 to " + std::to_string(UINT64_MAX) + ", got \"" + *v + "\"";
        return std::nullopt;
      }
      o.seed = *n;
    } else if (arg == "--set-pref") {
      auto v = value();
      if (!v) return std::nullopt;
      const auto eq = v->find('=');
      const auto colon = eq == std::string::npos ? std::string::npos : v->find(':', eq);
      if (eq == std::string::npos || eq == 0 || colon == std::string::npos) {
        error = "--set-pref expects KEY=int:V, KEY=float:V or KEY=text:V, got " + *v;
        return std::nullopt;
      }
      PrefSetting p{v->substr(0, eq), PrefSetting::Kind::Int, v->substr(colon + 1)};
      const std::string kind = v->substr(eq + 1, colon - eq - 1);
      // The store holds 32-bit integers and single-precision floats: a value must fit.
      if (kind == "int") {
        if (!parseWhole<int>(p.value)) {
          error = "--set-pref " + p.key + ": not a whole number from " + std::to_string(INT_MIN) + " to " +
                  std::to_string(INT_MAX) + ": " + p.value;
          return std::nullopt;
        }
      } else if (kind == "float") {
        p.kind = PrefSetting::Kind::Float;
        const auto n = parseDecimal(p.value);
        if (!n || std::abs(*n) > FLT_MAX) {
          error = "--set-pref " + p.key + ": not a number within a float's range: " + p.value;
          return std::nullopt;
        }
      } else if (kind == "text") {
        p.kind = PrefSetting::Kind::Text;
      } else {
        error = "--set-pref " + p.key + ": type must be int, float or text, got " + kind;
        return std::nullopt;
      }
      // The game's own keys take only the kind the game reads them as.
      if (const auto expected = preferenceKindOf(p.key)) {
        constexpr const char* kKindNames[] = {"int", "float", "text"};
        const auto wanted = static_cast<int>(*expected);
        if (kKindNames[wanted] != kind) {
          error = "--set-pref " + p.key + ": the game keeps it as " + kKindNames[wanted] + ", not " + kind;
          return std::nullopt;
        }
      }
      o.prefs.push_back(std::move(p));
    } else if (!windowMode && arg == "--fps") {
      // The engine holds a frame to at most a third of a second, so fewer frames would not
      // simulate the seconds asked for.
      if (!number(o.fps, 3, 10000)) return std::nullopt;
    } else if (!windowMode && arg == "--seconds") {
      if (!number(o.seconds, 0, kMostSeconds)) return std::nullopt;
    } else if (!windowMode && arg == "--input-script") {
      auto v = path("a file");
      if (!v) return std::nullopt;
      o.inputScript = *v;
    } else if (!windowMode && arg == "--trace") {
      auto v = path("a file");
      if (!v) return std::nullopt;
      o.trace = *v;
    } else if (!windowMode && arg == "--sample") {
      auto v = value();
      if (!v) return std::nullopt;
      o.sample = *v;
    } else if (!windowMode && arg == "--sample-every") {
      if (!number(o.sampleEvery, 0, kMostSeconds)) return std::nullopt;
      if (o.sampleEvery <= 0) {
        error = "--sample-every must be positive";
        return std::nullopt;
      }
    } else if (windowMode && arg == "--shots") {
      auto v = path("a folder");
      if (!v) return std::nullopt;
      o.shotDir = *v;
    } else if (windowMode && arg == "--shot-every") {
      if (!number(o.shotEvery, 0, kMostSeconds)) return std::nullopt;
      if (o.shotEvery <= 0) {
        error = "--shot-every must be positive";
        return std::nullopt;
      }
    } else if (windowMode && arg == "--quit-after") {
      if (!number(o.quitAfter, 0, kMostSeconds)) return std::nullopt;
    } else if (windowMode && arg == "--slow-motion") {
      if (!number(o.slowMotion, 0.05, 1)) return std::nullopt;
    } else if (arg == "--autopilot") {
      o.autopilot = true;
    } else if (arg == "--autopilot-skill") {
      auto v = value();
      if (!v) return std::nullopt;
      if (*v == "novice") {
        o.autopilotSettings.skill = AutopilotSettings::Skill::Novice;
      } else if (*v == "expert") {
        o.autopilotSettings.skill = AutopilotSettings::Skill::Expert;
      } else {
        error = "--autopilot-skill expects novice or expert, got \"" + *v + "\"";
        return std::nullopt;
      }
      tunedAutopilot = true;
    } else if (arg == "--autopilot-from") {
      if (!number(o.autopilotSettings.from, 0, kMostSeconds)) return std::nullopt;
      o.autopilotSettings.handOver = true;
      tunedAutopilot = true;
    } else if (!windowMode && arg == "--stop-when-decided") {
      o.stopWhenDecided = true;
    } else if (windowMode && arg == "--screenshot") {
      auto v = path("a file");
      if (!v) return std::nullopt;
      o.screenshot = *v;
    } else if (windowMode && arg == "--frames") {
      if (!whole(o.frames, 1, 1000000)) return std::nullopt;
    } else if (windowMode && arg == "--size") {
      auto v = value();
      if (!v) return std::nullopt;
      const auto x = v->find('x');
      const auto w = x == std::string::npos ? std::nullopt : parseWhole<int>(std::string_view(*v).substr(0, x));
      const auto h = x == std::string::npos ? std::nullopt : parseWhole<int>(std::string_view(*v).substr(x + 1));
      if (!w || !h || *w < 64 || *h < 64 || *w > 16384 || *h > 16384) {
        error = "--size expects WxH, each from 64 to 16384, got " + *v;
        return std::nullopt;
      }
      o.width = *w;
      o.height = *h;
    } else if (windowMode && arg == "--safe-area") {
      auto v = value();
      if (!v) return std::nullopt;
      int* sides[] = {&o.safeLeft, &o.safeTop, &o.safeRight, &o.safeBottom};
      std::string_view rest = *v;
      bool good = true;
      for (std::size_t i = 0; i < std::size(sides) && good; ++i) {
        const auto comma = i + 1 < std::size(sides) ? rest.find(',') : std::string_view::npos;
        if (i + 1 < std::size(sides) && comma == std::string_view::npos) {
          good = false;
          break;
        }
        const auto n = parseWhole<int>(rest.substr(0, comma));
        good = n && *n >= 0 && *n <= 4096;
        if (good) *sides[i] = *n;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
      if (!good) {
        error = "--safe-area expects LEFT,TOP,RIGHT,BOTTOM in pixels, each from 0 to 4096, got " + *v;
        return std::nullopt;
      }
    } else if (windowMode && arg == "--dpi") {
      if (!number(o.dpi, 20, 2000)) return std::nullopt;
    } else if (windowMode && arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--version") {
      o.showVersion = true;
      return o;
    } else if (arg == "--help" || arg == "-h") {
      error = "";
      return std::nullopt;
    } else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  if (tunedAutopilot && !o.autopilot) {
    error = "--autopilot-skill and --autopilot-from need --autopilot";
    return std::nullopt;
  }
  if (!checkAdEnvironment(error)) return std::nullopt;
  if (windowMode && !o.screenshot.empty() && o.frames <= 0) o.frames = 60;
  return o;
}

}  // namespace wr
