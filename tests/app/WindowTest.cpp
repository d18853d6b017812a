// The real program opens its window (under SDL's offscreen driver), runs a number of
// frames and saves the last one; its scripting options refuse what they cannot play.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GameRun {
  fs::path dir = fs::temp_directory_path() / ("gd-window-" + std::to_string(::getpid()));
  GameRun() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~GameRun() { fs::remove_all(dir); }
  // Software rendering without GL, so that no system driver is loaded into the run.
  int Game(const std::string& args) const {
    const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ") +
                            "SDL_FRAMEBUFFER_ACCELERATION=0 '" + GD_GAME_BINARY + "' --content '" + GD_CONTENT_DIR +
                            "' --data '" + (dir / "data").string() + "' --seed 3 " + args + " 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
};

TEST(Window, OpensOnALevelsStartAndSavesTheFrame) {
  GameRun run;
  const fs::path shot = run.dir / "frame.png";
  ASSERT_EQ(run.Game("--no-map --level 2 --frames 40 --screenshot '" + shot.string() + "'"), 0);
  ASSERT_TRUE(fs::exists(shot));

  SDL_Surface* raw = IMG_Load(shot.string().c_str());
  ASSERT_NE(raw, nullptr) << IMG_GetError();
  SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->w, 540);
  EXPECT_EQ(img->h, 960);
  auto pixel = [&](int x, int y) {
    const auto* p = static_cast<const Uint8*>(img->pixels) + y * img->pitch + x * 4;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  };
  // The level start stands in the middle of the view, its panel light; without the map
  // the rest of the view is the dimmed plain background.
  int light = 0;
  for (int x = 60; x < 480; x += 4) light += ((pixel(x, 560) >> 16) & 0xff) > 200;
  EXPECT_GT(light, 80) << "the level start's panel across the middle";
  std::set<uint32_t> bottom;
  for (int x = 0; x < 540; x += 4) bottom.insert(pixel(x, 955));
  EXPECT_EQ(bottom.size(), 1u) << "the background below the panel";
  SDL_FreeSurface(img);
}

TEST(Window, ScriptingOptionsRefuseWhatTheyCannotPlay) {
  GameRun run;
  const fs::path script = run.dir / "script.json";
  struct Case {
    const char* file;
    const char* args;
  };
  for (const Case c : {Case{R"([{"frame": 1, "do": "jump", "at": [1, 1]}])", ""},
                       Case{R"([{"frame": 1, "do": "tap"}])", ""},
                       Case{R"([{"frame": 1, "do": "key", "key": "NoSuchKey"}])", ""},
                       Case{R"({"events": 3})", ""},
                       Case{"[]", "--screenshot-at nine:frame.png"},
                       Case{"[]", "--screenshot-at 9"}}) {
    SCOPED_TRACE(std::string(c.file) + " " + c.args);
    std::ofstream(script) << c.file;
    EXPECT_EQ(run.Game("--frames 2 --input-script '" + script.string() + "' " + c.args), 2);
  }
}

}  // namespace
