// Which bonus a combination earns: the authored patterns of the bonus item templates,
// seen through the whole-field search and the local search on small painted boards.
#include "board/BoardFixture.h"
#include "matching/BonusItemCombiner.h"
#include "matching/BonusItemPrediction.h"
#include "matching/CombineManager.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace {

using namespace board_test;  // NOLINT: the board vocabulary
using Quillet::Scripts::System::Combiner::BonusItemCombiner;
using Quillet::Scripts::System::Combiner::BonusItemPrediction;
using Quillet::Scripts::System::Combiner::Combine;
using Quillet::Scripts::System::Combiner::CombineManager;
using Quillet::Scripts::System::Combiner::CombineMap;
using Quillet::Scripts::System::Combiner::CombinePatterns;
using Quillet::Scripts::System::Combiner::FindSeparating;
using Quillet::Scripts::System::Combiner::ItemTemplate;
using Quillet::Scripts::System::Combiner::ItemTemplates;

// A field of plain cells painted with the colour rows (digits), in a fresh world.
FieldBoard* Painted(std::optional<BoardWorld>& world, const std::vector<std::string>& colours) {
  // The returned field lives in the world held by the optional, so a second call with the same
  // optional ends the earlier field and its items. Pointers from before must not be used
  // afterwards.
  world.reset();
  BoardWorld& w = world.emplace();
  std::vector<std::string> layout;
  for (const auto& row : colours) {
    std::string r;
    // One plain cell is written for each colour token, so "0 1 2" becomes ". . ."; the colours are
    // painted on once the field is built.
    for (size_t i = 0; i < Tokens(row).size(); ++i) r += i ? " ." : ".";
    layout.push_back(r);
  }
  FieldBoard* f = w.Build(layout);
  Paint(*f, colours);
  return f;
}

// The distinct cells of a list of items, as "col,row".
std::set<std::string> CellSet(const std::vector<Item*>& items) {
  // Each item must still stand on a square. The set makes the comparison independent of the order
  // in which a search lists its items, and an item listed twice counts once.
  std::set<std::string> out;
  for (Item* i : items) out.insert(std::to_string(i->square->col) + "," + std::to_string(i->square->row));
  return out;
}

// Builds a bonus kind in code, so that a test can choose its shapes and priority without the
// content files. Each entry of patterns is one shape, given as rows of X and dots. A shape that
// fails to parse fails the test but is still added.
CombinePatterns Kind(ItemsTypes t, int priority, const std::vector<std::vector<std::string>>& patterns) {
  CombinePatterns p;
  p.itemType = t;
  p.priority = priority;
  for (const auto& rows : patterns) {
    ItemTemplates m;
    EXPECT_TRUE(CombinePatterns::ParsePattern(rows, m));
    p.matrix.push_back(m);
  }
  return p;
}

// Each board holds one group of colour 0 and no other line, so exactly one combination must come
// out. A kind of NONE means that the combination is found and cleared cells are known, but no
// bonus is earned.
TEST(BonusPatterns, TheShippedTemplatesGiveEveryShapeItsBonus) {
  struct Case {
    const char* name;
    std::vector<std::string> board;
    ItemsTypes kind;
    std::set<std::string> cells;  // the items the combination keeps
  };
  const Case cases[] = {
      {"three across earn nothing", {"0 0 0 1", "1 2 3 4"}, ItemsTypes::NONE, {"0,0", "1,0", "2,0"}},
      {"four across: the item that clears a column", {"0 0 0 0 1", "1 2 3 4 2"}, ItemsTypes::VERTICAL_STRIPED,
       {"0,0", "1,0", "2,0", "3,0"}},
      {"four down: the item that clears a row", {"0 1", "0 2", "0 3", "0 4", "1 2"}, ItemsTypes::HORIZONTAL_STRIPED,
       {"0,0", "0,1", "0,2", "0,3"}},
      {"five across", {"0 0 0 0 0 1", "1 2 3 4 1 2"}, ItemsTypes::MULTICOLOR, {"0,0", "1,0", "2,0", "3,0", "4,0"}},
      {"six across keep their five leftmost", {"0 0 0 0 0 0", "1 2 3 4 1 2"}, ItemsTypes::MULTICOLOR,
       {"0,0", "1,0", "2,0", "3,0", "4,0"}},
      {"five down", {"0 1", "0 2", "0 3", "0 4", "0 1", "2 3"}, ItemsTypes::MULTICOLOR,
       {"0,0", "0,1", "0,2", "0,3", "0,4"}},
      {"an L", {"0 1 2", "0 2 3", "0 0 0"}, ItemsTypes::PACKAGE, {"0,0", "0,1", "0,2", "1,2", "2,2"}},
      {"an L turned", {"0 0 0", "2 3 0", "3 4 0"}, ItemsTypes::PACKAGE, {"0,0", "1,0", "2,0", "2,1", "2,2"}},
      {"a T", {"0 0 0", "1 0 2", "3 0 4"}, ItemsTypes::PACKAGE, {"0,0", "1,0", "2,0", "1,1", "1,2"}},
      {"a T upside down", {"1 0 2", "3 0 4", "0 0 0"}, ItemsTypes::PACKAGE, {"1,0", "1,1", "0,2", "1,2", "2,2"}},
      {"a cross", {"1 0 2", "0 0 0", "3 0 4"}, ItemsTypes::PACKAGE, {"1,0", "0,1", "1,1", "2,1", "1,2"}},
      // Overlapping shapes: the larger shape's pattern comes first.
      {"five across with three down is a multicolour", {"0 0 0 0 0", "1 2 0 3 4", "2 3 0 4 1"},
       ItemsTypes::MULTICOLOR, {"0,0", "1,0", "2,0", "3,0", "4,0", "2,1", "2,2"}},
      {"four across with three down is a package", {"0 0 0 0", "1 2 3 0", "2 3 4 0"}, ItemsTypes::PACKAGE,
       {"0,0", "1,0", "2,0", "3,0", "3,1", "3,2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<BoardWorld> w;
    FieldBoard* f = Painted(w, c.board);
    // No combiner is set here, so the manager works with its default patterns, unlike the priority
    // test further down, which puts in its own.
    CombineManager m;
    auto found = m.GetCombines(*f);
    // Crossing lines have to be merged into one combination. The cross is a row of three and a
    // column of three sharing (1, 1), and must give one result with five cells, not two with
    // three.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->nextType, c.kind);
    // The cells are compared exactly, so a surplus item must be left out: of six across, (5, 0)
    // has the right colour but is not kept.
    EXPECT_EQ(CellSet(found[0]->items), c.cells);
  }
}

// The local search gathers touching items of one colour whether or not they form a line, so its
// patch can be larger than the shape that earns the bonus. CheckCombines has to cut it down to
// that shape.
TEST(BonusPatterns, ALocalPatchKeepsOnlyTheCellsOfItsShape) {
  struct Case {
    const char* name;
    std::vector<std::string> board;
    // This is the size before the cut. In the first case it is 5, the row of four and the item at
    // (1, 1), while only the four of the row are kept.
    size_t patch;  // the items of the local search from (0, 0)
    ItemsTypes kind;
    std::set<std::string> cells;  // the items the combination keeps
  };
  const Case cases[] = {
      {"four across with a fifth below the second: the line of four",
       {"0 0 0 0 1", "1 0 2 3 4", "2 3 4 1 2"}, 5, ItemsTypes::VERTICAL_STRIPED, {"0,0", "1,0", "2,0", "3,0"}},
      {"a 2 x 3 block holds a square: a marmalade of its first four",
       {"0 0 0 1", "0 0 0 2", "1 2 3 4"}, 6, ItemsTypes::MARMALADE, {"0,0", "1,0", "0,1", "1,1"}},
      {"three across with one below the middle is no shape: the line of three",
       {"0 0 0 1", "1 0 2 3", "1 2 3 4"}, 4, ItemsTypes::NONE, {"0,0", "1,0", "2,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<BoardWorld> w;
    FieldBoard* f = Painted(w, c.board);
    CombineManager m;
    // The search starts from the corner cell, so every case must have its colour 0 group reach (0,
    // 0).
    auto patch = f->GetSquare(0, 0)->FindMatchesAround(FindSeparating::NONE, 3, f->countedSquares);
    // Checked before the combination is built, so that a wrong patch is told apart from a wrong
    // cut.
    ASSERT_EQ(patch.size(), c.patch);
    Combine* combine = m.NewCombine();
    combine->ConvertToCombine(&patch);
    // The map starts empty and the combination is handed over directly, so the result rests on
    // this patch alone and not on a search of the whole field.
    CombineMap map;
    auto result = m.CheckCombines(map, {combine});
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0]->nextType, c.kind);
    // For the 2 x 3 block this means that the third column, (2, 0) and (2, 1), is dropped and the
    // square of four on the left stays.
    EXPECT_EQ(CellSet(result[0]->items), c.cells);
  }
}

TEST(BonusPatterns, PriorityRotationsAndPlacementDecideTheKind) {
  std::optional<BoardWorld> w;
  // A horizontal line pattern for a striped kind never matches a column.
  FieldBoard* f = Painted(w, {"0 1", "0 2", "0 3", "0 4", "1 2"});
  // One manager serves all the boards below; only its combiner is replaced between the steps.
  CombineManager m;
  m.SetBonusItemCombiner(std::make_unique<BonusItemCombiner>(
      std::vector<CombinePatterns>{Kind(ItemsTypes::HORIZONTAL_STRIPED, 1, {{"XXXX"}})}));
  auto found = m.GetCombines(*f);
  ASSERT_EQ(found.size(), 1u);
  // Without a fitting pattern the column of four is still a combination; it only loses its bonus.
  EXPECT_EQ(found[0]->nextType, ItemsTypes::NONE);

  // Equal shapes: the lower priority number wins, whatever the order of the components.
  FieldBoard* g = Painted(w, {"0 0 0 0 0 1", "1 2 3 4 1 2"});
  // Both orders are tried because a row of five also contains a row of four: if the list order
  // decided, one of the two passes would give the striped item.
  for (bool multicolourFirst : {true, false}) {
    std::vector<CombinePatterns> kinds{Kind(ItemsTypes::MULTICOLOR, 1, {{"XXXXX"}}),
                                       Kind(ItemsTypes::VERTICAL_STRIPED, 2, {{"XXXX"}})};
    if (!multicolourFirst) std::reverse(kinds.begin(), kinds.end());
    m.SetBonusItemCombiner(std::make_unique<BonusItemCombiner>(kinds));
    found = m.GetCombines(*g);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->nextType, ItemsTypes::MULTICOLOR);
    EXPECT_EQ(found[0]->items.size(), 5u);
  }
  // The smaller shape first hides the larger one.
  m.SetBonusItemCombiner(std::make_unique<BonusItemCombiner>(std::vector<CombinePatterns>{
      Kind(ItemsTypes::MULTICOLOR, 2, {{"XXXXX"}}), Kind(ItemsTypes::VERTICAL_STRIPED, 1, {{"XXXX"}})}));
  found = m.GetCombines(*g);
  ASSERT_EQ(found.size(), 1u);
  // Now XXXX has the lower number and fits inside the five, so it is taken before XXXXX is
  // considered. Larger shapes therefore need the lower priority numbers.
  EXPECT_EQ(found[0]->nextType, ItemsTypes::VERTICAL_STRIPED);

  // An L of 3 + 3 in all four turns, from one authored L.
  m.SetBonusItemCombiner(std::make_unique<BonusItemCombiner>(
      std::vector<CombinePatterns>{Kind(ItemsTypes::PACKAGE, 1, {{"X..", "X..", "XXX"}})}));
  // The corner of the L moves through all four corners of the board, while the pattern is written
  // only once. The turned forms must come from the combiner.
  for (const auto& board : std::vector<std::vector<std::string>>{{"0 1 2", "0 2 3", "0 0 0"},
                                                                 {"0 0 0", "0 2 3", "0 3 4"},
                                                                 {"0 0 0", "2 3 0", "3 4 0"},
                                                                 {"1 2 0", "2 3 0", "0 0 0"}}) {
    // This replaces the world again, so g and the items found on it are gone from here on.
    FieldBoard* h = Painted(w, board);
    found = m.GetCombines(*h);
    ASSERT_EQ(found.size(), 1u) << board[0];
    EXPECT_EQ(found[0]->nextType, ItemsTypes::PACKAGE) << board[0];
  }
}

// What a shape earns is kept per shape: a shape met again, elsewhere on the field and made
// of other items, gets its own items back, and a new pattern table forgets the old answers.
TEST(BonusPatterns, AShapeMetAgainKeepsItsOwnItemsAndANewTableForgetsTheOld) {
  std::optional<BoardWorld> w;
  // The same L in colour 0 at the top left and in colour 1 at the bottom right (rows and
  // columns past the 5 x 5 window), and a T of colour 2 between them.
  FieldBoard* f = Painted(w, {"0 3 4 3 4 3 4 3 4",
                              "0 4 3 4 3 4 3 4 3",
                              "0 0 0 3 2 2 2 3 4",
                              "3 4 3 4 3 2 4 4 3",
                              "4 3 4 3 4 2 3 3 4",
                              "3 4 3 4 3 4 1 4 3",
                              "4 3 4 3 4 3 1 3 4",
                              "3 4 3 4 3 4 1 1 1",
                              "4 3 4 3 4 3 4 3 4"});
  CombineManager m;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "shapes met for the first time" : "shapes met again");
    auto found = m.GetCombines(*f);
    ASSERT_EQ(found.size(), 3u);
    std::map<int, std::set<std::string>> byColour;
    for (Combine* c : found) {
      EXPECT_EQ(c->nextType, ItemsTypes::PACKAGE);
      byColour[c->items.front()->color()] = CellSet(c->items);
    }
    EXPECT_EQ(byColour[0], (std::set<std::string>{"0,0", "0,1", "0,2", "1,2", "2,2"}));
    EXPECT_EQ(byColour[1], (std::set<std::string>{"6,5", "6,6", "6,7", "7,7", "8,7"}));
    EXPECT_EQ(byColour[2], (std::set<std::string>{"4,2", "5,2", "6,2", "5,3", "5,4"}));
  }
  // Only the T earns something with a table of T patterns.
  m.bonusItemCombiner().SetComponents({Kind(ItemsTypes::MARMALADE, 1, {{"XXX", ".X.", ".X."}})});
  int marmalades = 0;
  for (Combine* c : m.GetCombines(*f)) marmalades += c->nextType == ItemsTypes::MARMALADE;
  EXPECT_EQ(marmalades, 1);
  m.bonusItemCombiner().SetComponents({});
  for (Combine* c : m.GetCombines(*f)) EXPECT_EQ(c->nextType, ItemsTypes::NONE);
}

TEST(BonusPatterns, BaseNodesAndAuthoredData) {
  auto cells = [](const std::vector<std::string>& rows) {
    ItemTemplates m;
    EXPECT_TRUE(CombinePatterns::ParsePattern(rows, m));
    // SimplifyArray trims empty rows and columns. In the 5 x 3 grid below, the set cells span
    // columns 2 to 3 and rows 1 to 2, which leaves 2 x 2 = 4 cells, the unset one at the lower
    // right included.
    return BonusItemCombiner::SimplifyArray(m.items).matrix;
  };
  // A node is given as (column, row) from the top left of the trimmed grid. A line uses its first
  // cell, while a shape with two arms uses the cell where they meet.
  EXPECT_EQ(BonusItemCombiner::GetBaseNode(cells({"XXXXX"})), (platform::Vector2{0, 0})) << "leftmost of a line";
  EXPECT_EQ(BonusItemCombiner::GetBaseNode(cells({"X", "X", "X"})), (platform::Vector2{0, 0})) << "topmost";
  EXPECT_EQ(BonusItemCombiner::GetBaseNode(cells({"..X", "..X", "XXX"})), (platform::Vector2{2, 2})) << "the corner";
  EXPECT_EQ(BonusItemCombiner::GetBaseNode(cells({"XXX", ".X.", ".X."})), (platform::Vector2{1, 0})) << "the T's cross";
  // A grid is cut to the bounding box of its set cells.
  EXPECT_EQ(cells({".....", "..XX.", "..X.."}).size(), 4u);

  ItemTemplates bad;
  EXPECT_FALSE(CombinePatterns::ParsePattern({"XXXXXX"}, bad)) << "six wide";
  EXPECT_FALSE(CombinePatterns::ParsePattern({"X?X"}, bad));

  // Bad authored data is reported with the field; good patterns still load.
  nlohmann::json j = {{"itemType", "PACKAGE"}, {"priority", 2}, {"matrix", {{"XXX", ".X."}, {"X!X"}}}};
  // Problems in the data are gathered here while reading goes on, which is why the checks below
  // can look at both the failure and the patterns that were read.
  platform::ContentErrors errs;
  platform::Settings s(j, "Items/Test", "ItemCombineBehaviour", &errs);
  CombinePatterns p = CombinePatterns::Read(s);
  EXPECT_TRUE(s.failed());
  EXPECT_EQ(p.itemType, ItemsTypes::PACKAGE);
  // Only the first of the two shapes is kept, since the second contains a character that the
  // parser refuses.
  EXPECT_EQ(p.matrix.size(), 1u);

  // The shipped templates: five kinds carry patterns, in this order of priority.
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  // The content root has to be set before this line, as the default constructor takes its patterns
  // from the shipped templates.
  BonusItemCombiner shipped;
  std::vector<ItemsTypes> order;
  // Neighbouring entries of one kind are folded into one. A kind that came back after another
  // would be listed twice and fail the comparison, so this also checks that each kind's entries
  // stand together.
  for (const auto& entry : shipped.bonusCombinesPatterns)
    if (order.empty() || order.back() != entry.itemType) order.push_back(entry.itemType);
  EXPECT_EQ(order, (std::vector<ItemsTypes>{ItemsTypes::MULTICOLOR, ItemsTypes::PACKAGE, ItemsTypes::HORIZONTAL_STRIPED,
                                            ItemsTypes::VERTICAL_STRIPED, ItemsTypes::MARMALADE}));
  for (const auto& entry : shipped.bonusCombinesPatterns) {
    const bool striped =
        entry.itemType == ItemsTypes::HORIZONTAL_STRIPED || entry.itemType == ItemsTypes::VERTICAL_STRIPED;
    // Most kinds get a grid for each of the four turns. The striped kinds get two, because for
    // them the direction of the line decides which one is earned.
    EXPECT_EQ(entry.matrices.size(), striped ? 2u : 4u);
  }
}

TEST(BonusPatterns, PredictionFindsTheSwapThatMakesTheWantedBonus) {
  std::optional<BoardWorld> w;
  // Moving the 0 of (2, 1) up completes four across in the top row.
  FieldBoard* f = Painted(w, {"0 0 1 0 2", "1 2 0 3 4", "2 3 4 1 0"});
  // The colours are noted first, because the prediction has to leave the field unchanged however
  // it tries out its swaps.
  const auto before = Colors(*f);
  // tipItem is static and outlives a call, so it is cleared here; otherwise a value left by
  // earlier code could be mistaken for a result of the failed search.
  BonusItemPrediction::tipItem = nullptr;
  EXPECT_TRUE(BonusItemPrediction::IsItemPredicted(ItemsTypes::MULTICOLOR).empty());
  EXPECT_EQ(BonusItemPrediction::tipItem, nullptr) << "nothing found, nothing pointed at";
  // Either striped kind counts for a striped request.
  const auto found = BonusItemPrediction::IsItemPredicted(ItemsTypes::HORIZONTAL_STRIPED);
  ASSERT_EQ(found.size(), 6u);
  // The last two entries are the swap: first the item that gives way at (2, 0), then the one to be
  // moved from (2, 1), which is also the tip item.
  EXPECT_EQ(found[4], f->GetSquare(2, 0)->item);
  EXPECT_EQ(found[5], f->GetSquare(2, 1)->item);
  EXPECT_EQ(BonusItemPrediction::tipItem, f->GetSquare(2, 1)->item);
  // Rows count downwards while world y grows upwards, so a move from row 1 to row 0 has a positive
  // y.
  EXPECT_NEAR(BonusItemPrediction::vDirection.y, 1.f, 1e-4f) << "up, toward the top row";
  EXPECT_EQ(Colors(*f), before) << "the field is left as it was";
}

}  // namespace
