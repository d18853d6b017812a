#include "platform/sdl/SdlWindow.h"

#include <string>

namespace platform::sdl {

SdlVideo::SdlVideo() {
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error_ = SDL_GetError();
    return;
  }
  // With no display SDL falls back to its offscreen driver; that is a window nobody
  // sees, so it counts only when asked for (tests set SDL_VIDEODRIVER=offscreen).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  std::string d = driver ? driver : "";
  if ((d == "offscreen" || d == "dummy") && !(asked && d == asked)) {
    error_ = "no display (set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen)";
    SDL_Quit();
    return;
  }
  ok_ = true;
}

SdlVideo::~SdlVideo() {
  if (ok_) SDL_Quit();
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  WindowOptions o = options;
  if (const char* driver = SDL_getenv("SDL_RENDER_DRIVER"); driver && *driver && SDL_strcmp(driver, "software") != 0)
    o.software = false;
  // A software window needs no GL: without this SDL loads the system GL drivers even for
  // the offscreen driver, and they leak a little on every window.
  if (o.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  auto w = std::unique_ptr<Window>(new Window());
  w->window_.reset(SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                    o.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!w->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  Uint32 flags = o.software ? SDL_RENDERER_SOFTWARE : (SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  w->renderer_.reset(SDL_CreateRenderer(w->window_.get(), -1, flags));
  if (!w->renderer_) w->renderer_.reset(SDL_CreateRenderer(w->window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!w->renderer_) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(w->renderer_.get(), SDL_BLENDMODE_BLEND);
  return w;
}

void Window::DrawableSize(int& w, int& h) const { SDL_GetRendererOutputSize(renderer_.get(), &w, &h); }

float Window::RefreshRate() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return float(mode.refresh_rate);
  return 60.f;
}

}  // namespace platform::sdl
