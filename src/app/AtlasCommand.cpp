// glimmerdale atlas FILE: the pictures the game draws at start-up, for artists and checks.
#include "app/Commands.h"

#include "platform/Atlas.h"
#include "platform/sdl/AtlasPng.h"

#include <iostream>

namespace glimmerdale::app {

int RunAtlas(const std::string& file) {
  std::string error;
  if (!platform::sdl::SaveAtlasPng(platform::Atlas::Get(), file, &error)) {
    std::cerr << "glimmerdale: cannot write the atlas to " << file << ": " << error << "\n";
    return 1;
  }
  std::cout << "atlas written to " << file << "\n";
  return 0;
}

}  // namespace glimmerdale::app
