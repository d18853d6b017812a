#include "app/Commands.h"

#include <SDL.h>

#include <system_error>

namespace glimmerdale::app {

namespace fs = std::filesystem;

fs::path DefaultContentDir(const char* argv0) {
  std::error_code ec;
  // An installed game keeps content/ beside the program; a build tree finds the source's.
  fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
  for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_directory(dir / "content" / "Levels", ec)) return dir / "content";
    if (dir == dir.root_path()) break;
  }
  return fs::path(GD_SOURCE_DIR) / "content";
}

fs::path DataDir(const CommonOptions& o) {
  if (!o.data.empty()) return o.data;
  if (char* p = SDL_GetPrefPath("Glimmerdale", "Glimmerdale")) {
    fs::path dir(p);
    SDL_free(p);
    return dir;
  }
  return fs::current_path() / "glimmerdale-data";
}

}  // namespace glimmerdale::app
