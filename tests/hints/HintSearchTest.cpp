// The possible-move search: the hint it finds, the bonus pair, and the report of a field
// without moves. Levels are inline records played through the real level start.
#include "../turn/TurnFixture.h"

#include "matching/AI.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace turn_test;  // NOLINT: the test vocabulary
using Quillet::Scripts::AI;

AI* AddSearch(TurnWorld& w) { return w.engine.scene().CreateObject("AI")->AddComponent<AI>(); }

TEST(HintSearch, FindsAnItemMovingUpFromTheLastRowToFinishAColumn) {
  TurnWorld w;
  // Column 0 reads 0 0 1 0: moving the bottom 0 up makes three.
  w.Field({"^0 ^1 ^2",
           ".0 .2 .1",
           ".1 .3 .4",
           ".0 .4 .3"});
  AI* ai = AddSearch(w);
  ASSERT_TRUE(w.Start());
  ASSERT_TRUE(w.engine.RunUntil([&] { return ai->gotTip; }, 3.f));
  EXPECT_EQ(ai->TipItem(), w.At(0, 3));
  EXPECT_EQ(ai->vDirection, (platform::Vector3{0, 1, 0}));
  EXPECT_EQ(ai->GetCombine().size(), 3u);
  EXPECT_EQ(ai->noMatchReports, 0);
  // The hint repeats while the player waits, about every two seconds.
  const int before = w.lm->moveID;
  const int shown = ai->tipsShown;
  w.engine.RunSeconds(4.2f);
  EXPECT_EQ(w.lm->moveID, before);
  EXPECT_GE(ai->tipsShown - shown, 2);
  EXPECT_EQ(ai->TipItem(), w.At(0, 3));
}

TEST(HintSearch, TwoBonusItemsSideBySideAreAMove) {
  TurnWorld w;
  w.Field({"^0 ^1 ^2",
           ".1 .2 .0",
           ".2 .0 .1"});
  AI* ai = AddSearch(w);
  ASSERT_TRUE(w.Start());
  // No line can be made; two striped items side by side are the only move.
  for (auto [col, kind] : {std::pair{0, Quillet::Scripts::ItemsTypes::VERTICAL_STRIPED},
                           std::pair{1, Quillet::Scripts::ItemsTypes::HORIZONTAL_STRIPED}}) {
    Item* it = w.At(col, 1);
    ASSERT_NE(it, nullptr);
    it->NextType(kind);
    it->ChangeType(nullptr, true);
  }
  w.engine.RunFrames(2);
  ASSERT_TRUE(w.engine.RunUntil([&] { return ai->gotTip; }, 3.f));
  ASSERT_EQ(ai->GetCombine().size(), 2u);
  EXPECT_EQ(ai->GetCombine()[0], w.At(0, 1));
  EXPECT_EQ(ai->GetCombine()[1], w.At(1, 1));
  EXPECT_EQ(ai->noMatchReports, 0);
}

// Every hint the search shows is a swap the game takes, and no move it could take is
// missed: the line and cross patterns do not see an item moving into a cell whose four
// neighbours share its colour, and the square patterns point at moves that only finish
// a square of four.
TEST(HintSearch, HintsOnlyMovesTheGameTakesAndMissesNone) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int col, row;  // the item the only move takes
    Dir dir;
    ItemsTypes made;  // what the move leaves behind at the cell it moves into
  };
  const Case cases[] = {
      // Any 0 moving into the middle makes a T of four.
      {"into a cell ringed by its colour",
       {"^1 ^0 ^2",
        ".0 .3 .0",
        ".2 .0 .1"},
       1, 0, Dir::Down, ItemsTypes::NONE},
      // The 0 at (3, 1) moving left finishes a square; the wire keeps the 0 above the gap
      // from dropping into it (which would make a row), the hole keeps the mover from
      // going up (which would make the top row).
      {"finishing a square of four",
       {"^1 ^0 W^0 #",
        ".2 .0 .3  ^0",
        ".3 .1 .4  .2"},
       3, 1, Dir::Left, ItemsTypes::MARMALADE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TurnWorld w;
    w.Field(c.rows);
    AI* ai = AddSearch(w);
    ASSERT_TRUE(w.Start());
    ASSERT_TRUE(w.engine.RunUntil([&] { return ai->gotTip; }, 3.f));
    EXPECT_EQ(ai->noMatchReports, 0);
    EXPECT_EQ(w.lm->gameStatus(), GameState::Playing) << "no reshuffle while a move exists";
    ASSERT_GE(ai->GetCombine().size(), 2u);
    const auto& hinted = ai->GetCombine();
    EXPECT_NE(std::find(hinted.begin(), hinted.end(), w.At(c.col, c.row)), hinted.end());
    ASSERT_TRUE(w.Move(c.col, c.row, c.dir)) << "the hinted move is taken";
    if (c.made != ItemsTypes::NONE) {
      const int tc = c.col + (c.dir == Dir::Left ? -1 : c.dir == Dir::Right ? 1 : 0);
      const int tr = c.row + (c.dir == Dir::Up ? -1 : c.dir == Dir::Down ? 1 : 0);
      Item* made = w.At(tc, tr);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->currentType, c.made);
    }
  }
}

TEST(HintSearch, AFieldWithoutMovesIsReportedOnceAndRegenerated) {
  TurnWorld w;
  w.Field({"^0 ^1 ^2",
           ".1 .2 .0",
           ".2 .0 .1"});
  AI* ai = AddSearch(w);
  ASSERT_TRUE(w.Start());
  ASSERT_TRUE(w.engine.RunUntil([&] { return ai->noMatchReports > 0; }, 3.f));
  EXPECT_EQ(ai->noMatchReports, 1);
  EXPECT_FALSE(ai->gotTip);
  EXPECT_EQ(w.lm->gameStatus(), GameState::RegenLevel);
}

}  // namespace
