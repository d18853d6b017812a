#pragma once
// Writing the atlas (or any canvas) to PNG with SDL2_image, for the `atlas` command and
// for looking at the art. Needs no SDL_Init.
#include "platform/Atlas.h"
#include "platform/Canvas.h"

#include <string>

namespace platform::sdl {

// Straight-alpha RGBA8 rows (`pitch` bytes apart) to a PNG file. False, with the reason in
// `error` when given, on failure.
bool SavePng(const uint8_t* rgba, int width, int height, int pitch, const std::string& path,
             std::string* error = nullptr);
bool SaveCanvasPng(const Canvas& canvas, const std::string& path, std::string* error = nullptr);
bool SaveAtlasPagePng(const Atlas& atlas, int page, const std::string& path, std::string* error = nullptr);
// Every page, one under the other, in one picture.
bool SaveAtlasPng(const Atlas& atlas, const std::string& path, std::string* error = nullptr);

}  // namespace platform::sdl
