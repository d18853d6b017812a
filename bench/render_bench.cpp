// One drawn frame with SDL's software renderer at 540x960: a 9x9 field's worth of cells and
// items (the items falling, the top row still entering under the field mask), a few
// spinning effects, a lightning line and the labels of the level screen.
//
// GLIMMERDALE_RENDER_SHOT=<file.png> writes the frame to a picture first.
//
// The program needs the SDL backend (gd_sdl) linked in; built without it, it only says so.
#include <benchmark/benchmark.h>

#if __has_include(<SDL.h>)
#include "platform/Atlas.h"
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr int kCols = 9, kRows = 9;
constexpr float kCell = 1.2f;

struct Frame {
  Engine engine;
  sdl::SdlPtr<SDL_Surface> surface;
  sdl::SdlPtr<SDL_Renderer> sdlRenderer;
  std::unique_ptr<sdl::SdlRenderer> renderer;
  std::vector<Transform*> items;
  std::vector<Transform*> effects;
  TextLabel* score = nullptr;
  LineRenderer* lightning = nullptr;
  int tick = 0;

  explicit Frame(bool withMask) {
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    sdlRenderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
    SDL_SetRenderDrawBlendMode(sdlRenderer.get(), SDL_BLENDMODE_BLEND);
    renderer = std::make_unique<sdl::SdlRenderer>(sdlRenderer.get());
    Camera::SetScreenSize(kWidth, kHeight);
    Scene& scene = engine.scene();

    GameObject* cam = scene.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    auto* c = cam->AddComponent<Camera>();
    c->orthographicSize = 5.3f;
    c->backgroundColor = Rgb(0x2a1c48);

    // The field, scaled to fit the portrait screen as the game fits it.
    GameObject* field = scene.CreateObject("Field");
    const float fit = 5.6f / (kCols * kCell);
    field->transform().SetLocalScale({fit, fit, 1});
    field->transform().SetPosition({0, -0.6f, 0});
    auto cellAt = [&](int col, int row) {
      return Vector3{(float(col) - (kCols - 1) / 2.f) * kCell, (float(row) - (kRows - 1) / 2.f) * kCell, 0};
    };
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) {
        GameObject* cell = scene.CreateObject("cell", &field->transform());
        cell->transform().SetLocalPosition(cellAt(col, row));
        auto* r = cell->AddComponent<SpriteRenderer>();
        r->sprite = (row + col) % 2 ? "cell_1" : "cell_0";
      }
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) {
        GameObject* item = scene.CreateObject("item", &field->transform());
        item->transform().SetLocalPosition(cellAt(col, row));
        item->transform().SetLocalScale({0.42f, 0.42f, 1});
        auto* r = item->AddComponent<SpriteRenderer>();
        r->sprite = "item_" + std::to_string((row * 7 + col * 3) % 6);
        r->sortingOrder = 2;
        if (row == kRows - 1) r->sortingLayerName = "Item mask";  // just made, entering from above
        items.push_back(&item->transform());
      }
    // Effects play where items are destroyed, in the field's space.
    const char* fx[] = {"spark", "explosion", "splash", "score_star"};
    for (int i = 0; i < 4; ++i) {
      GameObject* e = scene.CreateObject("effect", &field->transform());
      e->transform().SetLocalPosition(cellAt(1 + 2 * i, 2 + 3 * (i % 2)));
      auto* r = e->AddComponent<SpriteRenderer>();
      r->sprite = fx[i];
      r->sortingOrder = 10;
      r->color = {1, 1, 1, 0.8f};
      effects.push_back(&e->transform());
    }
    GameObject* bolt = scene.CreateObject("lightning");
    lightning = bolt->AddComponent<LineRenderer>();
    lightning->SetPositionCount(8);
    lightning->width = 0.08f;
    lightning->color = {0.8f, 0.9f, 1, 0.9f};
    lightning->sortingOrder = 11;

    auto label = [&](const char* text, Vector3 at, int size) {
      GameObject* go = scene.CreateObject("label");
      go->transform().SetPosition(at);
      auto* t = go->AddComponent<TextLabel>();
      t->text = text;
      t->fontSize = size;
      t->outlineWidth = 3;
      t->outlineColor = Rgb(0x3a2458);
      return t;
    };
    score = label("12345", {-1.5f, 4.5f, 0}, 48);
    label("25", {1.8f, 4.5f, 0}, 56);
    label("Level 12", {0, 3.6f, 0}, 40);
    label("Collect 30", {0, -4.4f, 0}, 36);

    if (withMask) {
      const float half = kCols * kCell * fit / 2;
      const Rect area{-half, -0.6f - half, 2 * half, 2 * half};
      renderer->SetMaskRect(&area, "Item mask");
    }
    Step();
  }

  // Items fall a little each frame (wrapping round), effects spin and pulse, the bolt
  // flickers; the score changes now and then (a new text picture).
  void Step() {
    ++tick;
    const float fall = 0.06f * float(tick % 20);
    for (size_t i = 0; i < items.size(); ++i) {
      Vector3 p = items[i]->localPosition();
      const int row = int(i) / kCols;
      p.y = (float(row) - (kRows - 1) / 2.f) * kCell - fall;
      items[i]->SetLocalPosition(p);
    }
    for (size_t i = 0; i < effects.size(); ++i) {
      effects[i]->SetRotation(float(tick * 7 + int(i) * 40));
      const float s = 0.8f + 0.2f * std::sin(float(tick) * 0.3f + float(i));
      effects[i]->SetLocalScale({s, s, 1});
    }
    for (size_t i = 0; i < lightning->positionCount(); ++i)
      lightning->SetPosition(i, {-2.5f + 0.7f * float(i), 1.f + 0.25f * std::sin(float(tick + int(i) * 5)), 0});
    if (tick % 30 == 0) score->SetText(std::to_string(12345 + tick));
  }
};

void BM_DrawFieldFrame(benchmark::State& state) {
  Frame f(state.range(0) != 0);
  f.renderer->Draw(f.engine);  // page textures are made in the first frame
  if (const char* shot = std::getenv("GLIMMERDALE_RENDER_SHOT")) sdl::SaveScreenshot(f.sdlRenderer.get(), shot);
  for (auto _ : state) {
    f.Step();
    f.renderer->Draw(f.engine);
    SDL_RenderFlush(f.sdlRenderer.get());
  }
  const auto& s = f.renderer->stats();
  state.SetLabel(std::to_string(s.sprites) + " sprites, " + std::to_string(s.labels) + " labels, " +
                 std::to_string(s.lines) + " line");
}
BENCHMARK(BM_DrawFieldFrame)->ArgName("mask")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

#else

namespace {
void BM_DrawFieldFrame(benchmark::State& state) {
  for (auto _ : state) {
  }
  state.SkipWithError("built without the SDL backend: link gd_sdl into render_bench");
}
BENCHMARK(BM_DrawFieldFrame);
}  // namespace

#endif

BENCHMARK_MAIN();
