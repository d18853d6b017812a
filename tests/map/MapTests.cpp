// The level map: stars and locks from the store, the walk after a win, taps on markers,
// scrolling within bounds, and the layout content.
#include "turn/LevelManager.h"
#include "map/LevelsMap.h"
#include "map/MapCamera.h"
#include "map/MapLayout.h"
#include "map/WaypointsMover.h"
#include "menus/Navigation.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace Quillet::Scripts::Map;
using Quillet::Scripts::Core::LevelManager;
using platform::Vector2;
using platform::Vector3;

// Each test gets a fresh engine with a camera, while the star store, the win flag and the map's
// events belong to the whole process and are reset around it. The handlers record what the map
// announces: levels selected, levels reached and walks ended. The map itself is not built here,
// because many tests must store stars first.
struct MapFixture : ::testing::Test {
  platform::Engine engine;
  platform::Camera* camera = nullptr;
  std::vector<int> selected, reached;
  int walksEnded = 0;
  platform::Event<>::Token walkToken = 0;

  void SetUp() override {
    platform::Resources::SetRoot(GD_CONTENT_DIR);
    platform::PlayerPrefs::DeleteAll();
    // Takes out a progress manager that another test may have put in, so that stars come from
    // PlayerPrefs again.
    LevelsMap::OverrideMapProgressManager(nullptr);
    LevelManager::crossSceneWin = false;
    LevelsMap::LevelSelected.Clear();
    LevelsMap::LevelReached.Clear();
    LevelsMap::OnLevelReached.Clear();
    auto* go = engine.scene().CreateObject("Main Camera");
    go->tag = "MainCamera";
    go->transform().SetPosition({0, 0, -10});
    camera = go->AddComponent<platform::Camera>();
    camera->orthographicSize = 5.3f;
    LevelsMap::LevelSelected.Subscribe([this](platform::Component*, LevelReachedEventArgs a) { selected.push_back(a.Number); });
    LevelsMap::LevelReached.Subscribe([this](platform::Component*, LevelReachedEventArgs a) { reached.push_back(a.Number); });
    LevelsMap::OnLevelReached.Subscribe([this] { ++walksEnded; });
  }
  void TearDown() override {
    // The handlers capture this fixture, so they must be gone before it is destroyed.
    LevelsMap::LevelSelected.Clear();
    LevelsMap::LevelReached.Clear();
    LevelsMap::OnLevelReached.Clear();
    LevelManager::crossSceneWin = false;
  }

  // Writes straight to the store. A map that is already built shows the new stars only after a
  // refresh, such as UpdateMapLevels or showing it again.
  static void Stars(std::initializer_list<std::pair<int, int>> levels) {
    for (auto [level, stars] : levels) platform::PlayerPrefs::SetInt(PrefsMapProgressManager::GetLevelKey(level), stars);
  }
  LevelsMap* Build(int levels = 15) { return BuildLevelsMap(engine.scene(), {.levels = levels}); }
  Vector2 Screen(Vector3 world) const { return Vector2(camera->WorldToScreenPoint(world)); }
  // Each call adds another source to the shared input, so a test can start a second script after
  // the first has played out.
  std::shared_ptr<platform::ScriptedInput> Script() {
    auto s = std::make_shared<platform::ScriptedInput>();
    platform::Input::Instance().AddSource(s);
    return s;
  }
  static Vector3 CharacterAt(LevelsMap& map) { return map.WaypointsMover->transform().position(); }
  static bool Shown(platform::Transform* t) { return t && t->gameObject().activeSelf(); }
};

TEST_F(MapFixture, StarsKeysAreTheLevelNumberWithAtLeastThreeDigits) {
  // The number is padded to three digits but never cut: 7 becomes 007 and 1234 stays whole.
  EXPECT_EQ(PrefsMapProgressManager::GetLevelKey(7), "Level.007.StarsCount");
  EXPECT_EQ(PrefsMapProgressManager::GetLevelKey(1234), "Level.1234.StarsCount");
  PrefsMapProgressManager progress;
  progress.SaveLevelStarsCount(7, 2);
  progress.SaveLevelStarsCount(1234, 3);
  EXPECT_EQ(platform::PlayerPrefs::GetInt("Level.007.StarsCount"), 2);
  EXPECT_EQ(progress.LoadLevelStarsCount(1234), 3);
  progress.ClearLevelProgress(7);
  EXPECT_FALSE(platform::PlayerPrefs::HasKey("Level.007.StarsCount"));
  // A level without a stored key reads as 0 stars, the same as one never finished.
  EXPECT_EQ(progress.LoadLevelStarsCount(7), 0);
}

TEST_F(MapFixture, WithNoStarsOnlyLevelOneIsOpenAndTheCharacterStandsThere) {
  LevelsMap* map = Build();
  ASSERT_EQ(map->GetMapLevels().size(), 15u);
  for (const auto& m : map->GetMapLevels()) {
    EXPECT_EQ(m->IsLocked, m->Number != 1) << m->Number;
    EXPECT_EQ(Shown(m->Lock), m->Number != 1) << m->Number;
  }
  EXPECT_EQ(map->GetLastestReachedLevel(), 1);
  EXPECT_FALSE(map->IsWalking());
  // The character stands at the marker's pivot, which need not be the position of the marker
  // itself.
  EXPECT_EQ(CharacterAt(*map), map->GetLevel(1)->PivotPosition());
  EXPECT_EQ(map->CharacterLevel.get(), map->GetLevel(1));
  EXPECT_TRUE(reached.empty());  // placed quietly
}

TEST_F(MapFixture, OneStarOnALevelOpensTheNextAndLockedMarkersShowNoStars) {
  Stars({{1, 3}, {2, 1}, {3, 2}});
  LevelsMap* map = Build();
  // Level 1 is open from the start and any other level needs a star on the one before it. With
  // stars on 1, 2 and 3 the latest open level is 4.
  EXPECT_EQ(map->GetLastestReachedLevel(), 4);
  EXPECT_TRUE(map->GetLevel(5)->IsLocked);
  // Stars on level 6 while level 5 has none: 6 stays locked and shows none, 7 opens.
  Stars({{4, 1}, {6, 2}});
  map->UpdateMapLevels();
  EXPECT_FALSE(map->GetLevel(5)->IsLocked);
  EXPECT_TRUE(map->GetLevel(6)->IsLocked);
  // The two stars of level 6 are in the store, but a locked marker does not show them.
  EXPECT_FALSE(Shown(map->GetLevel(6)->Star1));
  EXPECT_FALSE(map->GetLevel(7)->IsLocked);
  // The names three and two count the stars shown, not the levels: they are level 1 with three
  // stars and level 3 with two.
  MapLevel* three = map->GetLevel(1);
  EXPECT_TRUE(Shown(three->Star1) && Shown(three->Star2) && Shown(three->Star3));
  MapLevel* two = map->GetLevel(3);
  EXPECT_TRUE(Shown(two->Star1) && Shown(two->Star2));
  EXPECT_FALSE(Shown(two->Star3));
}

TEST_F(MapFixture, CompleteLevelKeepsTheBestAndRefusesLockedLevelsAndBadCounts) {
  LevelsMap* map = Build();
  // These stars are stored after Build, so on the map level 4 is still locked until CompleteLevel
  // refreshes it.
  Stars({{1, 1}, {2, 1}, {3, 3}});
  // Two stars come in against three stored, and the better result stays.
  LevelsMap::CompleteLevel(3, 2);
  EXPECT_EQ(LevelsMap::GetMapProgressManager().LoadLevelStarsCount(3), 3);
  EXPECT_FALSE(map->GetLevel(4)->IsLocked);  // the map was refreshed
  // Without a count the level is completed with one star.
  LevelsMap::CompleteLevel(4);
  EXPECT_EQ(LevelsMap::GetMapProgressManager().LoadLevelStarsCount(4), 1);

  platform::LogCapture log;
  // Level 9 is locked because level 8 has no stars. Level 5 is open through the star just given to
  // level 4, so its two calls are refused for the count alone: 0 and 4 lie outside 1 to 3.
  LevelsMap::CompleteLevel(9, 2);
  LevelsMap::CompleteLevel(5, 0);
  LevelsMap::CompleteLevel(5, 4);
  EXPECT_TRUE(log.Contains("Can't complete locked level 9."));
  EXPECT_TRUE(log.Contains("Can't complete level 5. Invalid stars count 4."));
  EXPECT_EQ(log.Count("Invalid stars count"), 2u);
  EXPECT_FALSE(platform::PlayerPrefs::HasKey("Level.009.StarsCount"));
  EXPECT_FALSE(platform::PlayerPrefs::HasKey("Level.005.StarsCount"));
}

TEST_F(MapFixture, AfterAWinTheCharacterWalksToTheNewLevelInOneSecond) {
  // Stars up to level 4 make level 5 the latest open one, so the character starts there.
  Stars({{1, 2}, {2, 3}, {3, 1}, {4, 1}});
  LevelsMap* map = Build();
  EXPECT_EQ(CharacterAt(*map), map->GetLevel(5)->PivotPosition());
  // Off to play level 5 and back with a win, as the level controller does it.
  LevelsMap::Show(false);
  Stars({{5, 2}});
  // The flag, and not the new stars alone, asks for a walk. Showing the map uses it up, so it must
  // be set before Show(true).
  LevelManager::crossSceneWin = true;
  LevelsMap::Show(true);
  const Vector3 from = map->GetLevel(5)->PivotPosition(), to = map->GetLevel(6)->PivotPosition();
  EXPECT_TRUE(map->IsWalking());
  EXPECT_EQ(CharacterAt(*map), from);
  EXPECT_FALSE(LevelManager::crossSceneWin);  // one walk per win

  // Half way through the one-second walk the character must have left the old marker and not yet
  // be near the new one.
  engine.RunSeconds(0.5f);
  EXPECT_TRUE(map->IsWalking());
  EXPECT_GT(Vector3::Distance(CharacterAt(*map), from), 0.3f);
  EXPECT_GT(Vector3::Distance(CharacterAt(*map), to), 0.3f);
  EXPECT_EQ(walksEnded, 0);

  // Together with the half second above this makes 1.1 seconds, just past the end of the walk.
  engine.RunSeconds(0.6f);
  EXPECT_FALSE(map->IsWalking());
  EXPECT_EQ(CharacterAt(*map), to);
  EXPECT_EQ(map->CharacterLevel.get(), map->GetLevel(6));
  EXPECT_EQ(walksEnded, 1);
  EXPECT_EQ(reached, (std::vector<int>{6}));

  // Showing the map again places the character without another walk.
  LevelsMap::Show(false);
  LevelsMap::Show(true);
  EXPECT_FALSE(map->IsWalking());
  EXPECT_EQ(CharacterAt(*map), to);
  // Longer than a whole walk, so a second one started by mistake would have ended by now and
  // raised the count.
  engine.RunSeconds(1.2f);
  EXPECT_EQ(walksEnded, 1);
}

// Both ways of moving the character check the lock first. A refusal is logged, raises no reached
// event and leaves the character at level 1.
TEST_F(MapFixture, WalkingOrJumpingToALockedLevelMovesNothing) {
  LevelsMap* map = Build();
  platform::LogCapture log;
  map->WalkToLevelInternal(3);
  map->TeleportToLevelInternal(4, false);
  EXPECT_TRUE(log.Contains("Can't go to locked level number 3."));
  EXPECT_TRUE(log.Contains("Can't jump to locked level number 4."));
  EXPECT_FALSE(map->IsWalking());
  EXPECT_EQ(CharacterAt(*map), map->GetLevel(1)->PivotPosition());
  EXPECT_TRUE(reached.empty());
}

TEST_F(MapFixture, ApplyBoundsKeepsTheWholeViewInside) {
  LevelsMap* map = Build();
  MapCamera& view = *map->MapCamera;
  // x, y, width and height: the view may cover -5 to 5 across and -20 to 20 up.
  view.Bounds = {-5, -20, 10, 40};
  // The orthographic size is half the height of the view, and times the aspect it gives half the
  // width: 3.
  camera->orthographicSize = 3.f / camera->aspect();  // half-width 3
  const float h = camera->orthographicSize;
  // The camera centre must stay half a view away from each edge. Across, 4 is pulled back to 5 - 3
  // = 2, and 1 is left alone; upwards, 30 becomes 20 - h.
  struct Case { Vector2 in, out; } cases[] = {
      {{4, 0}, {2, 0}}, {{-4, 0}, {-2, 0}}, {{1, 0}, {1, 0}}, {{0, 30}, {0, 20 - h}}, {{0, -30}, {0, -20 + h}}};
  for (const Case& c : cases) {
    const Vector2 got = view.ApplyBounds(c.in);
    EXPECT_NEAR(got.x, c.out.x, 1e-4f) << c.in.x << "," << c.in.y;
    EXPECT_NEAR(got.y, c.out.y, 1e-4f) << c.in.x << "," << c.in.y;
  }
  // A view wider than the bounds is centred on them.
  view.Bounds = {-1, -20, 4, 40};
  // The bounds now run from -1 to 3, only 4 wide against a view of 6, so no position fits and the
  // middle, (-1 + 3) / 2 = 1, is used.
  EXPECT_NEAR(view.ApplyBounds({-3, 0}).x, 1.f, 1e-4f);
  view.SetPosition({9, 9});
  // Moving the view changes x and y only. The camera must keep its distance in front of the map.
  EXPECT_EQ(camera->transform().position().z, -10.f);
}

TEST_F(MapFixture, ATapOnAnOpenMarkerSelectsItsLevelAndALockedOneDoesNothing) {
  Stars({{1, 1}});
  LevelsMap* map = Build();
  engine.RunFrames(1);
  auto script = Script();
  // Level 2 is open through the star on level 1, and level 3 is locked. The third tap lands a
  // little off the centre of marker 1 and still counts.
  script->Tap(Screen(map->GetLevel(2)->transform().position()));
  script->Wait(3).Tap(Screen(map->GetLevel(3)->transform().position()));
  script->Wait(3).Tap(Screen(map->GetLevel(1)->transform().position() + Vector3{0.2f, -0.1f, 0}));
  engine.RunFrames(12);
  EXPECT_EQ(selected, (std::vector<int>{2, 1}));
  // Confirmation is on: the character stays where it was.
  EXPECT_FALSE(map->IsWalking());
  EXPECT_EQ(CharacterAt(*map), map->GetLevel(2)->PivotPosition());
  // No marker may stay shrunk from its press once the finger is up.
  for (const auto& m : map->GetMapLevels()) EXPECT_FALSE(m->_isScaled && m->transform().localScale().x < m->_originalScale.x);

  // Without confirmation the tap also walks the character there.
  map->IsConfirmationEnabled = false;
  // Level 1 lies behind the character, so this also shows that a tap can walk it backwards.
  Script()->Tap(Screen(map->GetLevel(1)->transform().position()));
  engine.RunFrames(3);
  EXPECT_TRUE(map->IsWalking());
  engine.RunSeconds(1.1f);
  EXPECT_EQ(CharacterAt(*map), map->GetLevel(1)->PivotPosition());
  EXPECT_EQ(walksEnded, 1);
}

TEST_F(MapFixture, ADragScrollsWithoutSelectingAndAFlingGlidesToTheBounds) {
  Stars({{1, 1}, {2, 1}});
  LevelsMap* map = Build();
  engine.RunFrames(1);
  const float startY = camera->transform().position().y;
  // Press on a marker and drag the finger down the screen: the view moves up the map.
  const Vector2 from = Screen(map->GetLevel(2)->transform().position());
  auto script = Script();
  // Screen y grows upwards here, so taking 200 away moves the finger down.
  script->Drag(from, from - Vector2{0, 200}, 10);
  // The ten-step drag is not over after eight frames, so the view must already follow the finger
  // while it is held.
  engine.RunFrames(8);
  EXPECT_GT(camera->transform().position().y, startY + 0.5f);
  // These frames bring the release. The press began on an open marker, but the drag has turned it
  // into a scroll, so nothing is selected.
  engine.RunFrames(5);
  EXPECT_TRUE(selected.empty());
  const float released = camera->transform().position().y;
  engine.RunFrames(60);
  EXPECT_GT(camera->transform().position().y, released);  // it glides on after release
  const float settled = camera->transform().position().y;
  engine.RunFrames(30);
  EXPECT_FLOAT_EQ(camera->transform().position().y, settled);  // and stops

  // A hard fling never leaves the bounds.
  const platform::Rect b = map->MapCamera->Bounds;
  // The highest place for the camera centre: the upper edge of the bounds less half the height of
  // the view.
  const float top = b.y + b.height - camera->orthographicSize;
  auto fling = Script();
  // 900 pixels in three steps gives far more speed than the map has room for, so the glide must
  // end exactly at the upper limit.
  fling->Drag({360, 1000}, {360, 100}, 3);
  engine.RunFrames(200);
  EXPECT_FLOAT_EQ(camera->transform().position().y, top);
  EXPECT_TRUE(selected.empty());
}

TEST_F(MapFixture, APressOverTheInterfaceNeitherScrollsNorTaps) {
  LevelsMap* map = Build();
  engine.RunFrames(1);
  // This hook is shared by all maps and the fixture does not reset it, so it is set back to null
  // before the checks.
  LevelsMap::PointerOverUi = [] { return true; };
  const float y = camera->transform().position().y;
  const Vector2 at = Screen(map->GetLevel(1)->transform().position());
  auto script = Script();
  // Marker 1 is open, so without the interface in the way this tap would select it and the drag
  // would scroll.
  script->Tap(at).Wait(2).Drag(at, at - Vector2{0, 300}, 6);
  engine.RunFrames(14);
  LevelsMap::PointerOverUi = nullptr;
  EXPECT_TRUE(selected.empty());
  EXPECT_FLOAT_EQ(camera->transform().position().y, y);
}

// ---- Layout content ---------------------------------------------------------------------

TEST(MapLayoutContent, TheShippedLayoutPassesItsCheckAndHasRoomForFifteenLevels) {
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  platform::ContentErrors errs;
  CheckMapLayout(errs);
  EXPECT_TRUE(errs.empty()) << (errs.empty() ? "" : errs.all().front().ToString());
  auto layout = MapLayout::Load(MapLayout::kResource, errs);
  ASSERT_TRUE(layout);
  EXPECT_GE(layout->levels.size(), 15u);
  // The path winds: markers change side, and it always goes up.
  float minX = 0, maxX = 0;
  // LevelAt counts levels from 1, while the check of level n needs its predecessor, so the loop
  // starts at 2.
  for (int n = 2; n <= 40; ++n) {
    EXPECT_GT(layout->LevelAt(n).position.y, layout->LevelAt(n - 1).position.y) << n;
    minX = std::min(minX, layout->LevelAt(n).position.x);
    maxX = std::max(maxX, layout->LevelAt(n).position.x);
  }
  EXPECT_LT(minX, -1.f);
  EXPECT_GT(maxX, 1.f);
}

TEST(MapLayoutContent, ReportsBadLayoutsWithTheField) {
  using nlohmann::json;
  // Two markers and no repeat: the smallest layout from which the rows below are varied, each with
  // a single fault.
  const json good = {{"levels", json::array({{{"position", {0, 0}}}, {{"position", {1, 2}}}})}};
  auto with = [&](json repeat) {
    json j = good;
    j["repeat"] = std::move(repeat);
    return j;
  };
  // Fields are named by a path with indices from 0, so the second marker is levels[1]. Its
  // distance of about 0.36 from the first is too close. A repeat of 3 exceeds the two markers
  // listed, and an offset of -4 would lead the path down.
  struct Case { const char* what; json layout; const char* field; } cases[] = {
      {"no levels", {{"levels", json::array()}}, "levels"},
      {"position not a pair", {{"levels", json::array({{{"position", {0}}}})}}, "levels[0].position"},
      {"markers on top of each other", {{"levels", json::array({{{"position", {0, 0}}}, {{"position", {0.2, 0.3}}}})}},
       "levels[1].position"},
      {"repeat beyond the list", with({{"every", 3}, {"offset", {0, 4}}}), "repeat.every"},
      {"repeat going down", with({{"every", 2}, {"offset", {0, -4}}}), "repeat.offset"},
      {"scenery without a sprite",
       {{"levels", json::array({{{"position", {0, 0}}, {"scenery", json::array({{{"position", {1, 1}}}})}}})}},
       "levels[0].scenery[0].sprite"},
  };
  for (const Case& c : cases) {
    platform::ContentErrors errs;
    errs.SetQuiet(true);
    EXPECT_FALSE(MapLayout::Read(c.layout, "Map/Map.json", errs)) << c.what;
    ASSERT_FALSE(errs.empty()) << c.what;
    EXPECT_EQ(errs.all().front().field, c.field) << c.what;
  }
  platform::ContentErrors errs;
  // The unchanged layout passes, so a repeat is optional and the refusals above come from the
  // fault in each row.
  EXPECT_TRUE(MapLayout::Read(good, "Map/Map.json", errs));
}

TEST_F(MapFixture, OneMarkerPerLevelFileAndLaterLevelsFollowTheRepeat) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("gd_map_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Levels");
  fs::create_directories(dir / "Map");
  fs::copy_file(fs::path(GD_CONTENT_DIR) / "Map/Map.json", dir / "Map/Map.json", fs::copy_options::overwrite_existing);
  // Empty objects will do, because the map needs only the number of level files here, not their
  // contents.
  for (int n = 1; n <= 23; ++n) std::ofstream(dir / "Levels" / ("Level_" + std::to_string(n) + ".json")) << "{}";
  platform::Resources::SetRoot(dir);
  // Without a level count the map takes one marker for each level file, where the other tests ask
  // for a fixed number.
  LevelsMap* map = BuildLevelsMap(engine.scene());
  // The shared root must leave the folder before it is deleted; the map is built by now and keeps
  // its markers.
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  fs::remove_all(dir);

  ASSERT_EQ(map->GetMapLevels().size(), 23u);
  EXPECT_EQ(map->Count, 23);
  // Ten levels apart, the markers share the same x and lie 17 higher: the pattern of the layout
  // comes again, shifted straight up.
  const Vector3 d = map->GetLevel(23)->transform().position() - map->GetLevel(13)->transform().position();
  EXPECT_NEAR(d.x, 0, 1e-4f);
  EXPECT_NEAR(d.y, 17, 1e-4f);
  // The bounds reach above the last marker.
  const platform::Rect b = map->MapCamera->Bounds;
  EXPECT_GT(b.y + b.height, map->GetLevel(23)->transform().position().y + 1);
}


// Keys on the bare map: the first key puts the ring on the latest level reached, the arrows
// walk it over the open levels (never past level 1 or onto a locked one) with the view
// following, Up past the last open level scrolls on, Return opens the ringed level.
TEST_F(MapFixture, KeysWalkARingOverTheOpenLevelsAndOpenOne) {
  // Stars on 1 and 2 open level 3 and leave level 4 locked, so the ring can move between 1 and 3.
  Stars({{1, 3}, {2, 1}});
  LevelsMap* map = Build();
  auto& keys = Quillet::Scripts::Menus::KeyNavigation::Instance();
  auto input = Script();
  engine.RunFrames(2);
  // The frames after the tap let the press and release be handled before the next key comes.
  auto key = [&](const char* name) {
    input->KeyTap(name);
    engine.RunFrames(3);
  };
  auto viewY = [&] { return camera->transform().position().y; };
  // The first key only brings up the ring at level 3; it does not also step down to 2.
  key("Down");
  EXPECT_EQ(keys.mapLevel(), 3) << "shown first where the player stands";
  EXPECT_TRUE(keys.markShown());
  // From 3 the ring goes to 2, then 1, stays at 1 on the next Down, and comes back to 2 and 3.
  // Left acts like Down and Right like Up, on the keyboard or the pad.
  const std::pair<const char*, int> steps[] = {{"Down", 2}, {"PadLeft", 1}, {"Down", 1}, {"Up", 2}, {"Right", 3}};
  for (const auto& [name, level] : steps) {
    key(name);
    EXPECT_EQ(keys.mapLevel(), level) << "after " << name;
  }
  // The marker's position is put through ApplyBounds, because near an edge of the map the view
  // can't centre on the marker.
  EXPECT_NEAR(viewY(), map->MapCamera->ApplyBounds(Vector2(map->GetLevel(3)->transform().position())).y, 1e-3)
      << "the view follows the ring";
  const float before = viewY();
  // At the last open level Up moves the view but not the ring, so the locked levels can still be
  // looked at.
  key("Up");
  EXPECT_EQ(keys.mapLevel(), 3) << "level 4 is locked";
  EXPECT_GT(viewY(), before + 1.f) << "the view scrolls on over the locked levels";
  EXPECT_TRUE(selected.empty());
  // The view has scrolled away, but Return goes by the ring and opens level 3.
  key("Return");
  EXPECT_EQ(selected, std::vector<int>{3});
  // A pointer press hides the ring.
  input->Tap({10, 10});
  engine.RunFrames(3);
  EXPECT_FALSE(keys.markShown());
}

}  // namespace
