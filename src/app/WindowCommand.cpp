// The game window.
#include "app/Commands.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL_ttf.h>

#include <chrono>
#include <iostream>

namespace glimmerdale::app {

namespace {

struct TtfSession {
  bool ok = TTF_Init() == 0;
  ~TtfSession() { if (ok) TTF_Quit(); }
};

void DrawText(SDL_Renderer* r, TTF_Font* font, int cx, int y, const std::string& text, SDL_Color c) {
  if (!font || text.empty()) return;
  platform::sdl::SdlPtr<SDL_Surface> s(TTF_RenderUTF8_Blended(font, text.c_str(), c));
  if (!s) return;
  platform::sdl::SdlPtr<SDL_Texture> t(SDL_CreateTextureFromSurface(r, s.get()));
  SDL_Rect dst{cx - s->w / 2, y, s->w, s->h};
  SDL_RenderCopy(r, t.get(), nullptr, &dst);
}

}  // namespace

int RunWindow(const CommonOptions& o) {
  platform::sdl::SdlVideo video;
  if (!video.ok()) {
    std::cerr << "glimmerdale: no display to open the game window on (" << video.error() << ")\n";
    return 1;
  }
  std::string error;
  auto window = platform::sdl::Window::Open({}, error);
  if (!window) {
    std::cerr << "glimmerdale: cannot open the game window (" << error << ")\n";
    return 1;
  }
  TtfSession ttf;
  TTF_Font* title = ttf.ok ? TTF_OpenFont(DEJAVU_FONT, 48) : nullptr;
  TTF_Font* body = ttf.ok ? TTF_OpenFont(DEJAVU_FONT, 22) : nullptr;
  if (!title) platform::Log::Warn("font {} not loaded: {}", DEJAVU_FONT, TTF_GetError());

  platform::Engine engine;
  const size_t levelCount = platform::Resources::List("Levels").size();
  auto last = std::chrono::steady_clock::now();
  bool running = true;
  bool paused = false;
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_APP_WILLENTERBACKGROUND: paused = true; break;
        case SDL_APP_DIDENTERFOREGROUND: paused = false; break;
        case SDL_KEYDOWN:
          if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) running = false;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) paused = true;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) paused = false;
          break;
        default: break;
      }
    }
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (!paused) engine.Step(dt);

    SDL_Renderer* r = window->renderer();
    int w = 0, h = 0;
    window->DrawableSize(w, h);
    SDL_SetRenderDrawColor(r, 34, 22, 64, 255);
    SDL_RenderClear(r);
    DrawText(r, title, w / 2, h / 3, "Glimmerdale", {255, 226, 120, 255});
    DrawText(r, body, w / 2, h / 3 + 80, std::to_string(levelCount) + " levels", {230, 230, 255, 255});
    DrawText(r, body, w / 2, h - 80, "Esc quits", {170, 170, 210, 255});
    SDL_RenderPresent(r);
    if (paused) SDL_Delay(50);
  }
  if (title) TTF_CloseFont(title);
  if (body) TTF_CloseFont(body);
  (void)o;
  return 0;
}

}  // namespace glimmerdale::app
