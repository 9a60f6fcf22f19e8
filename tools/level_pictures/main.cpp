// Draws each race level's picture for its level-selection card with the game's own renderer:
// the race scene set up for the level, a few seconds in (traffic on the move, the vehicle at the
// start), seen from high behind the start towards the site, with the display hidden. Writes
// assets/textures/levels/level_N.png and, in pictures.json, a fingerprint of the files each
// picture was drawn from and of the picture itself.
//
//   wr_level_pictures ROOT            draw the four pictures (needs an OpenGL ES 3 context: a
//                                     display, or SDL's offscreen driver, which it picks itself)
//   wr_level_pictures ROOT --check    draw nothing; fail naming each picture whose level, race
//                                     scene or view changed since it was drawn, or whose file
//                                     is not the one drawn (no GPU needed: CI runs it)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/game_components.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/preference_store.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/screenshot.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

namespace {

namespace fs = std::filesystem;
using wr::Vec3;

constexpr int kLevels = 4;
constexpr int kDrawWidth = 960, kDrawHeight = 540;  // drawn at twice the picture's size, then halved
constexpr const char* kFolder = "assets/textures/levels";
// Part of every fingerprint: a change to how the pictures are taken makes them all stale.
constexpr const char* kView = "v1 960x540/2 3s fov50 behind-start-towards-site";

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// FNV-1a, 64 bits: enough to notice that a file changed (nothing here is kept secret).
std::string fingerprint(const std::vector<std::string>& parts) {
  std::uint64_t h = 1469598103934665603ull;
  for (const std::string& part : parts) {
    for (unsigned char c : part) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;  // between parts, so that moving text across them counts
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

std::string pictureName(int level) { return "level_" + std::to_string(level) + ".png"; }

// What a level's picture is drawn from.
std::string sourcesOf(const fs::path& root, int level) {
  return fingerprint({kView, readFile(root / "assets/prefabs" / ("level_" + std::to_string(level) + ".json")),
                      readFile(root / "assets/scenes/race.json")});
}

int check(const fs::path& root) {
  nlohmann::json record;
  try {
    record = nlohmann::json::parse(readFile(root / kFolder / "pictures.json"));
  } catch (const std::exception&) {
    record = nlohmann::json::object();
  }
  int stale = 0;
  for (int level = 1; level <= kLevels; ++level) {
    const std::string name = pictureName(level);
    const nlohmann::json entry = record.value(name, nlohmann::json::object());
    const fs::path picture = root / kFolder / name;
    const char* why = nullptr;
    if (!fs::exists(picture)) why = "is missing";
    else if (entry.value("from", "") != sourcesOf(root, level)) why = "was drawn from an older level, race scene or view";
    else if (entry.value("picture", "") != fingerprint({readFile(picture)})) why = "is not the picture that was drawn";
    if (!why) continue;
    std::fprintf(stderr, "%s/%s %s: run wr_level_pictures (under a display, or anywhere with Mesa)\n", kFolder,
                 name.c_str(), why);
    ++stale;
  }
  return stale ? 1 : 0;
}

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Each 2x2 block of pixels averaged into one: the edges come out smooth.
std::vector<std::uint8_t> halve(const std::vector<std::uint8_t>& rgba, int w, int h) {
  std::vector<std::uint8_t> out(std::size_t(w / 2) * std::size_t(h / 2) * 4);
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += rgba[(std::size_t(2 * y + dy) * w + std::size_t(2 * x + dx)) * 4 + c];
        out[(std::size_t(y) * (w / 2) + std::size_t(x)) * 4 + c] = std::uint8_t((sum + 2) / 4);
      }
  return out;
}

bool draw(const fs::path& root) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  auto surface = wr::GlSurface::create(
      {.title = "level pictures", .width = kDrawWidth, .height = kDrawHeight, .visible = false, .resizable = false}, error);
  if (!surface) {
    std::fprintf(stderr, "no OpenGL ES 3 context: %s\n", error.c_str());
    return false;
  }
  wr::registerGameComponents();
  wr::PreferenceStore prefs;  // in memory: the pictures never touch a player's store
  wr::SimulatedClock clock(60);
  wr::Engine engine(wr::Engine::Options{root / "assets", 1, {}}, prefs, clock);
  engine.log().setEcho(false);
  if (!engine.loadBuildOrder(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  wr::GlRenderer gl(engine);
  if (!gl.ok()) return false;
  gl.setScreenSize(kDrawWidth, kDrawHeight);
  wr::FrameRenderer none;
  fs::create_directories(root / kFolder);
  nlohmann::json record = nlohmann::json::object();
  for (int level = 1; level <= kLevels; ++level) {
    prefs.setInt("LevelChosen", level);
    engine.setRenderer(&none);
    if (!engine.loadSceneNow("Race")) return false;
    engine.runFor(3, 1.0 / 60);
    wr::Scene& scene = *engine.activeScene();
    const wr::SceneObject* player = scene.findWithTag("Player");
    const wr::SceneObject* site = scene.find("SiteDumper");
    if (!player || !site) {
      std::fprintf(stderr, "level %d: no player vehicle or no SiteDumper to aim at\n", level);
      return false;
    }
    // Only the picture's camera draws, and nothing of the display.
    for (wr::Camera* c : scene.findComponents<wr::Camera>()) c->object().setActive(false);
    for (const char* hidden : {"HUD", "Minimap", "FinishMarker", "DumperMarker"})
      if (wr::SceneObject* o = scene.find(hidden)) o->setActive(false);
    const Vec3 start = player->transform().position(), goal = site->transform().position();
    const Vec3 way = flat(goal - start);
    const float span = std::max(20.0f, glm::length(way));
    const Vec3 ahead = way / std::max(1e-3f, glm::length(way));
    wr::SceneObject& eye = scene.createObject("PictureCamera");
    auto& camera = eye.addComponent<wr::Camera>();
    camera.fieldOfView = 50;
    camera.farClip = 1500;
    camera.backgroundColor = {0.55f, 0.74f, 0.92f, 1};
    eye.transform().setPosition(start - ahead * (0.25f * span + 25) + wr::math::kUp * (0.45f * span + 30));
    eye.transform().lookAt(start + way * 0.55f);
    engine.setRenderer(&gl);
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60);
    int w = 0, h = 0;
    const auto pixels = gl.readScreen(w, h);
    const std::string name = pictureName(level);
    const fs::path file = root / kFolder / name;
    if (!wr::writeScreenshotPng(file.string(), w / 2, h / 2, halve(pixels, w, h), error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    record[name] = {{"from", sourcesOf(root, level)}, {"picture", fingerprint({readFile(file)})}};
    std::printf("wrote %s/%s\n", kFolder, name.c_str());
  }
  engine.setRenderer(nullptr);
  std::ofstream(root / kFolder / "pictures.json") << record.dump(1) << "\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--check")) {
    std::fprintf(stderr, "usage: wr_level_pictures ROOT [--check]\n");
    return 2;
  }
  const fs::path root = argv[1];
  if (argc == 3) return check(root);
  return draw(root) ? 0 : 1;
}
