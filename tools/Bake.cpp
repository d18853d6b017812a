// glimmerdale-bake: build-time pictures made from the game's own art (not installed).
//   glimmerdale-bake icon SIZE FILE   the program's icon, SIZE x SIZE pixels, as PNG
#include "platform/Atlas.h"
#include "platform/Canvas.h"
#include "platform/sdl/AtlasPng.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using platform::Canvas;

// A red gem over the meadow's green on a rounded tile.
Canvas Icon(int size) {
  const float s = float(size);
  Canvas icon(size, size);
  const auto tile = platform::Shape::RoundedRect({s * 0.03f, s * 0.03f}, {s * 0.97f, s * 0.97f}, s * 0.2f);
  icon.Fill(tile, platform::Paint::Linear({0, 0}, {0, s}, platform::Rgb(0x8fd16a), platform::Rgb(0x3f8f3a)));
  const Canvas gem = platform::Atlas::Get().Picture("item_0");
  if (!gem.empty()) {
    const float fit = s * 0.8f / float(std::max(gem.width(), gem.height()));
    const float w = float(gem.width()) * fit, h = float(gem.height()) * fit;
    icon.DrawScaled(gem, {(s - w) * 0.5f, (s - h) * 0.5f, (s + w) * 0.5f, (s + h) * 0.5f});
  }
  return icon;
}

int Usage() {
  std::cerr << "usage: glimmerdale-bake icon SIZE FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "icon") return Usage();
  const int size = std::atoi(argv[2]);
  if (size < 16 || size > 1024) return Usage();
  std::string error;
  if (!platform::sdl::SaveCanvasPng(Icon(size), argv[3], &error)) {
    std::cerr << "glimmerdale-bake: cannot write " << argv[3] << ": " << error << "\n";
    return 1;
  }
  return 0;
}
