// The jelly target: spreading over reported cells and the live coverage count.
#include "KindsFixture.h"

namespace kinds_test {
namespace {

// Checks how jelly spreads over reported cells and how the target measures coverage. A report
// needs an uncovered, destroyable jelly cell to spread from; the other eligible cells in it then
// get one layer each. The tests read the result from the squares' layers or from the target, which
// counts the cells still bare and judges the field in play apart from the whole level.
int JellyLayers(const Square* s) {
  int n = 0;
  for (const Square* layer : s->subSquares) n += layer->type == SquareTypes::JellyBlock;
  return n;
}

// The jelly layers of row 1 as digits.
std::string RowJelly(const FieldBoard& f) {
  std::string out;
  // One character per column keeps the string aligned with the field, which works for up to 9
  // layers in a cell.
  for (int c = 0; c < f.fieldData.maxCols; ++c) out += char('0' + JellyLayers(f.GetSquare(c, 1)));
  return out;
}

struct SpreadCase {
  const char* name;
  const char* row;          // row 1 of the field
  bool group;               // reported as a group (CheckSquares) or as one report (CheckSquare)
  int undestroyableCol;     // a cell of the report marked undestroyable (-1: none)
  int coveredCol;           // a cell of the report covered by a solid obstacle (-1: none)
  const char* jellyAfter;   // jelly layers of row 1 afterwards
};

class JellySpread : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(JellySpread, CoversTheReportedCells) {
  const SpreadCase& c = GetParam();
  KindWorld w;
  FieldBoard* f = w.Build({"^ ^ ^ ^", c.row, ". . . ."});
  auto t = w.MakeTarget("JellyBlock", {Sub("Blocks/JellyBlock", 1, "JellyBlock")});
  ASSERT_NE(t, nullptr);
  if (c.undestroyableCol >= 0) f->GetSquare(c.undestroyableCol, 1)->undestroyable = true;
  if (c.coveredCol >= 0) f->GetSquare(c.coveredCol, 1)->CreateObstacle(SquareTypes::SolidBlock, 1);
  // Column 3 is left out of the report, so the last digit shows whether jelly leaks beyond the
  // reported cells or is wrongly taken as a source.
  std::vector<Square*> reported = {f->GetSquare(0, 1), f->GetSquare(1, 1), f->GetSquare(2, 1)};
  if (c.group) t->CheckSquares(reported);
  else t->CheckSquare(reported);
  EXPECT_EQ(RowJelly(*f), c.jellyAfter);
}

// With jelly in column 0, marking column 2 undestroyable gives 1100: column 1 is covered and
// column 2 skipped. Marking or covering column 0 instead removes the only source, so the row stays
// 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, JellySpread,
    ::testing::Values(SpreadCase{"GroupWithOneJellyCell", "J . . .", true, -1, -1, "1110"},
                      SpreadCase{"SingleReportWithOneJellyCell", ". J . .", false, -1, -1, "1110"},
                      SpreadCase{"NoJellyInTheGroup", ". . . J", true, -1, -1, "0001"},
                      SpreadCase{"UndestroyableCellGetsNone", "J . . .", true, 2, -1, "1100"},
                      SpreadCase{"UndestroyableJellyDoesNotSpread", "J . . .", true, 0, -1, "1000"},
                      SpreadCase{"NoSecondLayer", "J J . .", true, -1, -1, "1110"},
                      SpreadCase{"JellyUnderABlockDoesNotSpread", "J . . .", true, -1, 0, "1000"},
                      SpreadCase{"ABlockedCellGetsJellyUnderneath", "J S . .", true, -1, -1, "1110"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JellyTarget, IconShowsTheCellsStillToCover) {
  KindWorld w;
  // 20 open cells (4 holes), 5 of them with jelly.
  FieldBoard* f = w.Build({"^ ^ ^ ^ ^ #", "J . . . . #", "J J . . . #", "J J . . . #"});
  auto t = w.MakeTarget("JellyBlock", {Sub("Blocks/JellyBlock", 1, "JellyBlock")});
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->description, "Spread the jelly everywhere");
  EXPECT_EQ(t->subTargetContainers[0]->count, 5);
  EXPECT_EQ(t->GetDestinationCount(), 20);
  EXPECT_EQ(t->CountTarget(), 5);
  // The 6 by 4 grid less 4 holes has 20 cells to cover; 5 have jelly, so the icon shows 20 - 5 =
  // 15. CountTarget runs the other way and gives the 5 already covered.
  EXPECT_EQ(t->GetCount("JellyBlock"), 15);
  EXPECT_FALSE(t->IsTotalTargetReached());

  t->CheckSquare(f->squaresArray);
  EXPECT_EQ(t->GetCount("anything"), 0);
  EXPECT_TRUE(t->IsTargetReachedSublevel());
  EXPECT_TRUE(t->IsTotalTargetReached());
}

TEST(JellyTarget, EveryFieldMustBeCovered) {
  KindWorld w;
  FieldBoard* first = w.Build({"^ ^", "J J"});
  w.Build({"^ ^", ". ."});
  auto t = w.MakeTarget("JellyBlock", {Sub("Blocks/JellyBlock", 1, "JellyBlock")});
  ASSERT_NE(t, nullptr);
  t->CheckSquare(first->squaresArray);
  w.lm->CurrentSubLevel(1);
  EXPECT_TRUE(t->IsTargetReachedSublevel());
  EXPECT_FALSE(t->IsTotalTargetReached());
  // Field 1 is in play and fully covered, so the 4 shows that GetCount is not limited to the
  // current field.
  EXPECT_EQ(t->GetCount(""), 4) << "the second field's four cells";
}

}  // namespace
}  // namespace kinds_test
