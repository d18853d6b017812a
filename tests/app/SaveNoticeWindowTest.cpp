// A data folder the store cannot be made in (a folder stands where its file belongs): the
// window opens all the same, tells the player once, in the player's language, that progress
// cannot be saved, and plays on after the notice has gone.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using app_test::Rgb;
using app_test::Shot;
namespace fs = std::filesystem;

// The notice's dark ribbon across the lower part of the view.
bool Navy(Rgb c) { return c.r < 70 && c.g < 80 && c.b > 50 && c.b > c.r + 15; }
constexpr int kX0 = 20, kY0 = 750, kX1 = 520, kY1 = 795;

TEST(SaveNoticeWindow, AnUnwritableDataFolderIsToldOnceInThePlayersLanguage) {
  const fs::path dir = fs::temp_directory_path() / ("gd-save-notice-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data" / "prefs.sqlite");
  // A debug build speaks the debug settings' test language, as the editor does: each run
  // names the same language there as in its environment, so every build speaks it.
  fs::copy(GD_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
  const fs::path settings = dir / "content" / "Scriptable" / "DebugSettings.json";
  std::ifstream in(settings);
  const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string from = "\"TestLanguage\": \"English\"";
  ASSERT_NE(shipped.find(from), std::string::npos);
  auto testLanguage = [&](const std::string& name) {
    std::string text = shipped;
    text.replace(text.find(from), from.size(), "\"TestLanguage\": \"" + name + "\"");
    std::ofstream(settings, std::ios::trunc) << text;
  };
  auto run = [&](const std::string& lang, const fs::path& early, const fs::path& late) {
    const std::string cmd =
        "LANG=" + lang + " LC_ALL=" + lang +
        " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 '" +
        GD_GAME_BINARY + "' --content '" + (dir / "content").string() + "' --data '" + (dir / "data").string() +
        "' --seed 3 --frames 440 --screenshot-at 30:" + early.string() + " --screenshot-at 430:" + late.string() +
        " 2>/dev/null";
    return std::system(cmd.c_str());
  };
  const fs::path en = dir / "en.png", enLate = dir / "en-late.png", de = dir / "de.png", deLate = dir / "de-late.png";
  testLanguage("English");
  ASSERT_EQ(run("C", en, enLate), 0) << "the game runs on without its store";
  testLanguage("German");
  ASSERT_EQ(run("de_DE.UTF-8", de, deLate), 0);

  Shot e(en), el(enLate), d(de), dl(deLate);
  ASSERT_TRUE(e.ok() && el.ok() && d.ok() && dl.ok());
  const int area = (kX1 - kX0) * (kY1 - kY0);
  EXPECT_GT(e.Count(kX0, kY0, kX1, kY1, Navy), area / 2) << "the notice is shown";
  EXPECT_GT(d.Count(kX0, kY0, kX1, kY1, Navy), area / 2);
  EXPECT_LT(el.Count(kX0, kY0, kX1, kY1, Navy), area / 10) << "and gone six seconds later";
  EXPECT_LT(dl.Count(kX0, kY0, kX1, kY1, Navy), area / 10);
  // Its words differ between the languages (the ribbon's text lines).
  EXPECT_GT(e.Differing(d, kX0, 690, kX1, 800), 2000) << "the German notice reads otherwise";
  fs::remove_all(dir);
}

}  // namespace
