#include "app/app_options.h"

#include <charconv>
#include <cstdlib>

namespace wr {

namespace {
bool parseDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}
}  // namespace

std::string appUsage(bool windowMode) {
  std::string u = windowMode ? "usage: worksite-rush [options]\n" : "usage: worksite-sim [options]\n";
  u +=
      "  --start-scene NAME|INDEX   first scene (default: the boot scene)\n"
      "  --data-dir DIR             folder of the preference store\n"
      "  --set-pref KEY=int:V|float:V|text:V   written before the first scene\n"
      "  --assets DIR               asset folder\n"
      "  --seed N                   random seed (the game's draws and the simulated ad networks' fills)\n";
  if (windowMode) {
    u +=
        "  --screenshot FILE --frames N   render N frames, write a PNG and exit\n"
        "  --size WxH                 window size (default 1280x720)\n"
        "  --fullscreen               start in fullscreen (F11 toggles)\n";
  } else {
    u +=
        "  --fps N                    simulated frames per real second (default 60)\n"
        "  --seconds S                real seconds to simulate (default 10)\n"
        "  --input-script FILE        timed input: SECONDS VERB TARGET [VALUE]\n"
        "  --autopilot                play the race as a player would\n"
        "  --trace FILE               JSON lines: scene loads, log lines, samples\n"
        "  --sample Type.field,...    fields to sample into the trace; Type[].field for every\n"
        "                             instance, Type[].position for where each one is\n"
        "  --sample-every SECONDS     sample period in real seconds (default 0.1)\n";
  }
  return u;
}

std::optional<AppOptions> parseAppOptions(int argc, char** argv, bool windowMode, std::string& error) {
  AppOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    auto number = [&](double& out) {
      auto v = value();
      if (!v) return false;
      if (!parseDouble(*v, out)) {
        error = arg + ": not a number: " + *v;
        return false;
      }
      return true;
    };
    double d = 0;
    if (arg == "--start-scene") {
      auto v = value();
      if (!v) return std::nullopt;
      o.startScene = *v;
    } else if (arg == "--data-dir") {
      auto v = value();
      if (!v) return std::nullopt;
      o.dataDir = *v;
    } else if (arg == "--assets") {
      auto v = value();
      if (!v) return std::nullopt;
      o.assetDir = *v;
    } else if (arg == "--seed") {
      if (!number(d)) return std::nullopt;
      o.seed = static_cast<std::uint64_t>(d);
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
      if (kind == "int") {
        long long n = 0;
        auto [ptr, ec] = std::from_chars(p.value.data(), p.value.data() + p.value.size(), n);
        if (ec != std::errc() || ptr != p.value.data() + p.value.size()) {
          error = "--set-pref " + p.key + ": not a whole number: " + p.value;
          return std::nullopt;
        }
      } else if (kind == "float") {
        p.kind = PrefSetting::Kind::Float;
        if (!parseDouble(p.value, d)) {
          error = "--set-pref " + p.key + ": not a number: " + p.value;
          return std::nullopt;
        }
      } else if (kind == "text") {
        p.kind = PrefSetting::Kind::Text;
      } else {
        error = "--set-pref " + p.key + ": type must be int, float or text, got " + kind;
        return std::nullopt;
      }
      o.prefs.push_back(std::move(p));
    } else if (!windowMode && arg == "--fps") {
      if (!number(o.fps)) return std::nullopt;
      if (o.fps <= 0 || o.fps > 10000) {
        error = "--fps must be between 0 and 10000";
        return std::nullopt;
      }
    } else if (!windowMode && arg == "--seconds") {
      if (!number(o.seconds)) return std::nullopt;
      if (o.seconds < 0) {
        error = "--seconds must not be negative";
        return std::nullopt;
      }
    } else if (!windowMode && arg == "--input-script") {
      auto v = value();
      if (!v) return std::nullopt;
      o.inputScript = *v;
    } else if (!windowMode && arg == "--trace") {
      auto v = value();
      if (!v) return std::nullopt;
      o.trace = *v;
    } else if (!windowMode && arg == "--sample") {
      auto v = value();
      if (!v) return std::nullopt;
      o.sample = *v;
    } else if (!windowMode && arg == "--sample-every") {
      if (!number(o.sampleEvery)) return std::nullopt;
      if (o.sampleEvery <= 0) {
        error = "--sample-every must be positive";
        return std::nullopt;
      }
    } else if (!windowMode && arg == "--autopilot") {
      o.autopilot = true;
    } else if (windowMode && arg == "--screenshot") {
      auto v = value();
      if (!v) return std::nullopt;
      o.screenshot = *v;
    } else if (windowMode && arg == "--frames") {
      if (!number(d)) return std::nullopt;
      o.frames = static_cast<int>(d);
    } else if (windowMode && arg == "--size") {
      auto v = value();
      if (!v) return std::nullopt;
      int w = 0, h = 0;
      if (std::sscanf(v->c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) {
        error = "--size expects WxH, got " + *v;
        return std::nullopt;
      }
      o.width = w;
      o.height = h;
    } else if (windowMode && arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--help" || arg == "-h") {
      error = "";
      return std::nullopt;
    } else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  if (windowMode && !o.screenshot.empty() && o.frames <= 0) o.frames = 60;
  return o;
}

}  // namespace wr
