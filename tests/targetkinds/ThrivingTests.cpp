// Thriving blocks grow into a neighbour at the end of a move in which none was
// destroyed: one block per turn end, once per move, never into a block or a non-plain
// item.
#include "KindsFixture.h"

#include "board/ThrivingBlock.h"


namespace kinds_test {
namespace {

using Quillet::Scripts::Blocks::ThrivingBlock;

// Plays with KindsContent() and no claim standing; restores both when it ends.
struct ThrivingScope {
  KindsContentScope content;
  ThrivingScope() { ThrivingBlock::blockCreated = false; }
  ~ThrivingScope() { ThrivingBlock::blockCreated = false; }
};

class Thriving : public ::testing::Test {
 protected:
  KindWorld world;
  KindWorld* w = &world;
  ThrivingScope scope;
  FieldBoard* f = nullptr;

  void Build(const std::vector<std::string>& rows) {
    f = w->Build(rows);
    w->lm->thrivingBlockDestroyed = false;
  }
  // Ends a turn of move `moveID`.
  void TurnEnd(int moveID) {
    w->lm->moveID = moveID;
    LevelManager::OnTurnEnd.Raise();
  }
  int Blocks() const { return f->CountSquaresByType("ThrivingBlock"); }
  bool Grown(int col, int row) const {
    const Square* s = f->GetSquare(col, row);
    return s->type == SquareTypes::ThrivingBlock && !s->item &&
           dynamic_cast<const ThrivingBlock*>(s->GetSubSquare()) != nullptr;
  }
};

TEST_F(Thriving, GrowsIntoTheFirstPlainNeighbourAndRemovesItsItem) {
  Build({"^ ^ ^ ^", ". . . .", ". T . .", ". . . ."});
  ASSERT_NE(dynamic_cast<ThrivingBlock*>(f->GetSquare(1, 2)->GetSubSquare()), nullptr);
  platform::Ref<Item> eaten = f->GetSquare(1, 3)->item.get();
  ASSERT_TRUE(eaten);
  TurnEnd(1);
  EXPECT_TRUE(Grown(1, 3)) << "the bottom neighbour comes first";
  EXPECT_FALSE(eaten) << "the item is removed outright";
  EXPECT_EQ(Blocks(), 2);
  EXPECT_TRUE(ThrivingBlock::blockCreated);
}

TEST_F(Thriving, OneClaimHoldsForASecond) {
  Build({"^ ^ ^ ^", ". . . .", ". T . .", ". . . ."});
  TurnEnd(1);
  EXPECT_EQ(Blocks(), 2);
  TurnEnd(2);
  EXPECT_EQ(Blocks(), 2) << "within a second of the last claim";
  w->engine.RunSeconds(1.2f);
  EXPECT_FALSE(ThrivingBlock::blockCreated);
  TurnEnd(3);
  EXPECT_EQ(Blocks(), 3);
}

TEST_F(Thriving, ASecondTurnEndOfTheSameMoveIsIgnored) {
  // Walled in: every claim finds no cell, so the claims themselves show who acted.
  Build({"^ ^ ^", "S S S", "S T S", "S S S"});
  TurnEnd(1);
  EXPECT_TRUE(ThrivingBlock::blockCreated);
  w->engine.RunSeconds(1.2f);
  EXPECT_FALSE(ThrivingBlock::blockCreated);
  TurnEnd(1);
  EXPECT_FALSE(ThrivingBlock::blockCreated);
  TurnEnd(2);
  EXPECT_TRUE(ThrivingBlock::blockCreated);
  EXPECT_EQ(Blocks(), 1);
}

TEST_F(Thriving, AtMostOneBlockGrowsPerTurnEnd) {
  Build({"^ ^ ^ ^ ^", ". . . . .", "T . . . T", ". . . . ."});
  TurnEnd(1);
  EXPECT_EQ(Blocks(), 3);
}

TEST_F(Thriving, SkipsBlocksHolesAndNonPlainItems) {
  // Bottom: a package; top: sugar; left: a hole; right: a plain item.
  Build({"^ ^ ^ ^", ". s . .", "# T . .", ". . . ."});
  f->GetSquare(1, 3)->item->currentType = ItemsTypes::PACKAGE;
  TurnEnd(1);
  EXPECT_TRUE(Grown(2, 2));
  EXPECT_EQ(f->GetSquare(1, 3)->type, SquareTypes::EmptySquare);
  EXPECT_EQ(f->GetSquare(1, 1)->type, SquareTypes::SugarSquare);
}

TEST_F(Thriving, NoNeighbourToGrowIntoStillClaimsTheTurn) {
  Build({"^ ^ ^ ^", "S S . .", "T S . T", "S S . ."});
  TurnEnd(1);
  EXPECT_EQ(Blocks(), 2) << "the first block claimed the turn and found no cell";
  EXPECT_TRUE(ThrivingBlock::blockCreated);
}

TEST_F(Thriving, NoGrowthInATurnInWhichOneWasDestroyed) {
  Build({"^ ^ ^ ^", ". . . .", "T . . T", ". . . ."});
  f->GetSquare(3, 2)->DestroyBlock();
  EXPECT_TRUE(w->lm->thrivingBlockDestroyed);
  EXPECT_EQ(Blocks(), 1);
  TurnEnd(1);
  EXPECT_EQ(Blocks(), 1);
  EXPECT_FALSE(ThrivingBlock::blockCreated);
  // The next turn starts with the flag cleared.
  w->lm->thrivingBlockDestroyed = false;
  TurnEnd(2);
  EXPECT_EQ(Blocks(), 2);
}

TEST_F(Thriving, GrownBlocksCountForTheTarget) {
  Build({"^ ^ ^ ^", ". . . .", ". T . .", ". . . ."});
  auto t = w->MakeTarget("ThrivingBlock", {Sub("Blocks/ThrivingBlock", 1, "ThrivingBlock")});
  ASSERT_NE(t, nullptr);
  // The target is made after the field here, so the first block is not marked.
  EXPECT_EQ(t->CountTarget(), 0);
  TurnEnd(1);
  EXPECT_EQ(t->CountTarget(), 1);
  EXPECT_EQ(t->CountTargetSublevel(), 2);
  EXPECT_EQ(t->subTargetContainers[0]->count, 3);
}

TEST(ThrivingPlay, AMoveThatSparesTheBlocksLetsOneGrow) {
  TurnWorld w;
  ThrivingScope scope;
  UseKind(w, "ThrivingBlock", "Blocks/ThrivingBlock", 1, "ThrivingBlock");
  w.Field({"^ ^ ^ ^ ^", ". . . . .", ".0 .0 .1 .0 .2", ". . .0 .3 T"});
  ASSERT_TRUE(w.Start());
  Target* t = Played(w);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->CountTarget(), 1);
  ASSERT_TRUE(w.Move(2, 3, Dir::Up));
  EXPECT_EQ(w.lm->moveID, 1);
  EXPECT_EQ(t->CountTarget(), 2) << "the block grew into a neighbour at the turn end";
  EXPECT_EQ(t->GetCount("ThrivingBlock"), 2);
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
}

}  // namespace
}  // namespace kinds_test
