// The real program opens its window (under SDL's offscreen driver), runs a number of
// frames and saves the last one: the field is drawn where the camera puts it.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Window, ShowsALevelsFieldAndSavesTheFrame) {
  const fs::path dir = fs::temp_directory_path() / ("gd-window-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path shot = dir / "frame.png";
  // Software rendering without GL, so that no system driver is loaded into the run.
  const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ") +
                          "SDL_FRAMEBUFFER_ACCELERATION=0 '" + GD_GAME_BINARY + "' --content '" + GD_CONTENT_DIR +
                          "' --data '" + dir.string() + "' --level 1 --seed 3 --frames 90 --screenshot '" +
                          shot.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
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
  // The camera centres the field: its middle row holds items of several colours, while
  // the bottom edge is plain background.
  std::set<uint32_t> middle;
  for (int x = 20; x < 520; x += 4) middle.insert(pixel(x, 480) & 0xF0F0F0);
  EXPECT_GT(middle.size(), 12u) << "items of several colours across the field's middle";
  std::set<uint32_t> bottom;
  for (int x = 0; x < 540; x += 4) bottom.insert(pixel(x, 955));
  EXPECT_EQ(bottom.size(), 1u) << "the background below the field";
  SDL_FreeSurface(img);
  fs::remove_all(dir);
}

}  // namespace
