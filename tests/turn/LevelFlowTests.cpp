// The level controller around the turn: level start, limits, the win-or-lose decision,
// converting the remaining limit, stars and best scores, failing, sub-levels, boosters
// and the drag block.
#include "level/PrefKeys.h"
#include "TurnFixture.h"

#include "level/AnimationCurve.h"
#include "turn/LevelScreens.h"
#include "platform/Tween.h"

#include <nlohmann/json.hpp>

#include <map>

namespace turn_test {
namespace {

using Quillet::Scripts::Level::AnimationCurve;

// Turns rows of colours into the fixture's cell rows. With entries set, the first row gets "^"
// cells that let new items in, so "0 1" becomes "^0 ^1" there and ".0 .1" further down. Without it
// nothing refills, and a destroyed item leaves a gap.
std::vector<std::string> Presets(const std::vector<std::string>& colours, bool entries = false) {
  std::vector<std::string> rows;
  for (size_t r = 0; r < colours.size(); ++r) {
    std::string row;
    for (std::string t : Tokens(colours[r])) {
      if (t == ".") continue;
      if (!row.empty()) row += ' ';
      row += (entries && r == 0 ? "^" : ".") + t;
    }
    rows.push_back(row);
  }
  return rows;
}
// No line stands ready; swapping (2,3) down makes 0 0 0 on row 3 and nothing else.
const std::vector<std::string> kColours = {"0 1 2 3 4", "1 2 3 4 0", "2 3 4 0 1", "0 0 1 2 3", "3 4 0 1 2"};

TEST(LevelStart, BuildsTheFieldsMovesTheCameraAndPlays) {
  TurnWorld w;
  EXPECT_EQ(w.lm->gameStatus(), GameState::Map);
  int loaded = 0, entered = 0, sub = 0;
  // These subscriptions must stand before Start, because the three events are raised while it
  // runs.
  platform::Subscription<> a(LevelManager::OnLevelLoaded, [&] { ++loaded; });
  platform::Subscription<> b(LevelManager::OnEnterGame, [&] { ++entered; });
  platform::Subscription<> c(LevelManager::OnSublevelChanged, [&] { ++sub; });
  w.Field(Presets(kColours));
  w.Field(Presets(kColours));
  // A leftover score, so that the 0 expected after the start proves a reset and not just an
  // untouched value.
  LevelManager::Score = 77;
  ASSERT_TRUE(w.Start(7));
  EXPECT_EQ(w.lm->currentLevel, 7);
  EXPECT_EQ(w.lm->fieldBoards.size(), 2u);
  // currentSubLevel counts from 1, while the level data's currentSublevelIndex counts from 0.
  EXPECT_EQ(w.lm->currentSubLevel, 1);
  EXPECT_EQ(LevelManager::Score, 0);
  EXPECT_EQ(w.lm->moveID, 0);
  EXPECT_TRUE(w.lm->levelLoaded);
  EXPECT_EQ((std::vector{loaded, entered, sub}), (std::vector{1, 1, 1}));
  EXPECT_EQ(Colors(*w.field()), kColours);
  // Fields stand 15 apart; the camera settles on the first one at the field's depth.
  EXPECT_FLOAT_EQ(w.lm->fieldBoards[1]->transform().position().x - w.lm->fieldBoards[0]->transform().position().x, 15.f);
  EXPECT_FLOAT_EQ(w.camera->transform().position().x, w.field()->GetPosition().x);
  // The view fits the field and its panels, and never shrinks below the authored size.
  EXPECT_FLOAT_EQ(w.camera->orthographicSize, w.lm->CameraSizeFor(*w.field()));
  EXPECT_GE(w.camera->orthographicSize, w.lm->cameraSize);
  const platform::Rect view = w.camera->WorldRect();
  EXPECT_GE(view.width, float(w.field()->fieldData.maxCols) * w.field()->squareWidth);
}

// Items are drawn only inside the field in play: the clip is that field's box, from the
// outer edges of its corner cells, and it is lifted on the map.
TEST(LevelStart, ItemsAreClippedToTheFieldInPlay) {
  TurnWorld w;
  w.Field(Presets(kColours));
  w.Field(Presets({"0 1 2", "1 2 0"}));   // a smaller second field
  ASSERT_TRUE(w.Start());
  // The clip follows the field during a frame, so it is read after one has run.
  w.engine.RunFrames(1);
  const auto& clip = platform::SpriteMask::ClipRect();
  ASSERT_TRUE(clip.has_value());
  EXPECT_EQ(platform::SpriteMask::ClippedLayer(), "Item mask") << "the layer items enter on";
  FieldBoard* f = w.field();
  // Cell positions are centres. Half the distance between two neighbouring centres takes the
  // corner cells' positions out to their outer edges.
  const float half = (f->GetSquare(1, 0)->WorldPosition().x - f->GetSquare(0, 0)->WorldPosition().x) / 2;
  const platform::Vector3 tl = f->GetSquare(0, 0)->WorldPosition(), br = f->GetSquare(4, 4)->WorldPosition();
  EXPECT_NEAR(clip->x, tl.x - half, 1e-4f);
  // The rectangle starts at its bottom left and y grows upwards, so the top edge is y plus height.
  EXPECT_NEAR(clip->y + clip->height, tl.y + half, 1e-4f) << "the top edge of the top row";
  EXPECT_NEAR(clip->x + clip->width, br.x + half, 1e-4f);
  EXPECT_NEAR(clip->y, br.y - half, 1e-4f);
  const platform::Vector3 other = w.lm->fieldBoards[1]->GetSquare(0, 0)->WorldPosition();
  EXPECT_FALSE(clip->Contains({other.x, other.y})) << "the next field is not in play yet";
  w.lm->gameStatus(GameState::Map);
  w.engine.RunFrames(1);
  EXPECT_FALSE(platform::SpriteMask::ClipRect().has_value());
}

TEST(LevelStart, OpenLevelAbsentLoadsLevelOne) {
  TurnWorld w;
  w.Field(Presets(kColours));
  // No level has the number -1, so it would show that the source was never asked.
  int asked = -1;
  auto rec = w.stored;
  // Replaces the world's own source to note which number is asked for. Start isn't called here:
  // pressing the menu's button has to begin the loading by itself.
  LevelManager::LevelSource = [&asked, rec](int n) { asked = n; return rec; };
  platform::PlayerPrefs::DeleteKey("OpenLevel");
  // The level-start menu's play button.
  auto& menus = MenuReference::Get();
  MenuReference::OpneMenu(menus.MenuPlay.get());
  ASSERT_TRUE(MenuReference::Press(menus.MenuPlay.get(), "Play"));
  EXPECT_EQ(w.lm->gameStatus(), GameState::PrepareGame);
  EXPECT_FALSE(MenuReference::IsShown(menus.MenuPlay));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(w.lm->currentLevel, 1);
}

TEST(LevelStart, PreGameBoostersTurnRandomItemsIntoBonuses) {
  TurnWorld w;
  w.Field(Presets(kColours));
  // Set before the start, which uses the boosters up. The numbers are how many items to convert:
  // one package and two stripes.
  w.lm->BoostPackage = 1;
  w.lm->BoostStriped = 2;
  ASSERT_TRUE(w.Start());
  w.engine.RunSeconds(1.f);
  int packages = 0, striped = 0;
  for (Item* it : w.field()->GetItems()) {
    packages += it->currentType == ItemsTypes::PACKAGE;
    striped += it->currentType == ItemsTypes::VERTICAL_STRIPED || it->currentType == ItemsTypes::HORIZONTAL_STRIPED;
  }
  EXPECT_EQ(packages, 1);
  EXPECT_EQ(striped, 2);
  // Spending is recorded once per kind and not per item, so two striped items still make one
  // entry.
  EXPECT_EQ(LevelManager::Economy.boostsSpent, (std::vector<BoostType>{BoostType::Packages, BoostType::Stripes}));
  EXPECT_EQ(w.lm->BoostPackage + w.lm->BoostStriped, 0);
}

TEST(DragBlock, IsReleasedAfterThreeSecondsUnlessAMoveHappened) {
  TurnWorld w;
  w.lm->DragBlocked(true);
  // The two waits stand either side of the 3 s release: still blocked at 2.9 s, free at 3.1 s.
  w.engine.RunSeconds(2.9f);
  EXPECT_TRUE(w.lm->DragBlocked());
  w.engine.RunSeconds(0.2f);
  EXPECT_FALSE(w.lm->DragBlocked());

  w.lm->DragBlocked(true);
  // The release compares the move number with the one from when the block began. A block that
  // belongs to a running move must not be lifted by an older timer.
  w.lm->moveID += 1;  // a move made since: the block is the move's own
  w.engine.RunSeconds(3.5f);
  EXPECT_TRUE(w.lm->DragBlocked());
}

TEST(DragBlock, APressDuringTheBlockStartsNoDrag) {
  TurnWorld w;
  w.Field(Presets(kColours));
  ASSERT_TRUE(w.Start());
  int started = 0;
  platform::Subscription<> s(LevelManager::OnStartPlay, [&] { ++started; });
  Item* it = w.At(1, 1);
  const auto p = it->transform().position();
  w.lm->DragBlocked(true);
  EXPECT_EQ(w.lm->PressAt({p.x, p.y}), nullptr);
  EXPECT_FALSE(it->dragThis);
  w.lm->DragBlocked(false);
  EXPECT_EQ(w.lm->PressAt({p.x, p.y}), it) << "the item under the pointer, not a neighbour";
  EXPECT_TRUE(it->dragThis);
  // Only the press that picked up the item counts as a start of play; the one made under the block
  // raised nothing.
  EXPECT_EQ(started, 1);
  EXPECT_EQ(w.lm->PressAt({p.x + 100, p.y}), nullptr) << "outside any item";
}

// Used on the middle item: the bomb takes that item, the area explosion the 3 x 3 block
// around it (no cell here lets new items in, so what is gone stays gone). No move is spent.
TEST(Boosters, TheBombTakesItsItemAndTheAreaExplosionTheBlockAroundIt) {
  struct Case { BoostType boost; int gone; };
  for (const Case c : {Case{BoostType::Bomb, 1}, Case{BoostType::ExplodeArea, 9}}) {
    SCOPED_TRACE(ToString(c.boost));
    TurnWorld w;
    w.Field(Presets(kColours));
    ASSERT_TRUE(w.Start());
    w.lm->ActivatedBoost(c.boost);
    ASSERT_EQ(w.lm->ActivatedBoost(), c.boost);
    const platform::Vector3 p = w.At(2, 2)->transform().position();
    // The press spends the armed booster on the item instead of starting a drag.
    ASSERT_TRUE(w.lm->PressAt({p.x, p.y}));
    EXPECT_EQ(w.lm->ActivatedBoost(), BoostType::None) << "used up";
    ASSERT_TRUE(w.engine.RunUntil([&] { return w.engine.time().frameCount > 5 && !w.lm->DragBlocked(); }, 10.f));
    int items = 0;
    // Each row comes back as text in which a coloured item is a digit, so counting digits counts
    // the items left: 25 - 1 = 24 for the bomb and 25 - 9 = 16 for the area.
    for (const std::string& row : Colors(*w.field()))
      for (char ch : row) items += ch >= '0' && ch <= '9';
    EXPECT_EQ(items, 25 - c.gone);
    // The fixture's target begins at 100 and drops by one for each item reported, so 99 and 91 are
    // expected.
    EXPECT_EQ(TurnTarget::remaining(), 100 - c.gone) << "each reported to the target";
    EXPECT_EQ(w.lm->limit(), 20);
  }
}

TEST(Boosters, ExtraMovesAndExtraTimeGrowTheLimitByTheLevelsKind) {
  struct Case { BoostType boost; Quillet::Scripts::LIMIT kind; int added; };
  // Each booster is tried on both kinds of limit, because the level's kind and not the booster's
  // name decides the amount: 5 moves or 30 seconds.
  for (const Case c : {Case{BoostType::ExtraMoves, LIMIT::MOVES, 5}, Case{BoostType::ExtraMoves, LIMIT::TIME, 30},
                       Case{BoostType::ExtraTime, LIMIT::MOVES, 5}, Case{BoostType::ExtraTime, LIMIT::TIME, 30}}) {
    TurnWorld w;
    w.stored->limitType = c.kind;
    w.stored->limit = 100;
    w.Field(Presets(kColours));
    ASSERT_TRUE(w.Start());
    w.lm->gameStatus(GameState::Pause);  // the time ticker stands still
    const int before = w.lm->limit();
    w.lm->gameStatus(GameState::Playing);
    w.lm->gameStatus(GameState::Pause);
    // Resuming a time level can cost a tick. A pause and resume without a booster measures that
    // cost, so that it can be added back when the gain is checked.
    const int ticked = before - w.lm->limit();
    w.lm->gameStatus(GameState::Playing);
    w.lm->ActivatedBoost(c.boost);
    w.lm->gameStatus(GameState::Pause);
    EXPECT_EQ(w.lm->limit() - before + ticked, c.added) << ToString(c.boost) << " on " << ToString(c.kind);
    EXPECT_EQ(w.lm->ActivatedBoost(), BoostType::None) << "acts at once and is disarmed";
    EXPECT_EQ(LevelManager::Economy.boostsSpent, std::vector<BoostType>{c.boost});
  }
}

TEST(Limits, ATimeLevelCountsSecondsWhilePlayingAndFailsAtZero) {
  TurnWorld w;
  w.stored->limitType = LIMIT::TIME;
  w.stored->limit = 6;
  w.Field(Presets(kColours));
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(w.lm->limit(), 5) << "the first tick comes as soon as play starts";
  // Slightly more than two seconds, so the second tick is surely in: 5 - 2 = 3.
  w.engine.RunSeconds(2.05f);
  EXPECT_EQ(w.lm->limit(), 3);
  w.lm->gameStatus(GameState::Pause);
  w.engine.RunSeconds(2.f);
  EXPECT_EQ(w.lm->limit(), 3) << "no tick outside Playing";
  w.lm->gameStatus(GameState::Playing);
  EXPECT_TRUE(w.RunUntilState(GameState::PreFailed, 5.f));
  EXPECT_EQ(w.lm->limit(), 0);
}

TEST(WinLose, TheFieldsPartReachedMovesToTheNextFieldAndTheLastStays) {
  TurnWorld w;
  for (int i = 0; i < 3; ++i) w.Field(Presets(kColours));
  ASSERT_TRUE(w.Start());
  int changed = 0;
  platform::Subscription<> s(LevelManager::OnSublevelChanged, [&] { ++changed; });
  // The flag stays set, so the second decision further down moves on again, from field 2 to field
  // 3.
  TurnTarget::fieldReached() = true;
  const float x0 = w.camera->transform().position().x;
  w.lm->CheckWinLose();
  EXPECT_EQ(w.lm->gameStatus(), GameState::ChangeSubLevel);
  EXPECT_EQ(w.lm->currentSubLevel, 2);
  EXPECT_EQ(w.lm->levelData->currentSublevelIndex, 1);
  ASSERT_TRUE(w.RunUntilState(GameState::Playing, 5.f));
  // One step of the camera equals the 15 units between two fields.
  EXPECT_NEAR(w.camera->transform().position().x - x0, 15.f, 1e-3f);
  EXPECT_EQ(changed, 1);
  w.lm->CheckWinLose();
  ASSERT_TRUE(w.RunUntilState(GameState::Playing, 5.f));
  EXPECT_EQ(w.lm->currentSubLevel, 3);
  // Entered by hand on the third and last field. There is no next field, so neither the number nor
  // the state may change.
  w.lm->gameStatus(GameState::ChangeSubLevel);
  w.engine.RunSeconds(3.f);
  EXPECT_EQ(w.lm->currentSubLevel, 3) << "on the last field the state has no effect";
  EXPECT_EQ(w.lm->gameStatus(), GameState::ChangeSubLevel);
}

TEST(WinLose, LimitRunningOutFailsAndGivingUpSpendsALife) {
  TurnWorld w;
  w.Field(Presets(kColours));
  ASSERT_TRUE(w.Start());
  int lost = 0;
  platform::Subscription<> s(LevelManager::OnLose, [&] { ++lost; });
  // Nothing has been collected yet, so with the limit at 0 the decision can only be a loss.
  w.lm->levelData->limit = 0;
  w.lm->CheckWinLose();
  EXPECT_EQ(w.lm->gameStatus(), GameState::PreFailed);
  auto& menus = MenuReference::Get();
  // The state changes at once but the menu follows about three seconds later: it is absent after
  // 2.5 s and there after 3.1 s.
  w.engine.RunSeconds(2.5f);
  EXPECT_FALSE(MenuReference::IsShown(menus.PreFailedMenu));
  w.engine.RunSeconds(0.6f);
  ASSERT_TRUE(MenuReference::IsShown(menus.PreFailedMenu));
  EXPECT_EQ(menus.PreFailedMenu->GetComponent<Quillet::Scripts::Menus::PreFailed>()->form,
            Quillet::Scripts::Menus::PreFailed::Form::Failed);
  ASSERT_TRUE(MenuReference::Press(menus.PreFailedMenu.get(), "Close"));
  EXPECT_EQ(w.lm->gameStatus(), GameState::GameOver);
  // The life goes when the player gives up, not when the limit runs out, since continuing from
  // this menu must cost none.
  EXPECT_EQ(LevelManager::Economy.livesSpent, 1);
  EXPECT_EQ(lost, 1);
  EXPECT_TRUE(MenuReference::IsShown(menus.MenuFailed));
}

TEST(WinLose, ContinuingAfterFailureAddsTheExtraLimitAndPlaysOn) {
  for (LIMIT kind : {LIMIT::MOVES, LIMIT::TIME}) {
    TurnWorld w;
    w.stored->limitType = kind;
    w.Field(Presets(kColours));
    ASSERT_TRUE(w.Start());
    w.lm->levelData->limit = 0;
    w.lm->CheckWinLose();
    // The menu has to be open before its button can be pressed, and it takes about three seconds
    // to appear.
    w.engine.RunSeconds(3.1f);
    ASSERT_TRUE(MenuReference::Press(MenuReference::Get().PreFailedMenu.get(), "Continue"));
    EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
    // A time level ticks once as play resumes.
    EXPECT_EQ(w.lm->limit(), kind == LIMIT::MOVES ? 5 : 30) << ToString(kind);
    EXPECT_EQ(LevelManager::Economy.livesSpent, 0);
  }
}

// The winning move with moves to spare: each spare move (up to five) flies to an item,
// scores 100 and makes it striped, the stripes go off, and the complete menu follows as
// soon as the field is still. With none to spare only the praise word stands between.
TEST(WinLose, SpareMovesTurnIntoBonusesAndTheResultFollowsPromptly) {
  struct Case { int spare; float atMost; };
  for (const Case c : {Case{0, 2.5f}, Case{3, 5.f}, Case{8, 6.f}}) {
    SCOPED_TRACE(c.spare);
    TurnWorld w;
    // One more than the spare moves, because the winning move itself costs one: 3 spare means a
    // limit of 4.
    w.stored->limit = c.spare + 1;
    // One point is enough to pass, so the result can't turn into a loss for too low a score.
    w.stored->star1 = 1;
    w.Field(Presets(kColours, true));
    ASSERT_TRUE(w.Start());
    TurnTarget::remaining() = 3;  // the three of the move reach the target
    int won = 0;
    platform::Subscription<> s(LevelManager::OnWin, [&] { ++won; });
    const double before = w.engine.time().time;
    ASSERT_TRUE(w.Drag(2, 3, Dir::Down));
    const int scoreAtMove = LevelManager::Score;
    ASSERT_TRUE(w.RunUntilState(GameState::Win, 30.f));
    const double took = w.engine.time().time - before;
    EXPECT_LE(took, c.atMost) << "seconds from the winning move to the complete menu";
    // Spare moves beyond the fifth are used up as well: with 8 spare, five fly and the limit still
    // ends at 0.
    EXPECT_EQ(w.lm->levelData->limit, 0);
    // A lower bound only, as the match and the stripes score too. For 8 spare moves it is 100 * 5
    // = 500.
    EXPECT_GE(LevelManager::Score - scoreAtMove, 100 * std::min(c.spare, 5));
    EXPECT_TRUE(MenuReference::IsShown(MenuReference::Get().MenuComplete));
    EXPECT_EQ(won, 1);
    EXPECT_EQ(LevelManager::Economy.livesAdded, 1);
    EXPECT_TRUE(w.field()->GetAllExtaItems().empty()) << "every bonus went off before the result";
  }
}

TEST(WinLose, TargetReachedWithTooLowAScoreLoses) {
  TurnWorld w;
  w.stored->limit = 0;  // no moves to convert: the score stays as it is
  w.Field(Presets(kColours));
  ASSERT_TRUE(w.Start());
  TurnTarget::remaining() = 0;
  // Raised after the start, so the loss can't be put down to an empty limit.
  w.lm->levelData->limit = 1;
  LevelManager::Score = 0;
  // Out of reach: converting a spare move scores 100 plus what its stripes hit.
  w.lm->levelData->star1 = 100000;
  w.lm->CheckWinLose();
  EXPECT_TRUE(w.RunUntilState(GameState::PreFailed, 10.f));
}

// Reaching the target converts what is left of the limit once: neither the time level's
// ticker nor the turn ends of the conversion's own bonus firing start it again, and the
// level is won once.
TEST(WinLose, TheRemainingLimitIsConvertedOnceAndTheLevelIsWonOnce) {
  for (LIMIT kind : {LIMIT::MOVES, LIMIT::TIME}) {
    SCOPED_TRACE(ToString(kind));
    TurnWorld w;
    w.stored->limitType = kind;
    w.stored->limit = 40;
    w.Field(Presets(kColours));
    ASSERT_TRUE(w.Start());
    int won = 0;
    platform::Subscription<> win(LevelManager::OnWin, [&] { ++won; });
    // Read after the start, because a time level has already lost its first second by then.
    const int limit = w.lm->limit();
    LevelManager::Score = 0;
    TurnTarget::remaining() = 0;
    w.lm->CheckWinLose();
    ASSERT_TRUE(w.lm->IsAfterTargetReached);
    // The decision may come again (a tick, a settled turn) while the conversion runs.
    for (int i = 0; i < 40 && w.lm->gameStatus() == GameState::Playing; ++i) {
      w.engine.RunSeconds(0.25f);
      // The state is looked at again after the wait, since the win may have come meanwhile and the
      // decision belongs to Playing.
      if (w.lm->gameStatus() == GameState::Playing) w.lm->CheckWinLose();
    }
    for (int i = 0; i < 200 && w.lm->gameStatus() != GameState::Win; ++i) {
      w.engine.RunSeconds(0.1f);
    }
    EXPECT_EQ(w.lm->gameStatus(), GameState::Win);
    EXPECT_EQ(won, 1);
    EXPECT_EQ(w.lm->limit(), 0) << "converted, never counted below 0";
    if (kind == LIMIT::TIME) {
      // 30 points a second left, once: the conversion's five bonuses add at most a few
      // hundred more on this small field.
      EXPECT_GE(LevelManager::Score, limit * 30);
      // A second conversion would bring at least another limit * 30. With 39 s left the score must
      // lie from 1170 up to, but not including, 2340.
      EXPECT_LT(LevelManager::Score, 2 * limit * 30);
    }
  }
}

TEST(WinLose, ABombRunOutFailsOnlyWhenNotLostAnyway) {
  TurnWorld w;
  w.Field(Presets(kColours));
  ASSERT_TRUE(w.Start());
  // A hook shared by all levels, so it is cleared again at the end of the test.
  LevelManager::BombExpired = [] { return true; };
  w.lm->CheckWinORlose(false, true);
  EXPECT_EQ(w.lm->gameStatus(), GameState::PreFailed) << "lose is checked first";
  w.lm->gameStatus(GameState::Playing);
  // The level is now neither won nor lost, and only then does the expired bomb decide.
  w.lm->CheckWinORlose(false, false);
  EXPECT_EQ(w.lm->gameStatus(), GameState::BombFailed);
  w.engine.RunSeconds(0.4f);
  EXPECT_EQ(MenuReference::Get().PreFailedMenu->GetComponent<Quillet::Scripts::Menus::PreFailed>()->form,
            Quillet::Scripts::Menus::PreFailed::Form::Bomb);
  LevelManager::BombExpired = nullptr;
}

TEST(Stars, ThresholdsGiveStarsThatNeverDecrease) {
  TurnWorld w;
  w.Field(Presets(kColours));
  ASSERT_TRUE(w.Start());
  struct Step { int score; int stars; };
  // The steps run in order on one level, each starting from the stars already held. 30 gives the
  // first star and 90 the third, with the second somewhere in between. The closing score of 0
  // shows that earned stars stay.
  for (const Step s : {Step{29, 0}, Step{30, 1}, Step{89, 2}, Step{90, 3}, Step{0, 3}}) {
    LevelManager::Score = s.score;
    w.lm->CheckStars();
    EXPECT_EQ(w.lm->stars, s.stars) << s.score;
  }
}

TEST(Stars, TheWinStoresStarsAndScoreOnlyWhenHigher) {
  struct Case { int storedStars, storedScore, stars, score, wantStars, wantScore; };
  for (const Case c : {Case{3, 500, 2, 100, 3, 500}, Case{1, 50, 2, 100, 2, 100}, Case{0, 0, 1, 40, 1, 40}}) {
    TurnWorld w;
    w.Field(Presets(kColours));
    ASSERT_TRUE(w.Start(7));
    // Records left by an earlier game. 3 stars and 500 points outlast a game of 2 and 100, while 1
    // and 50 give way to it.
    platform::PlayerPrefs::SetInt("Level.007.StarsCount", c.storedStars);
    platform::PlayerPrefs::SetInt("Score7", c.storedScore);
    int won = 0;
    platform::Subscription<> s(LevelManager::OnWin, [&] { ++won; });
    LevelManager::Score = c.score;
    w.lm->stars = c.stars;
    // Asked for twice, as the turns of two conversions of the remaining limit ask for it.
    w.lm->gameStatus(GameState::PreWinAnimations);
    w.lm->gameStatus(GameState::PreWinAnimations);
    // The win waits for the closing word to finish, and the extra tenth covers the last frames.
    ASSERT_TRUE(w.RunUntilState(GameState::Win, LevelManager::kCompleteWordSeconds + 0.1f));
    EXPECT_EQ(platform::PlayerPrefs::GetInt("Level.007.StarsCount"), c.wantStars);
    EXPECT_EQ(platform::PlayerPrefs::GetInt("Score7"), c.wantScore);
    EXPECT_EQ(won, 1);
    EXPECT_TRUE(MenuReference::IsShown(MenuReference::Get().MenuComplete));
    EXPECT_FALSE(MenuReference::IsShown(MenuReference::Get().PreCompleteBanner));
    EXPECT_EQ(LevelManager::Economy.livesAdded, 1) << "the life of a won game comes back, once";
  }
  // The keys as the store and the cloud record spell them.
  const std::pair<Quillet::Scripts::Prefs::IntKey, const char*> keys[] = {
      {Quillet::Scripts::Prefs::LevelStars(12), "Level.012.StarsCount"},
      {Quillet::Scripts::Prefs::LevelStars(1234), "Level.1234.StarsCount"},
      {Quillet::Scripts::Prefs::LevelStars(-7), "Level.-007.StarsCount"},
      {Quillet::Scripts::Prefs::LevelScore(12), "Score12"},
      {Quillet::Scripts::Prefs::FailedTimes(3), "FailedTimes3"},
      {Quillet::Scripts::Prefs::Boost(BoostType::MulticolorCandy), "MulticolorCandy"},
  };
  for (const auto& [key, name] : keys) EXPECT_EQ(key.name, name);
}

TEST(NoMove, AFieldWithoutMovesIsRecolouredAndPlayGoesOn) {
  TurnWorld w;
  w.Field(Presets(kColours));
  ASSERT_TRUE(w.Start());
  int asked = 0;
  LevelManager::NoPossibleMove = [&](FieldBoard&) { return ++asked == 1; };
  std::map<Item*, float> scale;
  for (Item* it : w.field()->GetItems()) scale[it] = it->transform().localScale().x;
  w.lm->FindMatches();  // a settled turn asks the possible-move search
  ASSERT_TRUE(w.RunUntilState(GameState::RegenLevel, 6.f));
  EXPECT_TRUE(w.lm->DragBlocked());
  ASSERT_TRUE(w.RunUntilState(GameState::Playing, 5.f));
  EXPECT_FALSE(w.lm->DragBlocked());
  EXPECT_TRUE(ReadyLines(*w.field()).empty());
  EXPECT_TRUE(w.field()->GetEmptySquares().empty());
  w.engine.RunSeconds(0.5f);
  for (Item* it : w.field()->GetItems()) EXPECT_NEAR(it->transform().localScale().x, scale[it], 1e-3f) << "grown back";
  LevelManager::NoPossibleMove = nullptr;
}

// A field that is never reshuffled stays without a move. A timed level plays on (its
// clock ends it); a moves level ends as if its moves had run out, and a player who buys
// more moves on such a field is told so again instead of waiting for good.
TEST(NoMove, AFieldNeverReshuffledEndsAMovesLevelAndLeavesATimedOneToItsClock) {
  for (LIMIT kind : {LIMIT::MOVES, LIMIT::TIME}) {
    TurnWorld w;
    w.stored->limitType = kind;
    w.stored->limit = 17;
    w.Field(Presets(kColours));
    w.stored->fields[0].noRegenLevel = true;
    ASSERT_TRUE(w.Start());
    w.lm->NoMatches();
    w.engine.RunSeconds(3.1f);
    if (kind == LIMIT::TIME) {
      EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
      EXPECT_EQ(w.lm->limit(), 13) << "the clock goes on";
      EXPECT_EQ(w.field()->GetItems().size(), 25u) << "nothing was recoloured";
      continue;
    }
    EXPECT_EQ(w.lm->gameStatus(), GameState::PreFailed);
    EXPECT_EQ(w.lm->limit(), 0);
    ASSERT_TRUE(MenuReference::IsShown(MenuReference::Get().PreFailedMenu));
    ASSERT_TRUE(MenuReference::Press(MenuReference::Get().PreFailedMenu.get(), "Continue"));
    ASSERT_EQ(w.lm->gameStatus(), GameState::Playing);
    EXPECT_EQ(w.lm->limit(), 5);
    w.lm->NoMatches();
    EXPECT_EQ(w.lm->gameStatus(), GameState::PreFailed) << "still no move after buying more";
  }
}

// The reshuffle hides every item while it recolours them. A marmalade lets go of its cell
// when it is turned off; hidden, it must keep it, or the cell takes a new item and the
// marmalade comes back over it, standing on a cell that names another item.
TEST(NoMove, AMarmaladeKeepsItsCellThroughTheReshuffle) {
  TurnWorld w;
  std::vector<std::string> rows = Presets(kColours);
  std::vector<std::string> row1 = Tokens(rows[1]);
  row1[1] = ".2j";
  rows[1] = row1[0] + " " + row1[1] + " " + row1[2] + " " + row1[3] + " " + row1[4];
  w.Field(rows);
  ASSERT_TRUE(w.Start());
  Item* marmalade = w.At(1, 1);
  ASSERT_NE(marmalade, nullptr);
  ASSERT_EQ(marmalade->currentType, ItemsTypes::MARMALADE);
  int asked = 0;
  LevelManager::NoPossibleMove = [&](FieldBoard&) { return ++asked == 1; };
  w.lm->FindMatches();
  ASSERT_TRUE(w.RunUntilState(GameState::RegenLevel, 6.f));
  ASSERT_TRUE(w.RunUntilState(GameState::Playing, 5.f));
  w.engine.RunSeconds(0.5f);
  LevelManager::NoPossibleMove = nullptr;
  EXPECT_EQ(w.At(1, 1), marmalade) << "the marmalade still stands on its cell";
  EXPECT_TRUE(marmalade->gameObject().activeInHierarchy());
  // No item anywhere names a cell that holds another.
  for (Item* it : w.engine.scene().FindObjectsOfType<Item>())
    if (it->square) EXPECT_EQ(it->square->item, it) << "an item on (" << it->square->col << "," << it->square->row << ")";
}

TEST(FallingCurve, AcceleratesOverTheFirstSecondAndIsLoadedByTheController) {
  TurnWorld w;
  const AnimationCurve& c = w.lm->fallingCurve;
  ASSERT_FALSE(c.empty());
  float last = c.Evaluate(0);
  for (float t = 0.05f; t <= 1.f; t += 0.05f) {
    // Strictly rising from one step to the next, so an item never slows down or holds its speed
    // within the first second.
    EXPECT_GT(c.Evaluate(t), last) << t;
    last = c.Evaluate(t);
  }
  EXPECT_FLOAT_EQ(c.Evaluate(5.f), c.Evaluate(1.f)) << "top speed after the first second";

  const auto lin = AnimationCurve::Linear(0, 2, 1, 4);
  // A quarter of the way from 2 to 4 is 2 + 0.25 * 2 = 2.5. A time before the first key gives the
  // first value.
  EXPECT_FLOAT_EQ(lin.Evaluate(0.25f), 2.5f);
  EXPECT_FLOAT_EQ(lin.Evaluate(-1.f), 2.f);
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  // The second key's time, 0.5, lies before the first key's, 1. Times must rise, so the curve
  // comes back empty and the error names the key that breaks the order.
  auto bad = AnimationCurve::FromJson(nlohmann::json::parse(R"({"keys":[{"time":1,"value":0},{"time":0.5,"value":1}]})"),
                                      "c.json", &errs);
  EXPECT_TRUE(bad.empty());
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs.all()[0].field, "keys[1].time");
}

}  // namespace
}  // namespace turn_test

namespace turn_test {
namespace {

TEST(LevelStart, AWindowThatChangesShapeInPlayFitsTheFieldAgain) {
  std::vector<std::string> nine;  // 9 x 9 without a line: neighbours differ by 1 across, 2 down
  for (int r = 0; r < 9; ++r) {
    std::string row;
    // Row 0 begins 0 1 2 3 4 and row 1 begins 2 3 4 0 1. Neighbours differ both ways, so no match
    // changes the field while it is measured.
    for (int c = 0; c < 9; ++c) row += (c ? " " : "") + std::to_string((c + 2 * r) % 5);
    nine.push_back(row);
  }
  TurnWorld w;
  w.Field(Presets(nine));
  ASSERT_TRUE(w.Start(3));
  struct Shape {
    int w, h;
  };
  // Tall and narrow, then wide, then tall again, so the view has to refit in both directions and
  // not only grow.
  for (Shape s : {Shape{443, 960}, Shape{960, 540}, Shape{540, 960}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    platform::Camera::SetScreenSize(s.w, s.h);
    // One frame is all the controller gets to notice the new shape.
    w.engine.RunFrames(1);
    EXPECT_FLOAT_EQ(w.camera->orthographicSize, w.lm->CameraSizeFor(*w.field()));
    // The whole field shows with the bars' share of the view left at its edges.
    const auto m = Quillet::Scripts::Core::screens::PlayMargins(w.camera->aspect());
    const platform::Rect view = w.camera->WorldRect();
    const float fieldW = 9 * w.field()->squareWidth, fieldH = 9 * w.field()->squareHeight;
    // The side margin is a share of the view's width and applies left and right, hence twice. Top
    // and bottom have separate shares. The small addend allows for float rounding.
    EXPECT_LE(fieldW, view.width * (1 - 2 * m.side) + 1e-3f);
    EXPECT_LE(fieldH, view.height * (1 - m.top - m.bottom) + 1e-3f);
  }
  // The screen size is shared by all cameras and outlives this world, so it is set back for the
  // tests that follow.
  platform::Camera::SetScreenSize(720, 1280);
}

}  // namespace
}  // namespace turn_test
