// Scene files from anywhere: whatever the bytes, the loader builds a scene or names what is
// wrong; it never crashes, hangs or runs out of memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/game_components.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"

namespace {

wr::Engine& engine() {
  static wr::PreferenceStore prefs;
  static wr::SimulatedClock clock(60);
  static wr::Engine* e = [] {
    wr::registerGameComponents();
    auto* made = new wr::Engine(wr::Engine::Options{WR_DEFAULT_ASSET_DIR, 1, {}}, prefs, clock);
    made->log().setEcho(false);
    return made;
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto scene = engine().sceneLoader().loadFromText(text, "fuzz.json", 0, error);
  if (!scene && error.empty()) __builtin_trap();  // a refused file always says why
  return 0;
}
