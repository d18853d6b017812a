// The settings screen and the quit confirmation in the real window (SDL's offscreen
// driver), driven by injected taps and keys: the gear on the map opens the settings, the
// German button switches every label at once, Esc closes the settings and then asks
// whether to quit, and "Quit" ends the program with status 0.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using app_test::ClaimedToday;
using app_test::Rgb;
using app_test::Shot;
namespace fs = std::filesystem;

constexpr const char* kScript = R"([
  {"frame": 30, "do": "tap", "at": {"object": "MapBar/Content/SettingsButton"}},
  {"frame": 70, "do": "tap", "at": {"object": "Settings/Languages/Lang_DE"}},
  {"frame": 110, "do": "key", "key": "Escape"},
  {"frame": 140, "do": "key", "key": "Escape"},
  {"frame": 190, "do": "tap", "at": {"object": "ExitPanel/Quit"}}
])";

// Pixels that differ clearly between two shots in a box.
int Changed(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb p = a.At(x, y), q = b.At(x, y);
      n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 90;
    }
  return n;
}

bool Cream(Rgb c) { return c.r > 220 && c.g > 200 && c.b > 170; }

TEST(SettingsWindow, TheLanguageSwitchesTheLabelsAndQuitAsksFirst) {
  const fs::path dir = fs::temp_directory_path() / ("gd-settings-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "script.json") << kScript;
  ClaimedToday(dir / "data");
  const fs::path map = dir / "map.png", english = dir / "english.png", german = dir / "german.png",
                 closed = dir / "closed.png", ask = dir / "ask.png", never = dir / "never.png";
  const std::string cmd =
      std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ") +
      "SDL_FRAMEBUFFER_ACCELERATION=0 LANG=C LC_ALL=C '" + GD_GAME_BINARY + "' --content '" + GD_CONTENT_DIR +
      "' --data '" + (dir / "data").string() + "' --seed 3 --frames 600 --input-script '" +
      (dir / "script.json").string() + "' --screenshot-at 20:" + map.string() + " --screenshot-at 60:" +
      english.string() + " --screenshot-at 100:" + german.string() + " --screenshot-at 130:" + closed.string() +
      " --screenshot-at 170:" + ask.string() + " --screenshot-at 590:" + never.string() + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "the quit confirmed ends the program normally";

  Shot m(map), en(english), de(german), c(closed), q(ask);
  ASSERT_TRUE(m.ok() && en.ok() && de.ok() && c.ok() && q.ok());
  // The settings' cream panel over the map.
  EXPECT_LT(m.Count(60, 300, 480, 700, Cream), 5000) << "the map alone";
  EXPECT_GT(en.Count(60, 300, 480, 700, Cream), 40000) << "the settings panel";
  // German: the title and the labels read otherwise; the panel stays where it was.
  EXPECT_GT(Changed(en, de, 60, 130, 480, 200), 300) << "the title changed its text";
  EXPECT_GT(Changed(en, de, 60, 580, 480, 700), 200) << "the cloud labels changed theirs";
  EXPECT_GT(de.Count(60, 300, 480, 700, Cream), 40000);
  // Esc closed the settings; the next Esc on the bare map asked before quitting.
  EXPECT_LT(c.Count(60, 300, 480, 700, Cream), 5000) << "the settings closed";
  EXPECT_GT(q.Count(60, 380, 480, 560, Cream), 20000) << "the quit question's panel";
  EXPECT_FALSE(fs::exists(never)) << "the program ended at the quit, long before its last frame";
  fs::remove_all(dir);
}

}  // namespace
