// Time bombs: the countdown at each settled turn, the loss when one runs out, going on
// (five more turns each) and giving up (the bombs burst, then the level is over).
#include "TurnFixture.h"

#include "items/itemTimeBomb.h"
#include "menus/MenuReference.h"

namespace turn_test {
namespace {

using Quillet::Scripts::Items::itemTimeBomb;
using Quillet::Scripts::Menus::PreFailed;

// No line stands ready; swapping (2,3) down lines up the three 0s of row 3, the first of
// which is a bomb. The other bomb, top right, stays out of it.
const std::vector<std::string> kBombs = {".0 .1 .2 .3 .4t", ".1 .2 .3 .4 .0", ".2 .3 .4 .0 .1",
                                         ".0t .0 .1 .2 .3", ".3 .4 .0 .1 .2"};

itemTimeBomb* BombAt(TurnWorld& w, int col, int row) {
  Item* it = w.At(col, row);
  return it ? it->GetComponent<itemTimeBomb>() : nullptr;
}

// The bomb field with that countdown, started; a moves level with plenty left.
bool StartWithBombs(TurnWorld& w, int countdown) {
  w.stored->limit = 50;
  w.Field(kBombs);
  w.stored->fields.back().bombTimer = countdown;
  return w.Start();
}

// A turn end as the turn loop raises it, followed by the verdict.
void TurnEnd(TurnWorld& w) {
  LevelManager::OnTurnEnd.Raise();
  w.lm->CheckWinLose();
}

TEST(TimeBomb, CountsDownAtEachTurnEndAndLosesTheLevelAtZero) {
  TurnWorld w;
  w.stored->limit = 50;
  w.Field(kBombs);
  w.stored->fields.back().bombTimer = 3;
  w.Field(kBombs);   // a second field, built at the start too, with its own countdown
  w.stored->fields.back().bombTimer = 9;
  ASSERT_TRUE(w.Start());
  itemTimeBomb* bomb = BombAt(w, 4, 0);
  ASSERT_TRUE(bomb);
  EXPECT_EQ(bomb->timer, 3) << "starts from the field's countdown";
  EXPECT_EQ(bomb->timerLabel->text, "3");
  ASSERT_EQ(itemTimeBomb::Bombs().size(), 4u);
  EXPECT_EQ(itemTimeBomb::Bombs().back()->timer, 9) << "the second field's bombs count from its own";

  // A real move: the matched bomb goes off with its line and no longer counts.
  ASSERT_TRUE(BombAt(w, 0, 3));
  EXPECT_TRUE(w.Move(2, 3, Dir::Down));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
  EXPECT_EQ(itemTimeBomb::Bombs().size(), 3u) << "the matched bomb is gone";
  EXPECT_EQ(bomb->timer, 2);
  EXPECT_EQ(itemTimeBomb::Bombs().back()->timer, 9) << "a bomb on a field not in play waits";
  EXPECT_EQ(bomb->timerLabel->text, "2");
  EXPECT_EQ(bomb->timerLabel->color, (platform::Color{0.9f, 0.12f, 0.1f, 1})) << "three turns or fewer warn";

  TurnEnd(w);
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
  TurnEnd(w);
  EXPECT_EQ(bomb->timer, 0);
  EXPECT_EQ(w.lm->gameStatus(), GameState::BombFailed) << "moves are left, but the bomb ran out";
  LevelManager::OnTurnEnd.Raise();
  EXPECT_EQ(bomb->timer, 0) << "never below 0";

  w.engine.RunSeconds(0.4f);
  auto& menus = MenuReference::Get();
  ASSERT_TRUE(MenuReference::IsShown(menus.PreFailedMenu));
  EXPECT_EQ(menus.PreFailedMenu->GetComponent<PreFailed>()->form, PreFailed::Form::Bomb);
}

TEST(TimeBomb, GoingOnGivesEveryBombFiveTurnsAndNoMoves) {
  TurnWorld w;
  ASSERT_TRUE(StartWithBombs(w, 1));
  LevelManager::Economy = {};
  TurnEnd(w);
  ASSERT_EQ(w.lm->gameStatus(), GameState::BombFailed);
  w.engine.RunSeconds(0.4f);
  auto& menus = MenuReference::Get();
  const int limit = w.lm->limit();
  ASSERT_TRUE(MenuReference::Press(menus.PreFailedMenu.get(), "Continue"));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
  EXPECT_EQ(w.lm->limit(), limit);
  for (itemTimeBomb* b : itemTimeBomb::Bombs()) {
    EXPECT_EQ(b->timer, 5);
    EXPECT_EQ(b->timerLabel->text, "5");
  }
  EXPECT_EQ(itemTimeBomb::Bombs().size(), 2u);
}

TEST(TimeBomb, GivingUpBurstsTheExpiredBombsThenEndsTheLevel) {
  TurnWorld w;
  ASSERT_TRUE(StartWithBombs(w, 1));
  itemTimeBomb* bomb = BombAt(w, 4, 0);
  ASSERT_TRUE(bomb);
  TurnEnd(w);
  w.engine.RunSeconds(0.4f);
  ASSERT_TRUE(MenuReference::Press(MenuReference::Get().PreFailedMenu.get(), "Close"));
  EXPECT_EQ(w.lm->gameStatus(), GameState::BombFailed) << "the bombs burst first";
  EXPECT_EQ(w.lm->limit(), 0);
  ASSERT_TRUE(w.RunUntilState(GameState::GameOver, 3.f));
  EXPECT_FALSE(bomb->sprite->activeSelf()) << "burst";
  EXPECT_EQ(w.field()->GetSquare(4, 0)->item, nullptr);
  EXPECT_EQ(LevelManager::Economy.livesSpent, 1);
}

TEST(TimeBomb, NoMovesLeftIsAPlainLossEvenWithABombRunOut) {
  TurnWorld w;
  ASSERT_TRUE(StartWithBombs(w, 1));
  w.lm->levelData->limit = 0;
  TurnEnd(w);
  EXPECT_EQ(w.lm->gameStatus(), GameState::PreFailed);
}

// A bomb is no bonus partner: a striped item swapped with it plays the match it makes and
// the turn runs to its end.
TEST(TimeBomb, SwappedWithAStripedItemTheMatchIsPlayed) {
  TurnWorld w;
  w.Field({".0h .1t .2 .3", ".1 .0 .3 .2", ".2 .0 .1 .3", ".3 .1 .2 .0"});
  ASSERT_TRUE(w.Start());
  const int ends = w.turnEnds;
  EXPECT_TRUE(w.Move(0, 0, Dir::Right));
  EXPECT_EQ(w.turnEnds, ends + 1);
  EXPECT_FALSE(w.lm->DragBlocked());
  EXPECT_EQ(w.lm->moveID, 1);
  EXPECT_GE(LevelManager::Score, 30);
}

}  // namespace
}  // namespace turn_test
