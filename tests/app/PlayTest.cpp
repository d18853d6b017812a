// The real game in its window (SDL's offscreen driver), played by injected pointer
// events: the level start over the map, a tap on Play, a drag that makes a match, the
// complete screen and the walk on the map; and a level lost, which costs a life that
// comes back with time. Screenshots taken on the way are checked by their pixels.
#include "AppTestSupport.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using app_test::ClaimedToday;
using app_test::Rgb;
using app_test::Shot;

// A five-by-five level whose one planned swap, (2,2) with (3,2), lines up the three red
// items the target asks for; its first star is within that one match's score.
constexpr const char* kShortLevel = R"({
  "levelNum": 1,
  "target": {"name": "CollectItems"},
  "limitType": "MOVES", "limit": 5, "colorLimit": 4,
  "star1": 20, "star2": 100, "star3": 300,
  "subTargetsContainers": [
    {"targetTemplate": "Items/Item", "count": 3, "extraObject": "item_0"},
    {"targetTemplate": "Items/Item", "count": 0, "extraObject": "item_1"},
    {"targetTemplate": "Items/Item", "count": 0, "extraObject": "item_2"},
    {"targetTemplate": "Items/Item", "count": 0, "extraObject": "item_3"}
  ],
  "fields": [{
    "subLevel": 1,
    "cellDefaults": {"block": "EmptySquare", "direction": "down"},
    "legend": {
      "a": {"enterSquare": true, "item": {"Color": 1, "ItemType": "NONE", "Texture": "item_1"}},
      "b": {"enterSquare": true, "item": {"Color": 2, "ItemType": "NONE", "Texture": "item_2"}},
      "c": {"enterSquare": true, "item": {"Color": 3, "ItemType": "NONE", "Texture": "item_3"}},
      "0": {"item": {"Color": 0, "ItemType": "NONE", "Texture": "item_0"}},
      "1": {"item": {"Color": 1, "ItemType": "NONE", "Texture": "item_1"}},
      "2": {"item": {"Color": 2, "ItemType": "NONE", "Texture": "item_2"}},
      "3": {"item": {"Color": 3, "ItemType": "NONE", "Texture": "item_3"}}
    },
    "grid": ["abcab", "23123", "00102", "31231", "12312"]
  }]
})";

// Tap Play on the level start, drag the middle row's item one cell right, and from the
// complete screen go back to the map.
constexpr const char* kScript = R"([
  {"frame": 20, "do": "tap", "at": {"object": "MenuPlay/Play"}},
  {"frame": 200, "do": "drag", "at": {"cell": [2, 2]}, "to": {"cell": [3, 2]}, "frames": 8},
  {"frame": 1010, "do": "tap", "at": {"object": "MenuComplete/Map"}}
])";

bool Cream(Rgb c) { return c.r > 220 && c.g > 200 && c.b > 170; }
bool Gold(Rgb c) { return c.r > 200 && c.g > 140 && c.b < 110; }
bool Green(Rgb c) { return c.g > 150 && c.r < 140 && c.b < 140; }
bool Red(Rgb c) { return c.r > 180 && c.g < 90 && c.b < 90; }

TEST(Play, ALevelIsPlayedInTheWindowFromItsStartToTheWalkOnTheMap) {
  const fs::path dir = fs::temp_directory_path() / ("gd-play-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(GD_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
  std::ofstream(dir / "content" / "Levels" / "Level_1.json") << kShortLevel;
  std::ofstream(dir / "script.json") << kScript;
  ClaimedToday(dir / "data");
  const fs::path start = dir / "start.png", before = dir / "before.png", after = dir / "after.png",
                 complete = dir / "complete.png", map = dir / "map.png";

  const std::string cmd =
      std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ") +
      "SDL_FRAMEBUFFER_ACCELERATION=0 '" + GD_GAME_BINARY + "' --content '" + (dir / "content").string() +
      "' --data '" + (dir / "data").string() + "' --level 1 --seed 3 --frames 1200 --input-script '" +
      (dir / "script.json").string() + "' --screenshot-at 15:" + start.string() + " --screenshot-at 190:" +
      before.string() + " --screenshot-at 280:" + after.string() + " --screenshot-at 1000:" + complete.string() + " --screenshot-at 1190:" + map.string() +
      " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  // The level start over the map: a cream panel with the red goal icon and a green play
  // button.
  Shot s(start);
  ASSERT_TRUE(s.ok());
  ASSERT_EQ(s.w(), 540);
  ASSERT_EQ(s.h(), 960);
  EXPECT_GT(s.Count(60, 450, 480, 560, Cream), 10000) << "the level start's panel";
  EXPECT_GT(s.Count(140, 675, 400, 745, Green), 5000) << "its play button";
  EXPECT_GT(s.Count(200, 340, 340, 440, Red), 500) << "the goal icon: the red items";

  // Playing: the field is centred under the counters, items of several colours on its
  // middle row; the counter of moves changes with the match.
  Shot b(before), a(after);
  ASSERT_TRUE(b.ok() && a.ok());
  EXPECT_GT(b.Colours(480), 10u) << "items of several colours across the field's middle";
  EXPECT_GT(a.Colours(480), 10u);
  EXPECT_EQ(b.Count(0, 820, 540, 825, [](Rgb c) { return c.r < 60 && c.g < 50 && c.b < 90; }), 540 * 5)
      << "the background between the field and the buttons below it";
  int changed = 0;
  for (int y = 50; y < 110; ++y)
    for (int x = 30; x < 120; ++x) {
      const Rgb p = b.At(x, y), q = a.At(x, y);
      changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 90;
    }
  EXPECT_GT(changed, 100) << "the moves counter shows another number after the match";
  EXPECT_GT(b.Count(30, 50, 120, 110, [](Rgb c) { return c.r > 220 && c.g < 140 && c.b < 130; }), 100)
      << "with five moves left the counter warns in red";

  // The complete screen: its panel and three gold stars.
  Shot c(complete);
  ASSERT_TRUE(c.ok());
  EXPECT_GT(c.Count(60, 420, 480, 540, Cream), 10000) << "the complete screen's panel";
  for (int x : {150, 270, 390}) EXPECT_GT(c.Count(x - 30, 330, x + 30, 400, Gold), 400) << "a star at x " << x;
  EXPECT_GT(c.Count(140, 570, 400, 630, Green), 5000) << "its next button";

  // Back on the map: level 1 wears its three stars, level 2 is the open one and the
  // character has walked up to it.
  Shot m(map);
  ASSERT_TRUE(m.ok());
  EXPECT_GT(m.Count(225, 670, 312, 715, Gold), 600) << "three stars under level 1";
  EXPECT_GT(m.Count(360, 465, 420, 525, [](Rgb p) { return p.r > 200 && p.g < 120 && p.b > 120; }), 800)
      << "level 2's marker in the colour of the level to play";
  EXPECT_GT(m.Count(355, 395, 425, 470, [](Rgb p) { return p.b > 170 && p.r > 90 && p.r < 190 && p.g < 130; }), 800)
      << "the character beside level 2";
  EXPECT_LT(m.Count(225, 580, 312, 640, [](Rgb p) { return p.b > 170 && p.r > 90 && p.r < 190 && p.g < 130; }), 100)
      << "no longer at level 1";
  fs::remove_all(dir);
}

// The short level again, with more red to collect than one move can give and one move.
std::string LosingLevel() {
  std::string level = kShortLevel;
  auto swap = [&](const std::string& from, const std::string& to) { level.replace(level.find(from), from.size(), to); };
  swap(R"("limit": 5)", R"("limit": 1)");
  swap(R"("count": 3, "extraObject": "item_0")", R"("count": 10, "extraObject": "item_0")");
  return level;
}

// The move is accepted but the goal is not reached: the player gives up, leaves for the
// map and has a life fewer; back 40 minutes later, the lives are full again.
constexpr const char* kLoseScript = R"([
  {"frame": 20, "do": "tap", "at": {"object": "MenuPlay/Play"}},
  {"frame": 200, "do": "drag", "at": {"cell": [2, 2]}, "to": {"cell": [3, 2]}, "frames": 8},
  {"frame": 800, "do": "tap", "at": {"object": "PreFailed/Close"}},
  {"frame": 1000, "do": "tap", "at": {"object": "MenuFailed/Map"}}
])";

TEST(Play, ALostLevelCostsALifeThatComesBackWithTime) {
  const fs::path dir = fs::temp_directory_path() / ("gd-lose-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(GD_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
  std::ofstream(dir / "content" / "Levels" / "Level_1.json") << LosingLevel();
  std::ofstream(dir / "script.json") << kLoseScript;
  ClaimedToday(dir / "data");
  const fs::path lost = dir / "lost.png", later = dir / "later.png";
  // Under the sanitizer build the leak check at exit finds blocks left by libraries the
  // SDL backends load and unload again (their stacks end in unloaded modules); they are
  // not the game's, so they do not fail the run. Memory errors still do.
  const std::string game = std::string("LSAN_OPTIONS=exitcode=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software '") +
                           GD_GAME_BINARY + "' --content '" + (dir / "content").string() + "' --data '" +
                           (dir / "data").string() + "' --seed 3 ";
  ASSERT_EQ(std::system((game + "--level 1 --frames 1200 --input-script '" + (dir / "script.json").string() +
                         "' --screenshot-at 1190:" + lost.string() +
                         " 2>/dev/null")
                            .c_str()),
            0);

  // The map bar's lives count (x 290-345) and the countdown to the next life under it.
  auto differ = [](const Shot& a, const Shot& b, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 255; x < 345; ++x) {
        const Rgb p = a.At(x, y), q = b.At(x, y);
        n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 120;
      }
    return n;
  };
  Shot l(lost);
  ASSERT_TRUE(l.ok());
  EXPECT_GT(l.Count(255, 92, 345, 118, [](Rgb c) { return c.r < 90 && c.g < 90 && c.b < 120; }), 60)
      << "the time to the next life is shown under the lives";
  platform::PlayerPrefs::Open(dir / "data" / "prefs.sqlite");
  EXPECT_EQ(platform::PlayerPrefs::GetInt("Lifes"), 4) << "giving up cost a life";

  // Forty minutes pass while the game is closed.
  platform::PlayerPrefs::SetString(
      "DateOfExit", Quillet::Scripts::System::ServerTime::LocalNow().AddSeconds(-40 * 60).ToString());
  platform::PlayerPrefs::Save();
  platform::PlayerPrefs::Close();
  ASSERT_EQ(std::system((game + "--frames 90 --screenshot " + later.string() + " 2>/dev/null").c_str()), 0);
  Shot m(later);
  ASSERT_TRUE(m.ok());
  EXPECT_GT(differ(l, m, 28, 62), 40) << "the lives count shows another number (4 to 5)";
  EXPECT_GT(differ(l, m, 92, 118), 40) << "the countdown gave way to \"Full\"";
  platform::PlayerPrefs::Open(dir / "data" / "prefs.sqlite");
  EXPECT_EQ(platform::PlayerPrefs::GetInt("Lifes"), 5) << "the lives came back with time";
  platform::PlayerPrefs::Close();
  fs::remove_all(dir);
}

// The developer keys ship switched off: W wins the level only in a run with --dev.
TEST(Play, TheWinKeyWinsOnlyWithDev) {
  const fs::path dir = fs::temp_directory_path() / ("gd-dev-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(GD_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
  std::ofstream(dir / "content" / "Levels" / "Level_1.json") << kShortLevel;
  std::ofstream(dir / "script.json") << R"([
    {"frame": 20, "do": "tap", "at": {"object": "MenuPlay/Play"}},
    {"frame": 200, "do": "key", "key": "W"}
  ])";
  for (const bool dev : {false, true}) {
    SCOPED_TRACE(dev ? "--dev" : "no --dev");
    const fs::path data = dir / (dev ? "dev" : "player");
    ClaimedToday(data);
    const std::string cmd = std::string("LSAN_OPTIONS=exitcode=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software '") +
                            GD_GAME_BINARY + "' --content '" + (dir / "content").string() + "' --data '" + data.string() +
                            "' --seed 3 --level 1 --frames 420 --input-script '" + (dir / "script.json").string() + "'" +
                            (dev ? " --dev" : "") + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    platform::PlayerPrefs::Open(data / "prefs.sqlite");
    EXPECT_EQ(platform::PlayerPrefs::GetInt("Level.001.StarsCount") > 0, dev);
    platform::PlayerPrefs::Close();
  }
  fs::remove_all(dir);
}


// The short level won by keys alone and by taps alone. Keys: on the map Up puts the ring
// on level 1 and Return opens its start; Return presses Play (the start's main button);
// on the field the first arrow shows the cursor in the middle (2,2), Space selects that
// item and Right swaps it with (3,2). Taps: Play, then the item, then its neighbour.
TEST(Play, ALevelIsWonByKeysAloneAndByTapsAlone) {
  struct Case {
    const char* what;
    const char* args;
    int startShot;  // a frame with the level start up
    const char* script;
  };
  const Case cases[] = {
      {"keys", "", 60, R"([
        {"frame": 20, "do": "key", "key": "Up"},
        {"frame": 40, "do": "key", "key": "Return"},
        {"frame": 70, "do": "key", "key": "Return"},
        {"frame": 200, "do": "key", "key": "Right"},
        {"frame": 210, "do": "key", "key": "Space"},
        {"frame": 220, "do": "key", "key": "Right"}
      ])"},
      {"taps", "--level 1", 15, R"([
        {"frame": 20, "do": "tap", "at": {"object": "MenuPlay/Play"}},
        {"frame": 200, "do": "tap", "at": {"cell": [2, 2]}},
        {"frame": 210, "do": "tap", "at": {"cell": [3, 2]}}
      ])"}};
  const fs::path dir = fs::temp_directory_path() / ("gd-keys-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(GD_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
  std::ofstream(dir / "content" / "Levels" / "Level_1.json") << kShortLevel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.what;
    const fs::path data = dir / name, script = dir / (name + ".json");
    auto shot = [&](const char* when) { return dir / (name + "-" + when + ".png"); };
    std::ofstream(script) << c.script;
    ClaimedToday(data);
    const std::string cmd =
        std::string("LSAN_OPTIONS=exitcode=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software '") +
        GD_GAME_BINARY + "' --content '" + (dir / "content").string() + "' --data '" + data.string() + "' " + c.args +
        " --seed 3 --frames 1010 --input-script '" + script.string() + "' --screenshot-at " +
        std::to_string(c.startShot) + ":" + shot("start").string() + " --screenshot-at 195:" +
        shot("before").string() + " --screenshot-at 206:" + shot("picked").string() +
        " --screenshot-at 1000:" + shot("complete").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    platform::PlayerPrefs::Open(data / "prefs.sqlite");
    EXPECT_EQ(platform::PlayerPrefs::GetInt("Level.001.StarsCount"), 3) << "won with three stars";
    platform::PlayerPrefs::Close();
    Shot done(shot("complete"));
    ASSERT_TRUE(done.ok());
    EXPECT_GT(done.Count(60, 420, 480, 540, Cream), 10000) << "the complete screen's panel";

    // The focus ring round Play shows only once a key was used.
    Shot start(shot("start"));
    ASSERT_TRUE(start.ok());
    const int ring =
        start.Count(120, 660, 420, 760, [](Rgb p) { return p.r > 235 && p.g > 225 && p.b > 110 && p.b < 190; });
    if (name == "keys") EXPECT_GT(ring, 400) << "the ring round Play";
    else EXPECT_LT(ring, 100) << "no ring when only the pointer played";
    // A ring on cell (2,2) after it was picked (a tap, or the keys' cursor): its corners
    // change, the item in the middle of the cell does not reach them.
    Shot before(shot("before")), picked(shot("picked"));
    ASSERT_TRUE(before.ok() && picked.ok());
    int corners = 0;
    for (const auto& [x, y] : {std::pair{221, 431}, std::pair{305, 431}, std::pair{221, 515}, std::pair{305, 515}})
      corners += picked.Differing(before, x, y, x + 14, y + 14);
    EXPECT_GT(corners, 80) << "a ring round the picked cell";
  }
  if (!std::getenv("GD_KEEP")) fs::remove_all(dir);
}

}  // namespace
