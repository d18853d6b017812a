#pragma once
// The SDL2 window: RAII owners of the SDL objects, and the loop that steps an engine at
// the display's rate.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace platform::sdl {

struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
template <class T> using SdlPtr = std::unique_ptr<T, SdlDeleter>;

// SDL_Init / SDL_Quit for the video subsystem.
class SdlVideo {
 public:
  SdlVideo();
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
 private:
  bool ok_ = false;
  std::string error_;
};

struct WindowOptions {
  std::string title = "Glimmerdale";
  int width = 540;    // portrait 9:16
  int height = 960;
  // SDL's software renderer, without GL: the game's 2-D picture is drawn on the CPU
  // (with resampled copies of sprites that keep their size) and only when it changes, so
  // loading a GL driver (on a machine without a GPU, a software GL of 60 MB and a thread
  // per core) buys nothing. SDL_RENDER_DRIVER naming another renderer picks that one.
  bool software = true;
};

class Window {
 public:
  // Null with a reason in `error` when no window can be made (no display, say).
  static std::unique_ptr<Window> Open(const WindowOptions& o, std::string& error);
  SDL_Window* window() const { return window_.get(); }
  SDL_Renderer* renderer() const { return renderer_.get(); }
  // Drawable size in pixels (high-DPI displays give more pixels than window points).
  void DrawableSize(int& w, int& h) const;
  float RefreshRate() const;

 private:
  SdlPtr<SDL_Window> window_;
  SdlPtr<SDL_Renderer> renderer_;
};

}  // namespace platform::sdl
