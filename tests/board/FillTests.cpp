// The initial fill: colours that complete no line, the clean-up of ready matches,
// presets, starting marmalades, and the random picks.
#include "BoardFixture.h"

#include "items/ColorGenerator.h"
#include "matching/MarmaladeCombines.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace board_test;
using Quillet::Scripts::GetMarmaladeCombines;
using Quillet::Scripts::Items::ColorGenerator;

// Makes a layout without holes for Build, with entry cells along the whole top row so that every
// column is fed. Full(3, 2) gives "^ ^ ^" and ". . .".
std::vector<std::string> Full(int cols, int rows) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string row;
    for (int c = 0; c < cols; ++c) row += std::string(c ? " " : "") + (r == 0 ? "^" : ".");
    out.push_back(row);
  }
  return out;
}

// Sixteen boards are built, four seeds for each colour count. Three colours is the tightest case,
// because a replaced item has the fewest colours to choose from.
TEST(InitialFill, NoLineNoSquareAndTheFieldGoesOn) {
  for (int colors : {3, 4, 5, 6})
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      BoardWorld world(seed, colors);
      FieldBoard* f = world.Build(Full(9, 9), false);
      // The board may only be judged once it has settled; before that, ready matches can still be
      // waiting for the clean-up.
      ASSERT_TRUE(world.Settle()) << "the clean-up never ended";
      EXPECT_EQ(ReadyLines(*f), std::vector<std::string>{}) << colors << " colours, seed " << seed;
      EXPECT_TRUE(GetMarmaladeCombines(*f).empty()) << colors << " colours, seed " << seed;
      std::set<int> seen;
      for (Item* it : f->GetItems()) {
        EXPECT_TRUE(it->gameObject().activeInHierarchy());
        // Item and cell must point at each other. A replaced item that kept its old link would
        // show up here.
        EXPECT_EQ(it->square->item, it);
        seen.insert(it->color());
      }
      EXPECT_EQ(int(f->GetItems().size()), 81);
      // Colours count from 0, so this check and the next belong together: with three colours,
      // three different values with the largest below 3 leave just 0, 1 and 2.
      EXPECT_EQ(seen.size(), size_t(colors)) << "every colour of the level is used";
      EXPECT_LT(*seen.rbegin(), colors);
    }
}

TEST(InitialFill, PresetsKeepTheirColoursAndAPresetLineDoesNotStallTheCleanUp) {
  BoardWorld world(7, 3);  // few colours: generated items often line up with presets
  // A digit after the cell sign presets that colour. The layout holds a ready line of 2s, a ready
  // square of 1s and a pair of 0s that a generated item could complete.
  FieldBoard* f = world.Build({"^ ^ ^ ^ ^",
                               ".2 .2 .2 . .",
                               ". . . .1 .1",
                               ". . . .1 .1",
                               ".0 .0 . . ."},
                              false);
  ASSERT_TRUE(world.Settle()) << "a preset line kept the clean-up running";
  // The pairs are column and row, and colours runs parallel to them by index: the preset at column
  // 3, row 2 has colour 1.
  const std::vector<std::pair<int, int>> presets{{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {3, 3}, {4, 3}, {0, 4}, {1, 4}};
  const std::vector<int> colours{2, 2, 2, 1, 1, 1, 1, 0, 0};
  for (size_t i = 0; i < presets.size(); ++i) {
    Item* it = f->GetSquare(presets[i].first, presets[i].second)->item;
    ASSERT_NE(it, nullptr);
    EXPECT_TRUE(it->tutorialItem);
    EXPECT_EQ(it->color(), colours[i]) << presets[i].first << "," << presets[i].second;
    // The link to the editor record is how a preset can still be told from a generated item after
    // the clean-up.
    EXPECT_NE(it->itemForEditor, nullptr);
  }
  // Only the all-preset line is left; every line a generated item took part in is gone.
  EXPECT_EQ(ReadyLines(*f), (std::vector<std::string>{"row 1 at 0"}));
  // The preset square is still there, but a search that wants to break squares passes it.
  EXPECT_EQ(GetMarmaladeCombines(*f).size(), 4u);
  // With the second argument set, the search no longer returns the preset square, so the clean-up
  // has nothing left to break.
  EXPECT_TRUE(GetMarmaladeCombines(*f, true).empty());
  EXPECT_EQ(world.lm->gameStatus(), GameState::WaitForPopup);
}

TEST(InitialFill, TwoMarmaladesWhenTheLevelEnablesThem) {
  {
    BoardWorld world(3);
    world.level->enableMarmalade = true;
    FieldBoard* f = world.Build(Full(6, 6));
    auto marmalades = f->GetItemsByType(ItemsTypes::MARMALADE);
    ASSERT_EQ(marmalades.size(), 2u);
    for (Item* m : marmalades) {
      EXPECT_EQ(m->square->item, m);
      EXPECT_LT(m->color(), 5);
    }
    // Marmalades take the place of simple items and are not added to them, so the 6 x 6 field
    // still holds 36 items.
    EXPECT_EQ(int(f->GetItems().size()), 36);
  }
  {
    // One candidate (the other item is a preset): one marmalade.
    BoardWorld world(3);
    world.level->enableMarmalade = true;
    // Both cells are entry cells and the left one has a preset of colour 1. That leaves a single
    // item to turn into a marmalade, and the preset must stay a simple item.
    FieldBoard* f = world.Build({"^1 ^"});
    EXPECT_EQ(f->GetItemsByType(ItemsTypes::MARMALADE).size(), 1u);
    EXPECT_EQ(f->GetSquare(0, 0)->item->currentType, ItemsTypes::NONE);
  }
}

TEST(InitialFill, RandomItemsComeFromTheSimpleItems) {
  BoardWorld world(5);
  auto data = MakeField({". . . . #"});
  // Cells are stored row by row, so in this single row index 3 is column 3. The preset goes in
  // before Build, which makes the items from the record.
  data.levelSquares[3].item = std::make_shared<ItemForEditor>();
  data.levelSquares[3].item->ItemType = ItemsTypes::PACKAGE;
  data.levelSquares[3].item->Color = 1;
  FieldBoard* f = world.Build(data);
  ASSERT_EQ(f->GetSquare(3, 0)->item->currentType, ItemsTypes::PACKAGE);
  EXPECT_EQ(f->GetSquare(3, 0)->item->color(), 1);

  auto all = f->GetRandomItems(5);
  // Five are asked for but only three simple items exist; the package and the hole are left out.
  // Sets are compared because the order is random, and the size check below rules out an item
  // picked twice.
  EXPECT_EQ(std::set<Item*>(all.begin(), all.end()),
            (std::set<Item*>{f->GetSquare(0, 0)->item, f->GetSquare(1, 0)->item, f->GetSquare(2, 0)->item}));
  EXPECT_EQ(all.size(), 3u);
  auto two = f->GetRandomItems(2);
  EXPECT_EQ(std::set<Item*>(two.begin(), two.end()).size(), 2u);
  // Zero and negative counts give an empty list.
  EXPECT_TRUE(f->GetRandomItems(0).empty());
  EXPECT_TRUE(f->GetRandomItems(-3).empty());
  EXPECT_EQ(f->GetAllExtaItems(), (std::vector<Item*>{f->GetSquare(3, 0)->item}));
}

// Colours of the cells next to (2, 2) on a 5 x 5 field of colour 5, and the count of
// colour 1 GetMatchColorAround gives.
TEST(ColourChoice, MatchColorAroundCounts) {
  struct Case { const char* what; std::vector<std::pair<int, int>> ones; int want; };
  // The count is not a sum over the directions. Two below and two left give 2 and not 4, and one
  // on each side gives 1. A cell at distance two counts even when the nearer one has another
  // colour.
  const Case cases[] = {
      {"nothing", {}, 0},
      {"one below", {{2, 3}}, 1},
      {"two below", {{2, 3}, {2, 4}}, 2},
      {"two below, one above: the top resets the count", {{2, 3}, {2, 4}, {2, 1}}, 1},
      {"two above", {{2, 1}, {2, 0}}, 2},
      {"two right", {{3, 2}, {4, 2}}, 2},
      {"one left, one right", {{1, 2}, {3, 2}}, 1},
      {"two below, two left", {{2, 3}, {2, 4}, {1, 2}, {0, 2}}, 2},
      {"two left only at distance two", {{0, 2}}, 1},
  };
  for (const Case& c : cases) {
    BoardWorld world;
    FieldBoard* f = world.Build({". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."});
    // The background colour 5 differs from the colour asked for, so only the cells listed in ones
    // can add to the count.
    Paint(*f, {"5 5 5 5 5", "5 5 5 5 5", "5 5 5 5 5", "5 5 5 5 5", "5 5 5 5 5"});
    for (auto [col, row] : c.ones) f->GetSquare(col, row)->item->color(1);
    EXPECT_EQ(f->GetSquare(2, 2)->GetMatchColorAround(1), c.want) << c.what;
  }
}

// Two equal items in a line next to the cell forbid their colour. At first only 0 is forbidden, by
// the two cells below; the second board also forbids 1, by the two cells to the right.
TEST(ColourChoice, GenColorAvoidsLinesUntilOnlyOneColourWouldBeLeft) {
  BoardWorld world(11, 3);
  FieldBoard* f = world.Build({". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."});
  Paint(*f, {"5 5 5 5 5", "5 5 5 5 5", "5 5 5 5 5", "5 5 0 5 5", "5 5 0 5 5"});
  Square* centre = f->GetSquare(2, 2);
  std::set<int> drawn;
  // With 300 draws it is practically impossible that an allowed colour is missed by chance, so the
  // exact set can be compared.
  for (int i = 0; i < 300; ++i) drawn.insert(ColorGenerator::GenColor(centre));
  EXPECT_EQ(drawn, (std::set<int>{1, 2})) << "colour 0 would complete the column";

  // Colours 0 and 1 both forbidden with three colours: the first draw stands.
  Paint(*f, {"5 5 5 5 5", "5 5 5 5 5", "5 5 5 1 1", "5 5 0 5 5", "5 5 0 5 5"});
  // Without clearing, the 1 and 2 from the first board would hide that one of them is no longer
  // drawn.
  drawn.clear();
  for (int i = 0; i < 300; ++i) drawn.insert(ColorGenerator::GenColor(centre));
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
}

TEST(ColourChoice, ChangeFoundCombinesSparesPresets) {
  BoardWorld world(2);
  FieldBoard* f = world.Build({".3 . .", ". . .", ". . ."});
  Paint(*f, {"3 3 3", "0 1 2", "1 2 0"});
  Item* preset = f->GetSquare(0, 0)->item;
  // One group of three is passed, with the preset first. Only the other two may be recoloured,
  // which is enough to break the line.
  f->ChangeFoundCombines({{preset, f->GetSquare(1, 0)->item, f->GetSquare(2, 0)->item}});
  EXPECT_EQ(preset->color(), 3);
  EXPECT_TRUE(ReadyLines(*f).empty()) << "the two others took colours that complete nothing";
}

// Both squares of the first board lie in rows 0 and 1. The 0s win although the 1s stand further
// left, so the search goes by colour before position. The items come back row by row, left to
// right.
TEST(MarmaladeSquares, FirstColourThenColumnsThenRows) {
  BoardWorld world;
  FieldBoard* f = world.Build({". . . .", ". . . .", ". . . .", ". . . ."});
  Paint(*f, {"1 1 0 0",
             "1 1 0 0",
             "2 3 2 3",
             "3 2 3 2"});
  auto square = GetMarmaladeCombines(*f);
  EXPECT_EQ(square, (std::vector<Item*>{f->GetSquare(2, 0)->item, f->GetSquare(3, 0)->item, f->GetSquare(2, 1)->item,
                                        f->GetSquare(3, 1)->item}));
  // Three equal corners are not enough: the 1s lack the cell at column 1, row 1, and the 0s the
  // one at column 3, row 0.
  Paint(*f, {"1 1 0 4", "1 2 0 0", "2 3 2 3", "3 2 3 2"});
  EXPECT_TRUE(GetMarmaladeCombines(*f).empty());
}

}  // namespace
