// The installed game: `cmake --install` to a prefix, the prefix moved to another folder,
// and the program started from its bin folder away from the source tree opens the map
// with its levels and labels; without its installed content it says so instead of
// reaching back into the source tree. The developer keys are off unless --dev is given.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

int Sh(const std::string& cmd) {
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string Slurp(const fs::path& f) {
  std::ifstream in(f);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Pixels of the whole picture that pass `pred`, and of the box [x0, x1) x [y0, y1).
int Count(SDL_Surface* img, const std::function<bool(int, int, int)>& pred, int x0 = 0, int y0 = 0, int x1 = -1,
          int y1 = -1) {
  if (x1 < 0) x1 = img->w;
  if (y1 < 0) y1 = img->h;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const auto* p = static_cast<const Uint8*>(img->pixels) + y * img->pitch + x * 4;
      n += pred(p[0], p[1], p[2]);
    }
  return n;
}

struct Installed : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("gd-install-" + std::to_string(::getpid()));
  fs::path prefix = dir / "prefix";
  fs::path moved = dir / "elsewhere" / "games";
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "elsewhere");
    ASSERT_EQ(Sh(std::string("'") + GD_CMAKE_COMMAND + "' --install '" + GD_BUILD_DIR + "' --prefix '" +
                 prefix.string() + "' >'" + (dir / "install.log").string() + "' 2>&1"),
              0)
        << Slurp(dir / "install.log");
    fs::copy(prefix, moved, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Runs the moved program from a folder outside the source tree; its log goes to log.
  // Leaks left by libraries the SDL backends unload do not fail it under the sanitizers.
  int Game(const std::string& args) const {
    return Sh("cd '" + dir.string() + "' && LSAN_OPTIONS=exitcode=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software '" +
              (moved / "bin" / "glimmerdale").string() + "' --data '" + (dir / "data").string() + "' " + args + " 2>'" +
              (dir / "log").string() + "' >/dev/null");
  }
  std::string Log() const { return Slurp(dir / "log"); }
};

TEST_F(Installed, TheMovedProgramOpensTheMapWithLevelsAndLabels) {
  for (const char* f : {"share/applications/tarn.glimmerdale.desktop", "share/metainfo/tarn.glimmerdale.metainfo.xml",
                        "share/man/man6/glimmerdale.6", "share/icons/hicolor/64x64/apps/tarn.glimmerdale.png",
                        "share/glimmerdale/content/Fonts/DejaVuSans.ttf", "share/glimmerdale/content/Levels/Level_1.json"})
    EXPECT_TRUE(fs::is_regular_file(moved / f)) << f;

  const fs::path shot = dir / "map.png";
  ASSERT_EQ(Game("-v --seed 2 --frames 30 --screenshot '" + shot.string() + "'"), 0) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("content folder: " + (moved / "share/glimmerdale/content").string()), std::string::npos) << log;
  EXPECT_EQ(log.find("font"), std::string::npos) << log;

  SDL_Surface* raw = IMG_Load(shot.string().c_str());
  ASSERT_NE(raw, nullptr) << IMG_GetError();
  SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  ASSERT_NE(img, nullptr);
  // The locked levels' silver markers (a map without levels shows about 400 such pixels
  // in its scenery; with them about 3000).
  const int silver = Count(img, [](int r, int g, int b) { return std::abs(r - g) < 12 && std::abs(g - b) < 16 && r > 140 && r < 215; });
  EXPECT_GT(silver, 2000) << "the locked levels' markers";
  // The gem counter's number, white on the counter's dark panel.
  const int digits = Count(img, [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; }, 80, 25, 180, 70);
  EXPECT_GT(digits, 40) << "the gem counter's label";
  SDL_FreeSurface(img);
}

TEST_F(Installed, WithoutItsContentItSaysWhereItLooked) {
  fs::remove_all(moved / "share/glimmerdale/content");
  EXPECT_EQ(Game("--frames 2"), 1);
  const std::string log = Log();
  EXPECT_NE(log.find("no content folder found"), std::string::npos) << log;
  EXPECT_EQ(log.find(GD_CONTENT_DIR), std::string::npos) << "the source tree is for development runs only: " << log;
}

}  // namespace
