// The bonus kinds in play: what a striped item, a package and a multicolour item do when
// they are destroyed, and what the swapped pairs of bonuses do, on a level started
// through the level controller. The field is a 7 x 7 grid coloured (col + 2 row) mod 5,
// which holds no line, so that only the bonus under test destroys anything at first.
#include "BonusLevel.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace bonus_test;  // NOLINT: the bonus level and the turn vocabulary

TEST(BonusKinds, AStripedItemClearsItsLineAndTheBlocksUnderIt) {
  struct Case {
    ItemsTypes kind;
    std::vector<std::string> gone;
  };
  const Case cases[] = {
      {ItemsTypes::HORIZONTAL_STRIPED, {".......", ".......", ".......", "xxxxxxx", ".......", ".......", "......."}},
      {ItemsTypes::VERTICAL_STRIPED, {"...x...", "...x...", "...x...", "...x...", "...x...", "...x...", "...x..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.kind));
    // Sugar under two cells of the line and under one cell off it.
    BonusLevel level({{{1, 3}, "s"}, {{3, 5}, "s"}, {{5, 1}, "s"}});
    level.Bonuses({{3, 3, c.kind}});
    const int score = LevelManager::Score;
    level.w.At(3, 3)->DestroyItem(true, true);
    level.w.engine.RunSeconds(0.1f);  // the line has gone off, nothing has fallen yet
    EXPECT_EQ(level.GonePicture(), c.gone);
    EXPECT_EQ(level.Remaining(), 100 - kSize) << "every item of the line reported to the target once";
    EXPECT_GE(LevelManager::Score, score + 10 * kSize) << "ten for each item, and the blocks' own score";
    FieldBoard* f = level.w.field();
    const bool row = c.kind == ItemsTypes::HORIZONTAL_STRIPED;
    EXPECT_EQ(f->GetSquare(1, 3)->type == SquareTypes::SugarSquare, !row);
    EXPECT_EQ(f->GetSquare(3, 5)->type == SquareTypes::SugarSquare, row);
    EXPECT_EQ(f->GetSquare(5, 1)->type, SquareTypes::SugarSquare) << "off the line";
  }
}

TEST(BonusKinds, APackageBlowsUpTheBlockAroundIt) {
  BonusLevel level;
  level.Bonuses({{3, 3, ItemsTypes::PACKAGE}, {0, 0, ItemsTypes::PACKAGE}});
  level.w.At(3, 3)->DestroyItem(true, true);
  level.w.engine.RunSeconds(0.6f);
  // The package itself stays (hidden) until its explosion has played.
  const std::vector<std::string> expected{".......", ".......", "..xxx..", "..x.x..", "..xxx..", ".......", "......."};
  EXPECT_EQ(level.GonePicture(), expected) << "the package in the corner is not touched";
  EXPECT_EQ(level.Remaining(), 100 - 9);
  EXPECT_TRUE(level.w.lm->StopFall()) << "nothing falls while the package is there";
  level.w.engine.RunSeconds(1.f);
  EXPECT_FALSE(level.w.lm->StopFall());
  EXPECT_TRUE(BonusLevel::Gone(level.start.at({3, 3})));
  level.w.engine.RunUntil([&] { return !level.w.lm->findMatchesStarted; }, 20.f);

  // At the field's corner only the cells that exist go.
  level.start.clear();
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) level.start[{c, r}] = level.w.At(c, r);
  const int remaining = level.Remaining();
  ASSERT_EQ(level.w.At(0, 0)->currentType, ItemsTypes::PACKAGE);
  level.w.At(0, 0)->DestroyItem(true, true);
  level.w.engine.RunSeconds(0.6f);
  EXPECT_EQ(level.GonePicture()[0].substr(0, 3), ".x.");
  EXPECT_EQ(level.GonePicture()[1].substr(0, 3), "xx.");
  EXPECT_EQ(remaining - level.Remaining(), 4);
}

// The swapped pairs: (col, row) of the dragged item, the direction, what it and its
// partner are, and the cells cleared by the time the swap's effect has gone off.
TEST(BonusKinds, SwappedBonusPairs) {
  struct Case {
    const char* name;
    ItemsTypes dragged, partner;
    float seconds;
    std::vector<std::string> gone;
  };
  using T = ItemsTypes;
  const Case cases[] = {
      // The dragged item lands on (4, 3): its row and its column.
      {"striped with striped: a cross", T::VERTICAL_STRIPED, T::VERTICAL_STRIPED, 0.15f,
       {"....x..", "....x..", "....x..", "xxxxxxx", "....x..", "....x..", "....x.."}},
      // The package lands on (3, 3): three rows and three columns around it.
      {"striped with package: three rows and three columns", T::HORIZONTAL_STRIPED, T::PACKAGE, 0.3f,
       {"..xxx..", "..xxx..", "xxxxxxx", "xxxxxxx", "xxxxxxx", "..xxx..", "..xxx.."}},
      {"package with package: a block around each", T::PACKAGE, T::PACKAGE, 0.8f,
       {".......", ".......", "..xxxx.", "..x..x.", "..xxxx.", ".......", "......."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BonusLevel level;
    level.Bonuses({{3, 3, c.dragged}, {4, 3, c.partner}});
    ASSERT_TRUE(level.w.Drag(3, 3, Dir::Right));
    level.w.engine.RunSeconds(0.2f + c.seconds);  // the swap's motion, then the effect
    EXPECT_EQ(level.GonePicture(), c.gone);
    EXPECT_EQ(level.w.lm->moveID, 1);
    level.w.engine.RunUntil([&] { return !level.w.lm->findMatchesStarted && !level.w.lm->StopFall(); }, 20.f);
    for (int r = 0; r < kSize; ++r)
      for (int col = 0; col < kSize; ++col) EXPECT_NE(level.w.At(col, r), nullptr) << "refilled";
  }
}

// A line that lands while a package glides onto a striped item may take the striped item
// first: the package then stays on the field as it is, and its fall blocker goes with the
// pair, so that falls go on at once instead of waiting for the blocker's guard.
TEST(BonusKinds, APairWhosePartnerIsTakenWhileTheyGlideLeavesTheOtherAndHoldsNoFall) {
  BonusLevel level;
  level.Bonuses({{3, 3, ItemsTypes::PACKAGE}, {4, 3, ItemsTypes::VERTICAL_STRIPED}});
  Ref<Item> package = level.w.At(3, 3), striped = level.w.At(4, 3);
  ASSERT_TRUE(level.w.Drag(3, 3, Dir::Right));
  level.w.engine.RunSeconds(0.1f);  // halfway through the swap's motion
  striped->DestroyItem(true, true);  // it fires its column, (3, x) in the model
  level.w.engine.RunSeconds(1.f);
  EXPECT_EQ(level.w.lm->moveID, 1) << "the swap stood";
  EXPECT_FALSE(level.w.lm->StopFall()) << "no blocker is left holding the falls";
  ASSERT_FALSE(BonusLevel::Gone(package));
  EXPECT_EQ(package->currentType, ItemsTypes::PACKAGE);
  EXPECT_EQ(level.w.At(4, 3), package.get()) << "the package stands where the swap put it";
  level.w.engine.RunUntil([&] { return !level.w.lm->findMatchesStarted && !level.w.lm->StopFall(); }, 20.f);
  for (int r = 0; r < kSize; ++r)
    for (int col = 0; col < kSize; ++col) EXPECT_NE(level.w.At(col, r), nullptr) << "refilled";
}

TEST(BonusKinds, AMulticolourWithAPlainItemRemovesThatColour) {
  BonusLevel level;
  level.Bonuses({{3, 3, ItemsTypes::MULTICOLOR}});
  // The partner above: once its colour has gone, what falls in makes no line or square.
  const int colour = ColourAt(3, 2);
  std::vector<Ref<Item>> ofColour, others;
  for (auto& [at, item] : level.start)
    if (at != std::pair{3, 3}) (item->color() == colour ? ofColour : others).push_back(item);
  ASSERT_EQ(ofColour.size(), 10u);
  ASSERT_TRUE(level.w.Drag(3, 3, Dir::Up));
  // Two at a time, 0.2 s apart: after the swap and the first pair, most are still there.
  level.w.engine.RunSeconds(0.3f);
  int goneEarly = 0;
  for (auto& r : ofColour) goneEarly += BonusLevel::Gone(r);
  EXPECT_GE(goneEarly, 2);
  EXPECT_LE(goneEarly, 5);
  level.w.engine.RunSeconds(2.f);
  for (auto& r : ofColour) EXPECT_TRUE(BonusLevel::Gone(r));
  int othersGone = 0;
  for (auto& r : others) othersGone += BonusLevel::Gone(r);
  EXPECT_EQ(othersGone, 0) << "no other colour is touched before the field refills";
  EXPECT_TRUE(BonusLevel::Gone(level.start.at({3, 3}))) << "the multicolour item fades out";
}

TEST(BonusKinds, AMulticolourWithAStripedItemConvertsThatColourAndFiresIt) {
  BonusLevel level;
  level.Bonuses({{3, 3, ItemsTypes::MULTICOLOR}, {4, 3, ItemsTypes::HORIZONTAL_STRIPED}});
  const int colour = ColourAt(4, 3);
  FieldBoard* f = level.w.field();
  ASSERT_TRUE(level.w.Drag(3, 3, Dir::Right));
  int mostStriped = 0;
  const int score = LevelManager::Score;
  for (int i = 0; i < 60; ++i) {
    level.w.engine.RunSeconds(0.05f);
    int striped = 0;
    for (Item* it : f->GetItemsByColor(colour))
      striped += it->currentType == ItemsTypes::HORIZONTAL_STRIPED || it->currentType == ItemsTypes::VERTICAL_STRIPED;
    mostStriped = std::max(mostStriped, striped);
  }
  EXPECT_GE(mostStriped, 8) << "the plain items of the partner's colour became striped";
  level.w.engine.RunUntil([&] { return !level.w.lm->findMatchesStarted; }, 30.f);
  EXPECT_GT(LevelManager::Score - score, 300) << "the converted items went off, line by line";
  for (auto& [at, item] : level.start)
    if (ColourAt(at.first, at.second) == colour) EXPECT_TRUE(BonusLevel::Gone(item));
}

// A monster has no colour; the swap stands, so it must do something: the monster goes
// and the multicolour item clears a drawn colour, as when it is set off alone.
TEST(BonusKinds, AMulticolourWithAMonsterTakesTheMonsterAndAColour) {
  BonusLevel level;
  level.Bonuses({{3, 3, ItemsTypes::MULTICOLOR}, {4, 3, ItemsTypes::Monster}});
  Ref<Item> monster = level.w.At(4, 3);
  ASSERT_EQ(monster->currentType, ItemsTypes::Monster);
  const int limit = level.w.lm->levelData->limit;
  ASSERT_TRUE(level.w.Move(3, 3, Dir::Right));
  EXPECT_EQ(level.w.lm->levelData->limit, limit - 1);
  EXPECT_TRUE(BonusLevel::Gone(monster));
  EXPECT_TRUE(BonusLevel::Gone(level.start.at({3, 3})));
  // One colour of the grid is ten items; the line effects of what falls may take more.
  std::map<int, int> goneByColour;
  for (auto& [at, item] : level.start)
    if (at != std::pair{3, 3} && at != std::pair{4, 3} && BonusLevel::Gone(item))
      ++goneByColour[ColourAt(at.first, at.second)];
  int most = 0;
  for (auto [colour, n] : goneByColour) most = std::max(most, n);
  EXPECT_GE(most, 9);
}

TEST(BonusKinds, TwoMulticoloursClearTheField) {
  BonusLevel level;
  level.Bonuses({{3, 3, ItemsTypes::MULTICOLOR}, {4, 3, ItemsTypes::MULTICOLOR}});
  ASSERT_TRUE(level.w.Drag(3, 3, Dir::Right));
  level.w.engine.RunSeconds(0.45f);
  // Column by column from column 0.
  const auto early = level.GonePicture();
  EXPECT_EQ(early[0][0], 'x');
  EXPECT_EQ(early[0][6], '.');
  level.w.engine.RunUntil([&] { return !level.w.lm->findMatchesStarted; }, 30.f);
  EXPECT_EQ(level.GonePicture(), std::vector<std::string>(kSize, std::string(kSize, 'x')));
  EXPECT_LE(level.Remaining(), 100 - kSize * kSize + 2) << "every swept item reached the target";
}

TEST(BonusKinds, AMulticolourHitByALineRemovesTheColourOfTheLine) {
  BonusLevel level;
  level.Bonuses({{3, 3, ItemsTypes::MULTICOLOR}, {0, 3, ItemsTypes::HORIZONTAL_STRIPED}});
  const int colour = level.start.at({0, 3})->color();
  level.w.At(0, 3)->DestroyItem(true, true);
  level.w.engine.RunSeconds(3.f);
  for (auto& [at, item] : level.start)
    if (ColourAt(at.first, at.second) == colour) EXPECT_TRUE(BonusLevel::Gone(item)) << at.first << "," << at.second;
  EXPECT_TRUE(BonusLevel::Gone(level.start.at({3, 3})));
}

TEST(BonusKinds, ASwapThatLinesUpFourLeavesAStripedItemWhereTheDraggedItemLanded) {
  TurnWorld w;
  w.Field({"^1 ^2 ^3 ^4 ^1", ".2 .3 .0 .1 .3", ".0 .0 .1 .0 .2", ".3 .4 .2 .3 .4", ".4 .1 .3 .2 .0"});
  ASSERT_TRUE(w.Start());
  ASSERT_TRUE(w.Drag(2, 1, Dir::Down));
  bool seen = false;
  for (int i = 0; i < 80 && !seen; ++i) {
    w.engine.RunSeconds(0.05f);
    const Item* it = w.At(2, 2);
    seen = it && it->currentType == ItemsTypes::VERTICAL_STRIPED && it->color() == 0;
  }
  EXPECT_TRUE(seen) << "four across earn the item that clears a column, in the matched colour";
}

TEST(BonusKinds, AMulticolourSwappedOnJellySpreadsItToEveryItemItHits) {
  BonusLevel level({{{3, 3}, "J"}});
  level.Bonuses({{3, 3, ItemsTypes::MULTICOLOR}});
  const int colour = ColourAt(4, 3);
  ASSERT_TRUE(level.w.Drag(3, 3, Dir::Right));
  level.w.engine.RunSeconds(2.5f);
  // Items fall while the colour goes, so a hit item may stand lower than it started:
  // count the jelly cells rather than naming them.
  FieldBoard* f = level.w.field();
  int jelly = 0, ofColour = 0;
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) {
      jelly += f->GetSquare(c, r)->type == SquareTypes::JellyBlock;
      ofColour += ColourAt(c, r) == colour;
    }
  EXPECT_GE(jelly, ofColour - 1) << "the partner's cell and every hit item's cell";
  EXPECT_LE(jelly, ofColour + 1);
  EXPECT_NE(f->GetSquare(1, 0)->type, SquareTypes::JellyBlock) << "another colour";
}

}  // namespace
