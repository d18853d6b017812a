// Two worlds made one after another in one process: the second starts from what the
// first world of a program starts from, so it plays the same game for the same seed.
#include "BoardFixture.h"

#include "board/ThrivingBlock.h"
#include "matching/BonusItemPrediction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace board_test;
using Quillet::Scripts::Blocks::ThrivingBlock;
using Quillet::Scripts::System::Combiner::BonusItemPrediction;

// Each item's scene name (which holds its number), number and colour, cell by cell.
std::vector<std::string> ItemsOf(const FieldBoard& f) {
  std::vector<std::string> out;
  for (int r = 0; r < f.fieldData.maxRows; ++r)
    for (int c = 0; c < f.fieldData.maxCols; ++c)
      if (const Square* s = f.GetSquare(c, r); s && s->item)
        out.push_back(s->item->gameObject().name + " #" + std::to_string(s->item->instanceID) + " colour " +
                      std::to_string(s->item->color()));
  return out;
}

TEST(WorldAfterWorld, TheNextWorldNumbersItsItemsAsTheFirstDid) {
  const std::vector<std::string> rows = {"^ ^ ^ ^ ^", ". . . . .", ". . . . .", ". . # . ."};
  std::vector<std::string> first;
  {
    BoardWorld world(23, 4);
    first = ItemsOf(*world.Build(rows));
  }
  ASSERT_EQ(first.size(), 19u);
  BoardWorld again(23, 4);
  EXPECT_EQ(ItemsOf(*again.Build(rows)), first);
}

TEST(WorldAfterWorld, NoThrivingClaimNorBonusPredictionOutlivesItsWorld) {
  {
    BoardWorld world(5, 4);
    FieldBoard* f = world.Build({"^ ^ ^", "T . .", ". . ."});
    // A turn end: the thriving block claims it for a second, and the world ends within it.
    ++world.lm->moveID;
    LevelManager::OnTurnEnd.Raise();
    ASSERT_TRUE(ThrivingBlock::blockCreated);
    BonusItemPrediction::tipItem = f->GetSquare(1, 1)->item;
    BonusItemPrediction::vDirection = {1, 0, 0};
  }
  EXPECT_FALSE(ThrivingBlock::blockCreated);
  EXPECT_EQ(BonusItemPrediction::tipItem, nullptr);
  EXPECT_EQ(BonusItemPrediction::vDirection.x, 0.f);
}

}  // namespace
