// The match search: whole-field lines, merging, trimming, and the local flood fill.
#include "board/BoardFixture.h"
#include "matching/CombineManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace board_test;
using Quillet::Scripts::System::Combiner::BonusItemCombiner;
using Quillet::Scripts::System::Combiner::Combine;
using Quillet::Scripts::System::Combiner::CombineManager;
using Quillet::Scripts::System::Combiner::CombinePatterns;
using Quillet::Scripts::System::Combiner::CombineMap;
using Quillet::Scripts::System::Combiner::FindSeparating;
using Quillet::Scripts::System::Combiner::ItemTemplate;

namespace {

// Cells of a combination as "col,row" text, in its order.
std::vector<std::string> Cells(const std::vector<Item*>& items) {
  std::vector<std::string> out;
  for (Item* i : items) out.push_back(std::to_string(i->square->col) + "," + std::to_string(i->square->row));
  return out;
}

// A matcher that gives every combination of at least `size` items a package made of all
// of them, so that merging and classification can be seen without authored patterns.
struct EveryShapeIsAPackage : BonusItemCombiner {
  size_t size;
  explicit EveryShapeIsAPackage(size_t s) : size(s) {}
  ItemsTypes GetBonusCombine(const Combine& c, std::vector<ItemTemplate>& found, bool& matched, ItemsTypes) override {
    found.clear();
    matched = c.items.size() >= size;
    if (!matched) return ItemsTypes::NONE;
    for (Item* i : c.items) {
      ItemTemplate t(i->square->GetPosition(), true);
      t.itemRef = i;
      if (std::none_of(found.begin(), found.end(), [&](const ItemTemplate& f) { return f.itemRef == i; }))
        found.push_back(t);
    }
    return ItemsTypes::PACKAGE;
  }
};

// The search's own behaviour is seen with an empty pattern table (no bonus is earned).
std::unique_ptr<BonusItemCombiner> NoPatterns() { return std::make_unique<BonusItemCombiner>(std::vector<CombinePatterns>{}); }

struct MatchFixture : ::testing::Test {
  BoardWorld world;
  CombineManager manager;
  FieldBoard* field = nullptr;
  MatchFixture() { manager.SetBonusItemCombiner(NoPatterns()); }

  FieldBoard* Board(const std::vector<std::string>& colours, const std::vector<std::string>& cells = {}) {
    std::vector<std::string> layout = cells;
    if (layout.empty())
      for (const auto& row : colours) {
        std::string r;
        for (size_t i = 0; i < Tokens(row).size(); ++i) r += i ? " ." : ".";
        layout.push_back(r);
      }
    field = world.Build(layout);
    Paint(*field, colours);
    return field;
  }
  Item* At(int col, int row) { return field->GetSquare(col, row)->item; }
};

TEST_F(MatchFixture, LinesOfThreeAndTheirCounts) {
  struct Case { const char* name; std::vector<std::string> board; std::vector<std::vector<std::string>> expected; int h, v; };
  const std::vector<Case> cases{
      {"three in a row", {"0 0 0 1 2", "1 2 3 4 0", "2 3 4 0 1"}, {{"0,0", "1,0", "2,0"}}, 3, 1},
      {"three in a column", {"0 1 2", "0 2 3", "0 3 4", "1 4 0"}, {{"0,0", "0,1", "0,2"}}, 1, 3},
      {"four in a row", {"1 2 2 2 2", "3 4 0 1 3", "4 0 1 3 4"}, {{"1,0", "2,0", "3,0", "4,0"}}, 4, 1},
      {"two, another colour, one", {"0 0 1 0 2", "1 2 3 4 1", "2 3 4 1 2"}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoardWorld w;
    std::vector<std::string> layout;
    for (const auto& row : c.board) {
      std::string r;
      for (size_t i = 0; i < Tokens(row).size(); ++i) r += i ? " ." : ".";
      layout.push_back(r);
    }
    FieldBoard* f = w.Build(layout);
    Paint(*f, c.board);
    CombineManager m;
    m.SetBonusItemCombiner(NoPatterns());
    std::vector<Combine*> all;
    auto found = m.GetCombines(*f, all);
    ASSERT_EQ(found.size(), c.expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(Cells(found[i]->items), c.expected[i]);
      EXPECT_EQ(found[i]->hCount, c.h);
      EXPECT_EQ(found[i]->vCount, c.v);
      EXPECT_EQ(found[i]->nextType, ItemsTypes::NONE);  // no patterns are loaded
    }
    EXPECT_EQ(all.size(), c.expected.size());
  }
}

TEST_F(MatchFixture, RunsBreakAtWallsHolesAndItemsThatDoNotMatchByColour) {
  // Cells 1 and 2 of the top row fall toward each other: a wall stands between them.
  Board({"0 0 0 1", "1 2 3 4", "2 3 4 1"}, {". .> .< .", ". . . .", ". . . ."});
  EXPECT_TRUE(manager.GetCombines(*field).empty());

  // An ingredient or multicolour item never stands in a run, in its middle or at either
  // end (a new multicolour item keeps the colour of the items it was made from).
  Board({"0 0 0 1 2", "1 2 3 4 0", "2 3 4 0 1"});
  for (int col : {0, 1, 2}) {
    SCOPED_TRACE(col);
    for (ItemsTypes kind : {ItemsTypes::INGREDIENT, ItemsTypes::MULTICOLOR}) {
      At(col, 0)->currentType = kind;
      EXPECT_TRUE(manager.GetCombines(*field).empty());
    }
    At(col, 0)->currentType = ItemsTypes::NONE;
  }
  EXPECT_EQ(manager.GetCombines(*field).size(), 1u);
  // Two of its colour above a multicolour item are no column of three either.
  Board({"0 1 2", "0 2 3", "0 3 4"});
  At(0, 2)->currentType = ItemsTypes::MULTICOLOR;
  EXPECT_TRUE(manager.GetCombines(*field).empty());

  // Falling and destroying items take no part.
  At(1, 0)->falling = true;
  EXPECT_TRUE(manager.GetCombines(*field).empty());
  At(1, 0)->falling = false;
  At(1, 0)->destroying = true;
  EXPECT_TRUE(manager.GetCombines(*field).empty());
  At(1, 0)->destroying = false;
}

TEST_F(MatchFixture, AnLFromARowAndAColumnIsMergedWhenItFormsAPattern) {
  const std::vector<std::string> board{"0 0 0 1", "1 2 0 3", "2 3 0 4", "3 4 1 2"};
  Board(board);
  // With the empty pattern table crossing lines give one empty combination.
  std::vector<Combine*> all;
  auto plain = manager.GetCombines(*field, all);
  EXPECT_EQ(all.size(), 2u);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(plain[0]->items.empty());

  manager.SetBonusItemCombiner(std::make_unique<EveryShapeIsAPackage>(5));
  auto merged = manager.GetCombines(*field, all);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0]->nextType, ItemsTypes::PACKAGE);
  // The row's items, then the column's; the corner item stands in both.
  EXPECT_EQ(Cells(merged[0]->items), (std::vector<std::string>{"0,0", "1,0", "2,0", "2,0", "2,1", "2,2"}));
  EXPECT_EQ(merged[0]->hCount, 3);
  EXPECT_EQ(merged[0]->vCount, 3);
}

TEST_F(MatchFixture, TheLocalSearchCollectsTheWholePatchOfOneColour) {
  Board({"0 0 0 1", "0 0 0 2", "1 2 3 4"});
  auto found = field->GetSquare(1, 1)->FindMatchesAround(FindSeparating::NONE, 3, field->countedSquares);
  EXPECT_EQ(found.size(), 6u);
  EXPECT_EQ(field->countedSquares.size(), 6u);
  // The whole-field local pass finds it once.
  EXPECT_EQ(field->GetMatches(FindSeparating::NONE, 3).size(), 1u);
  // Too few of one colour: nothing, though the items are still counted.
  field->countedSquares.clear();
  EXPECT_TRUE(field->GetSquare(3, 0)->FindMatchesAround(FindSeparating::NONE, 3, field->countedSquares).empty());
  EXPECT_EQ(field->countedSquares.size(), 1u);
}

TEST_F(MatchFixture, DuringAReshuffleOfFallingItemsOnlyNewItemsAreCollected) {
  Board({"0 0 0 1", "1 2 3 4", "2 3 4 1"});
  world.lm->onlyFalling = true;
  At(0, 0)->justCreatedItem = true;
  At(1, 0)->justCreatedItem = true;
  EXPECT_TRUE(field->GetSquare(0, 0)->FindMatchesAround(FindSeparating::NONE, 3, field->countedSquares).empty());
  At(2, 0)->justCreatedItem = true;
  EXPECT_EQ(field->GetSquare(0, 0)->FindMatchesAround(FindSeparating::NONE, 3, field->countedSquares).size(), 3u);
  world.lm->onlyFalling = false;
}

TEST_F(MatchFixture, APatchWithoutBonusIsTrimmedToItsLongestLine) {
  // A T: three across the top, two more down the middle.
  Board({"0 0 0 1", "1 0 2 3", "2 0 3 4"});
  auto patch = field->GetSquare(1, 0)->FindMatchesAround(FindSeparating::NONE, 3, field->countedSquares);
  ASSERT_EQ(patch.size(), 5u);
  Combine* c = manager.NewCombine();
  c->ConvertToCombine(&patch);
  EXPECT_EQ(c->hCount, 3);  // distinct columns
  EXPECT_EQ(c->vCount, 3);  // distinct rows: equal, so the longest row and column instead
  CombineMap map;
  auto result = manager.CheckCombines(map, {c});
  ASSERT_EQ(result.size(), 1u);
  // The flood fill starts at (1, 0), so the top row is listed in the order it was reached.
  EXPECT_EQ(Cells(result[0]->items), (std::vector<std::string>{"1,0", "0,0", "2,0"}));

  // A patch that is no line of three once trimmed ends the classification there.
  Board({"0 0 1 2", "0 0 2 3", "1 2 3 4"});
  auto square = field->GetSquare(0, 0)->FindMatchesAround(FindSeparating::NONE, 3, field->countedSquares);
  ASSERT_EQ(square.size(), 4u);
  Combine* sq = manager.NewCombine();
  sq->ConvertToCombine(&square);
  sq->hCount = 3;  // as if counted along a bent path
  EXPECT_TRUE(manager.CheckCombines(map, {sq}).empty());
}

TEST_F(MatchFixture, TheInitialFillLeavesNoReadyLine) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    BoardWorld w(seed, 4);
    FieldBoard* f = w.Build({"^ ^ ^ ^ ^ ^ ^ ^ ^", ". . . . . . . . .", ". . . # # # . . .", ". . . . . . . . .",
                             ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .",
                             ". . . . . . . . ."});
    EXPECT_TRUE(ReadyLines(*f).empty());
    CombineManager m;
    EXPECT_TRUE(m.GetCombines(*f).empty());
  }
}

}  // namespace
