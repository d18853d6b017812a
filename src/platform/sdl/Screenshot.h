#pragma once
// Reading back what the renderer drew: as pixels for checks, or as a PNG file.
// Read before SDL_RenderPresent: after presenting, the back buffer's contents are undefined.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::sdl {

struct Pixels {
  struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
  };
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top, 4 bytes a pixel, alpha always 255

  bool empty() const { return width <= 0 || height <= 0; }
  // Outside the picture: all zero.
  Rgba At(int x, int y) const;
};

// The whole render target. False (with the reason in `error` when given) on failure.
bool ReadPixels(SDL_Renderer* renderer, Pixels& out, std::string* error = nullptr);
// The render target as a PNG file (SDL2_image).
bool SaveScreenshot(SDL_Renderer* renderer, const std::string& path, std::string* error = nullptr);
bool SavePixels(const Pixels& pixels, const std::string& path, std::string* error = nullptr);

}  // namespace platform::sdl
