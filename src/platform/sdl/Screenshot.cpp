/*
 * Copies the renderer's current output into a Pixels buffer and writes such buffers as PNG files.
 * SaveScreenshot chains the two steps through a local buffer, while callers that want to check
 * pixels can stop after ReadPixels. Each step reports failure by returning false and filling error
 * when given.
 */
#include "platform/sdl/Screenshot.h"

#include "platform/sdl/SdlWindow.h"

#include <SDL_image.h>

namespace platform::sdl {

Pixels::Rgba Pixels::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  // With a width of 10, pixel (3, 2) is number 23 and starts at byte 92.
  const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

bool ReadPixels(SDL_Renderer* renderer, Pixels& out, std::string* error) {
  int w = 0, h = 0;
  if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
    if (error) *error = renderer ? SDL_GetError() : "no renderer";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(size_t(w) * size_t(h) * 4, 0);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) != 0) {
    if (error) *error = SDL_GetError();
    // The size was already set above; resetting it makes empty() true, so SavePixels refuses the
    // failed read.
    out = {};
    return false;
  }
  // What blending left in the target's alpha means nothing on screen.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

bool SavePixels(const Pixels& px, const std::string& path, std::string* error) {
  if (px.empty()) {
    if (error) *error = "no pixels";
    return false;
  }
  SdlPtr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px.rgba.data()), px.width, px.height,
                                                           32, px.width * 4, SDL_PIXELFORMAT_RGBA32));
  if (!s || IMG_SavePNG(s.get(), path.c_str()) != 0) {
    // A null s means the surface failed; otherwise the PNG writer did.
    if (error) *error = s ? IMG_GetError() : SDL_GetError();
    return false;
  }
  return true;
}

bool SaveScreenshot(SDL_Renderer* renderer, const std::string& path, std::string* error) {
  Pixels px;
  return ReadPixels(renderer, px, error) && SavePixels(px, path, error);
}

}  // namespace platform::sdl
