#include "app/Commands.h"

#include <cstdlib>
#include <SDL.h>

#include <system_error>

namespace glimmerdale::app {

namespace fs = std::filesystem;

namespace {

// The folder the program was started from (SDL's base path), or argv[0]'s.
fs::path ProgramDir(const char* argv0) {
  if (char* base = SDL_GetBasePath()) {
    fs::path dir(base);
    SDL_free(base);
    return dir;
  }
  std::error_code ec;
  return fs::weakly_canonical(fs::path(argv0), ec).parent_path();
}

bool IsContent(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "Levels", ec);
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

std::vector<fs::path> ContentCandidates(const char* argv0) {
  const fs::path program = ProgramDir(argv0);
  // Installed: <prefix>/bin/glimmerdale reads <prefix>/share/glimmerdale/content.
  std::vector<fs::path> dirs{(program / GD_CONTENT_FROM_PROGRAM).lexically_normal()};
#ifdef GD_DEV_CONTENT
  // A development build run from its own build folder reads the source tree's content, so
  // an edited level shows at the next start; a copy installed from it never does.
  if (SameFolder(program, GD_BUILD_PROGRAM_DIR)) dirs.push_back(fs::path(GD_SOURCE_DIR) / "content");
#endif
  return dirs;
}

std::optional<fs::path> DefaultContentDir(const char* argv0) {
  for (const fs::path& dir : ContentCandidates(argv0))
    if (IsContent(dir)) return dir;
  return std::nullopt;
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

fs::path CacheDir() {
  // The desktop's rule for caches: $XDG_CACHE_HOME, else ~/.cache.
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return fs::path(xdg) / "glimmerdale";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return fs::path(home) / ".cache" / "glimmerdale";
  return {};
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
