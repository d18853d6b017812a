// The possible-move search: the hint it finds, the bonus pair, and the report of a field
// without moves. Levels are inline records played through the real level start.
#include "../turn/TurnFixture.h"

#include "matching/AI.h"

#include <gtest/gtest.h>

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
  // The hint repeats while the player waits.
  const int before = w.lm->moveID;
  w.engine.RunSeconds(4.f);
  EXPECT_EQ(w.lm->moveID, before);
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
