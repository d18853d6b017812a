/*
 * Writes RGBA pixels held in memory to PNG files. Every save ends in SavePng, which wraps the
 * caller's buffer in a surface without copying it; a canvas or a single page goes straight there,
 * while several pages are first stacked in a temporary buffer. Failures leave through Fail, so
 * each is logged even when the caller passes no error string.
 */
#include "platform/sdl/AtlasPng.h"

#include "platform/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::sdl {

namespace {
// Logs before the move, which may empty why. The constant false lets callers return the result
// directly.
bool Fail(std::string* error, std::string why) {
  Log::Error("PNG: {}", why);
  if (error) *error = std::move(why);
  return false;
}
}  // namespace

bool SavePng(const uint8_t* rgba, int width, int height, int pitch, const std::string& path, std::string* error) {
  if (!rgba || width <= 0 || height <= 0) return Fail(error, "nothing to write to " + path);
  // SDL only reads the pixels here; the surface does not own them.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, pitch,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return Fail(error, std::string("cannot make a surface: ") + SDL_GetError());
  // The result is kept so that the surface is freed on success and failure alike.
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) return Fail(error, "cannot write " + path + ": " + IMG_GetError());
  return true;
}

bool SaveCanvasPng(const Canvas& canvas, const std::string& path, std::string* error) {
  return SavePng(canvas.data(), canvas.width(), canvas.height(), canvas.width() * 4, path, error);
}

bool SaveAtlasPagePng(const Atlas& atlas, int page, const std::string& path, std::string* error) {
  if (page < 0 || page >= atlas.pageCount()) return Fail(error, "the atlas has no page " + std::to_string(page));
  const AtlasPage& p = atlas.page(page);
  return SavePng(p.data(), p.width, p.height, p.pitch(), path, error);
}

bool SaveAtlasPng(const Atlas& atlas, const std::string& path, std::string* error) {
  if (atlas.pageCount() == 0) return Fail(error, "the atlas is empty");
  if (atlas.pageCount() == 1) return SaveAtlasPagePng(atlas, 0, path, error);
  int width = 0, height = 0;
  for (int i = 0; i < atlas.pageCount(); ++i) {
    width = std::max(width, atlas.page(i).width);
    height += atlas.page(i).height;
  }
  // Pages of 512x512 and 256x128 give a 512x640 picture; the zero fill leaves the space right of
  // the narrower page transparent.
  std::vector<uint8_t> all(size_t(width) * size_t(height) * 4, 0);
  size_t row = 0;
  for (int i = 0; i < atlas.pageCount(); ++i) {
    const AtlasPage& p = atlas.page(i);
    // y restarts with each page while row runs on, so the next page lands directly below. Each
    // copy takes p.pitch() bytes, which must fit in width * 4.
    for (int y = 0; y < p.height; ++y, ++row)
      std::memcpy(all.data() + row * size_t(width) * 4, p.data() + size_t(y) * size_t(p.pitch()), size_t(p.pitch()));
  }
  return SavePng(all.data(), width, height, width * 4, path, error);
}

}  // namespace platform::sdl
