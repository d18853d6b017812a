#pragma once
// A hidden SDL window with the software renderer, a small atlas of plain pictures, and
// helpers to build a scene and read back what was drawn.
#include "platform/Atlas.h"
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace sdltest {

using namespace platform;
using platform::sdl::Pixels;

// Runs straight from a shell too (CTest sets these for every test).
// The software renderer's window surface would otherwise first try a GL texture through
// EGL, which loads the system's GL drivers (and their leaks) for nothing.
inline void UseHeadlessDrivers() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

inline Canvas Solid(int w, int h, Rgba8 c) {
  Canvas k(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) k.Set(x, y, c);
  return k;
}

// "white": 100x100 (one world unit); "bar": 100x20 with its pivot on its left end;
// "halves": red left half, blue right half; "framed": 40x40, a 10-pixel red frame round a
// green middle, sliced at 10 pixels.
inline const Atlas& TestAtlas() {
  static const Atlas atlas = [] {
    AtlasBuilder b;
    b.Add("white", Solid(100, 100, {255, 255, 255, 255}));
    b.Add("bar", Solid(100, 20, {255, 255, 255, 255}), {.pivot = {0.f, 0.5f}});
    Canvas halves = Solid(100, 100, {255, 0, 0, 255});
    for (int y = 0; y < 100; ++y)
      for (int x = 50; x < 100; ++x) halves.Set(x, y, {0, 0, 255, 255});
    b.Add("halves", halves);
    Canvas framed = Solid(40, 40, {255, 0, 0, 255});
    for (int y = 10; y < 30; ++y)
      for (int x = 10; x < 30; ++x) framed.Set(x, y, {0, 255, 0, 255});
    b.Add("framed", framed, {.border = {10, 10, 10, 10}});
    return b.Build(1);
  }();
  return atlas;
}

inline std::filesystem::path OutputDir() {
  auto dir = std::filesystem::temp_directory_path() / "glimmerdale_sdl_tests";
  std::filesystem::create_directories(dir);
  return dir;
}

// Screen 200x400 under a camera at the origin with orthographicSize 2: 100 pixels a world
// unit, world (x, y) at pixel (100 + 100x, 200 - 100y).
struct SdlScene : ::testing::Test {
  static constexpr int kW = 200, kH = 400;
  std::unique_ptr<sdl::SdlVideo> video;
  std::unique_ptr<sdl::Window> window;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<sdl::SdlRenderer> renderer;
  Camera* camera = nullptr;

  void SetUp() override {
    UseHeadlessDrivers();
    video = std::make_unique<sdl::SdlVideo>();
    ASSERT_TRUE(video->ok()) << video->error();
    std::string error;
    window = sdl::Window::Open({.title = "test", .width = kW, .height = kH, .software = true}, error);
    ASSERT_TRUE(window) << error;
    engine = std::make_unique<Engine>();
    renderer = std::make_unique<sdl::SdlRenderer>(window->renderer(), &TestAtlas());
    GameObject* cam = engine->scene().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 2;
    camera->backgroundColor = {0, 0, 0, 1};
  }
  void TearDown() override {
    renderer.reset();
    engine.reset();
    window.reset();
    video.reset();
  }

  SpriteRenderer* AddSprite(const std::string& sprite, Vector3 at, Color color = Color::white(), Vector2 size = {},
                            Transform* parent = nullptr) {
    GameObject* go = engine->scene().CreateObject(sprite, parent);
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = sprite;
    r->color = color;
    r->size = size;
    return r;
  }

  // Draws the scene and reads it back; also writes it to <tmp>/glimmerdale_sdl_tests/<name>.png.
  Pixels Draw(const std::string& name = {}) {
    renderer->Draw(*engine);
    Pixels px;
    std::string error;
    EXPECT_TRUE(sdl::ReadPixels(window->renderer(), px, &error)) << error;
    if (!name.empty()) sdl::SavePixels(px, (OutputDir() / (name + ".png")).string());
    return px;
  }

  // Pixel of a world point.
  static Vector2Int P(float x, float y) { return {int(100 + 100 * x), int(200 - 100 * y)}; }
};

inline bool Near(Pixels::Rgba p, int r, int g, int b, int tol = 8) {
  return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
}

}  // namespace sdltest
