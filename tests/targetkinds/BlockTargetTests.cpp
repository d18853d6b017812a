// The block kinds: starting counts from the level record, live counts from the field,
// and levels won by clearing the blocks.
#include "KindsFixture.h"

#include "items/ObjectPooler.h"
#include "platform/Scene.h"
#include "targets/AnimateItems.h"
#include "targets/SpiralBlock.h"

namespace kinds_test {
namespace {

// Checks how block and spiral targets count, collect and finish, first on a bare level record and
// then on built or played fields. The record test sets LevelData::THIS and calls InitTarget by
// hand; the played ones choose the kind, lay the field, start the level and only then fetch its
// target. Remaining counts come live from the field or the spiral pool group, while amount follows
// the reports of cleared squares and items. A collection also sends an icon flying, so the
// sub-target's count is read after a wait.
struct StartCase {
  const char* kind;
  const char* templatePath;
  int expected;
};

class StartingCount : public ::testing::TestWithParam<StartCase> {};

// InitTarget runs before any field is built: the counts come from the record alone.
TEST_P(StartingCount, OfTheFirstSubTarget) {
  const StartCase& c = GetParam();
  platform::Engine engine;
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  auto level = std::make_shared<LevelData>();
  // Solid as block; solid as block and obstacle; solid as obstacle only; two sugar; jelly.
  FieldData f = MakeField({"S S . s s J", ". . . . . ."});
  f.levelSquares[1].obstacle = SquareTypes::SolidBlock;
  f.levelSquares[2].obstacle = SquareTypes::SolidBlock;
  // A second field: one more solid block and two gold pieces of different shapes.
  FieldData second = MakeField({"S G ."});
  second.levelSquares[2].block = SquareTypes::GoldSquare2X3;
  level->fields = {f, second};
  LevelData::THIS = level;
  auto t = TargetKinds::Create(c.kind);
  ASSERT_NE(t, nullptr);
  t->subTargetContainers = {Sub(c.templatePath, 7, c.kind), Sub(c.templatePath, 5, c.kind)};
  t->InitTarget();
  EXPECT_EQ(t->subTargetContainers[0]->count, c.expected);
  // The sub-targets start at 7 and 5, numbers that no case expects, so a first count left alone or
  // a second one overwritten would show.
  EXPECT_EQ(t->subTargetContainers[1]->count, 5);
  // LevelData::THIS is shared and no world tears it down here, so the record would otherwise stay
  // set for the next test.
  LevelData::THIS.reset();
}

// Solid gives 4: three cells of the first field and one of the second, so the cell that is solid
// as both block and obstacle counts once. Gold gives 2 because both shapes count as pieces. No
// cell is set to wire, thriving or spiral, so their 2 is not a tally of matching cells.
INSTANTIATE_TEST_SUITE_P(Kinds, StartingCount,
                         ::testing::Values(StartCase{"SolidBlock", "Blocks/SolidBlock", 4},
                                           StartCase{"SugarSquare", "Blocks/SugarSquare", 2},
                                           StartCase{"JellyBlock", "Blocks/JellyBlock", 1},
                                           StartCase{"WireBlock", "Blocks/WireBlock", 2},
                                           StartCase{"ThrivingBlock", "Blocks/ThrivingBlock", 2},
                                           StartCase{"SpiralBlock", "Blocks/SpiralBlock", 2},
                                           StartCase{"GoldSquare", "Blocks/GoldSquare", 2}),
                         [](const auto& info) { return std::string(info.param.kind); });

struct PlayCase {
  const char* kind;
  const char* row2;
  const char* row3;
};

class BlockLevel : public ::testing::TestWithParam<PlayCase> {};

// Swapping (2, 3) up lines up four 0s on row 2 and clears the three blocks of the kind;
// the level is won.
TEST_P(BlockLevel, IsWonWhenItsBlocksAreCleared) {
  const PlayCase& c = GetParam();
  TurnWorld w;
  UseKind(w, c.kind, std::string("Blocks/") + c.kind, 1, c.kind);
  w.Field({"^ ^ ^ ^ ^", ". . . . .", c.row2, c.row3});
  ASSERT_TRUE(w.Start());
  Target* t = Played(w);
  ASSERT_NE(t, nullptr);
  // UseKind asked for 1, yet the answer is 3: the live count ignores the configured number and
  // looks at the blocks on the field.
  EXPECT_EQ(t->CountTarget(), 3);
  EXPECT_EQ(t->GetCount(c.kind), 3);
  EXPECT_EQ(t->CountTargetSublevel(), 3);
  EXPECT_FALSE(t->IsTotalTargetReached());

  ASSERT_TRUE(w.Move(2, 3, Dir::Up));
  EXPECT_EQ(t->amount, 3) << "one flight per block";
  EXPECT_EQ(t->CountTarget(), 0);
  EXPECT_TRUE(t->IsTotalTargetReached());
  // The goal is reached as soon as the move is over, but the Win state may come later, hence the
  // wait of up to 30 seconds.
  EXPECT_TRUE(w.RunUntilState(GameState::Win, 30.f)) << int(w.lm->gameStatus());
}

// Solid and thriving blocks lie on row 3 beside the line and go because their neighbours are
// matched; sugar and wire share the cells of the matched 0s on row 2. Column 2 holds no block, so
// four matched cells clear three blocks.
INSTANTIATE_TEST_SUITE_P(Kinds, BlockLevel,
                         ::testing::Values(PlayCase{"SolidBlock", ".0 .0 .1 .0 .", "S S .0 S ."},
                                           PlayCase{"SugarSquare", "s0 s0 .1 s0 .", ". . .0 . ."},
                                           PlayCase{"WireBlock", "W0 W0 .1 W0 .", ". . .0 . ."},
                                           PlayCase{"ThrivingBlock", ".0 .0 .1 .0 .", "T T .0 T ."}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST(BlockLevel, ALayeredBlockCountsEachLayer) {
  TurnWorld w;
  UseKind(w, "SugarSquare", "Blocks/SugarSquare", 1, "SugarSquare");
  w.Field({"^ ^ ^ ^ ^", ". . . . .", "s+0 .0 .1 .0 .", ". . .0 . ."});
  ASSERT_TRUE(w.Start());
  Target* t = Played(w);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->CountTarget(), 2);
  ASSERT_TRUE(w.Move(2, 3, Dir::Up));
  // The cell holds two layers and one match takes one of them, 2 to 1, so the level has to stay in
  // play.
  EXPECT_EQ(t->CountTarget(), 1);
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
}

TEST(BlockCollection, OtherKindsAndOtherReportsAreIgnored) {
  KindWorld w;
  FieldBoard* f = w.Build({"^ ^ ^", "s . S"});
  auto t = w.MakeTarget("SolidBlock", {Sub("Blocks/SolidBlock", 1, "SolidBlock")});
  ASSERT_NE(t, nullptr);
  Square* sugar = f->GetSquare(0, 1);
  Square* plain = f->GetSquare(1, 1);
  std::vector<Square*> notSolid = {sugar, plain};
  t->CheckSquare(notSolid);
  t->CheckSquare({});
  Item* items[] = {f->GetSquare(0, 0)->item};
  t->CheckItems(items);
  EXPECT_EQ(t->amount, 0);
  EXPECT_FALSE(Quillet::Scripts::System::AnimateItems::AnyInTheAir());
  Square* solid = f->GetSquare(2, 1);
  // Reporting a real solid block last shows that the zeros above come from filtering by kind and
  // not from a target that ignores every report.
  t->CheckSquare(std::span<Square* const>(&solid, 1));
  EXPECT_EQ(t->amount, 1);
  EXPECT_TRUE(Quillet::Scripts::System::AnimateItems::AnyInTheAir());
}

TEST(SpiralTarget, ALevelIsWonWhenItsSpiralsAreCleared) {
  TurnWorld w;
  // Declared after the world, which sets its own content root, and therefore destroyed before it,
  // putting the usual root back first.
  KindsContentScope content;
  // The pool reads its settings again from that content.
  w.pool->PoolSettings.reset();
  w.pool->itemsToPool.clear();
  w.pool->LoadSettings();
  UseKind(w, "SpiralBlock", "Blocks/SpiralBlock", 1, "game_item_e");
  w.Field({"^ ^ ^ ^ ^", ". . . . .", ".0 .0 .1 .0 .2", "@ @ .0 .3 .4"});
  ASSERT_TRUE(w.Start());
  Target* t = Played(w);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->CountTarget(), 2);
  EXPECT_EQ(t->GetCount("game_item_e"), 2);
  ASSERT_TRUE(w.Move(2, 3, Dir::Up));
  EXPECT_EQ(t->CountTarget(), 0);
  EXPECT_TRUE(w.RunUntilState(GameState::Win, 30.f)) << int(w.lm->gameStatus());
}

TEST(SpiralTarget, CountsTheActiveSpiralsOfThePoolGroup) {
  KindWorld w;
  w.Build({"^ ^", ". ."});
  auto t = w.MakeTarget("SpiralBlock", {Sub("Blocks/SpiralBlock", 1, "game_item_e")});
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->CountTarget(), 0);
  EXPECT_TRUE(t->IsTotalTargetReached());
  auto* group = w.engine.scene().CreateObject(Quillet::Scripts::TargetScripts::SpiralBlock::kPoolGroup);
  group->transform().SetParent(&w.pool->transform(), false);
  for (int i = 0; i < 3; ++i) w.engine.scene().CreateObject("Spiral", &group->transform());
  // An inactive spiral remains a child of the group but must not count, so three children give 2.
  group->transform().GetChild(1)->gameObject().SetActive(false);
  EXPECT_EQ(t->CountTarget(), 2);
  EXPECT_EQ(t->GetCount("anything"), 2);
  EXPECT_FALSE(t->IsTotalTargetReached());
}

TEST(SpiralTarget, AReportedSpiralFliesAndLowersItsSubTarget) {
  KindWorld w;
  FieldBoard* f = w.Build({"^ ^", ". ."});
  auto t = w.MakeTarget("SpiralBlock", {Sub("Blocks/SpiralBlock", 1, "game_item_e")});
  ASSERT_NE(t, nullptr);
  auto& sub = *t->subTargetContainers[0];
  sub.changeCount(1);
  // Fixes the starting point for the checks below: one collected spiral must bring 3 down to 2.
  ASSERT_EQ(sub.preCount, 3);
  Item* spiral = f->GetSquare(0, 1)->GenItem(false, ItemsTypes::SPIRAL);
  ASSERT_NE(spiral, nullptr);
  Item* reported[] = {f->GetSquare(1, 1)->item, spiral};
  t->CheckItems(reported);
  // Only the spiral counts, not the plain item reported with it. This kind lowers amount, even
  // below zero, where the block kinds raise it, so amount is no measure of the spirals left.
  EXPECT_EQ(t->amount, -1);
  EXPECT_EQ(sub.preCount, 2);
  EXPECT_TRUE(Quillet::Scripts::System::AnimateItems::AnyInTheAir());
  w.engine.RunSeconds(1.5f);
  // The wait lets the flight land; preCount was already lowered at the report, and count has now
  // caught up with it.
  EXPECT_EQ(sub.count, 2);
}

}  // namespace
}  // namespace kinds_test
