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

bool PrepareDataDir(const CommonOptions& o, std::string& error) {
  const fs::path dir = DataDir(o);
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    error = "--data: " + dir.string() + " is a file, not a folder";
    return false;
  }
  fs::create_directories(dir, ec);
  // A folder that cannot be made for want of rights is no reason to stop (the store then
  // lives in memory and says so); a path through a file is plainly wrong.
  if (ec == std::errc::not_a_directory) {
    error = "--data: " + dir.string() + " lies inside a file";
    return false;
  }
  return true;
}

}  // namespace glimmerdale::app
