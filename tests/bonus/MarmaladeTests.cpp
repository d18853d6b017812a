// The marmalade's flies: they go for the blocks the level asks for, each for a different
// one; swapped with a package they turn their targets into packages that go off; two
// marmalades both launch; the two-multicolour sweep removes a marmalade without flies; a
// fly that loses its target finds another; on jelly every landing cell becomes jelly.
#include "BonusLevel.h"

#include "items/ItemMarmalade.h"
#include "items/MarmaladeFly.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace bonus_test;  // NOLINT: the bonus level and the turn vocabulary
using Quillet::Scripts::Items::ItemMarmalade;
using Quillet::Scripts::Items::MarmaladeFly;

std::vector<MarmaladeFly*> Flying(TurnWorld& w) {
  std::vector<MarmaladeFly*> out;
  for (MarmaladeFly* f : w.engine.scene().FindObjectsOfType<MarmaladeFly>())
    if (f->CanBeStarted()) out.push_back(f);
  return out;
}

bool Settled(TurnWorld& w) {
  return w.engine.RunUntil([&] { return Flying(w).empty() && !w.lm->findMatchesStarted && !w.lm->StopFall(); },
                           20.f);
}

int CountSquares(FieldBoard& f, SquareTypes type) {
  int n = 0;
  for (Square* s : f.squaresArray) n += s && s->type == type;
  return n;
}

TEST(Marmalade, EveryFlyTakesADifferentWireCageOfAWireLevel) {
  BonusLevel level({{{1, 1}, "W"}, {{5, 1}, "W"}, {{1, 5}, "W"}, {{5, 5}, "W"}});
  level.w.lm->levelData->target.name = "WireBlock";
  level.Bonuses({{3, 3, ItemsTypes::MARMALADE}});
  Ref<Item> marmalade = level.w.At(3, 3);
  marmalade->DestroyItem(true, true);
  level.w.engine.RunFrames(1);
  ASSERT_EQ(Flying(level.w).size(), 3u);
  // Launched and searching: each has claimed its own cage.
  ASSERT_TRUE(level.w.engine.RunUntil([&] {
    for (MarmaladeFly* f : Flying(level.w))
      if (!f->TargetItem()) return false;
    return true;
  }, 3.f));
  std::set<platform::GameObject*> chosen;
  for (MarmaladeFly* f : Flying(level.w)) {
    auto* sq = dynamic_cast<Square*>(f->TargetItem());
    ASSERT_TRUE(sq) << "a cell, not an item";
    EXPECT_EQ(sq->type, SquareTypes::WireBlock);
    chosen.insert(&sq->gameObject());
  }
  EXPECT_EQ(chosen.size(), 3u);
  EXPECT_TRUE(level.w.lm->findMatchesStarted || level.w.field()->DestroyingItemsExist()) << "the turn waits";
  ASSERT_TRUE(Settled(level.w));
  EXPECT_EQ(CountSquares(*level.w.field(), SquareTypes::WireBlock), 1) << "three cages opened, one left";
  EXPECT_TRUE(BonusLevel::Gone(marmalade)) << "the marmalade leaves once its flies have landed";
}

// With no block to clear and holes in the field, the flies take items: a hole is no
// obstacle to break.
TEST(Marmalade, FliesNeverTakeAHole) {
  BonusLevel level({{{1, 1}, "#"}, {{5, 1}, "#"}, {{1, 5}, "#"}, {{5, 5}, "#"}, {{3, 6}, "#"}});
  level.Bonuses({{3, 3, ItemsTypes::MARMALADE}});
  const int before = level.Remaining();
  level.w.At(3, 3)->DestroyItem(true, true);
  level.w.engine.RunFrames(1);
  ASSERT_EQ(Flying(level.w).size(), 3u);
  ASSERT_TRUE(level.w.engine.RunUntil([&] {
    for (MarmaladeFly* f : Flying(level.w))
      if (!f->TargetItem()) return false;
    return true;
  }, 3.f));
  for (MarmaladeFly* f : Flying(level.w)) {
    EXPECT_NE(dynamic_cast<Item*>(f->TargetItem()), nullptr) << "an item, not a cell";
    if (auto* sq = dynamic_cast<Square*>(f->TargetItem())) EXPECT_FALSE(sq->IsNone());
  }
  ASSERT_TRUE(Settled(level.w));
  // The marmalade and one item per fly at least (their lines may take more).
  EXPECT_GE(before - level.Remaining(), 4);
}

TEST(Marmalade, SwappedWithAPackageItsFliesMakePackagesThatGoOff) {
  BonusLevel level;
  level.Bonuses({{3, 3, ItemsTypes::MARMALADE}, {4, 3, ItemsTypes::PACKAGE}});
  const int before = level.Remaining();
  ASSERT_TRUE(level.w.Drag(3, 3, Dir::Right));
  level.w.engine.RunSeconds(0.3f);
  ASSERT_EQ(Flying(level.w).size(), 3u);
  for (MarmaladeFly* f : Flying(level.w)) EXPECT_EQ(f->nextItemType, ItemsTypes::PACKAGE);
  ASSERT_TRUE(Settled(level.w));
  // The partner's blast (9) and three more packages' (9 each, some overlapping).
  EXPECT_GE(before - level.Remaining(), 20);
}

TEST(Marmalade, TwoMarmaladesSwappedTogetherBothLaunch) {
  BonusLevel level;
  level.Bonuses({{3, 3, ItemsTypes::MARMALADE}, {4, 3, ItemsTypes::MARMALADE}});
  ASSERT_TRUE(level.w.Drag(3, 3, Dir::Right));
  level.w.engine.RunSeconds(0.3f);
  EXPECT_EQ(Flying(level.w).size(), 6u);
  ASSERT_TRUE(Settled(level.w));
}

TEST(Marmalade, TheTwoMulticolourSweepRemovesItWithoutFlies) {
  BonusLevel level;
  level.Bonuses({{3, 3, ItemsTypes::MULTICOLOR}, {4, 3, ItemsTypes::MULTICOLOR}, {0, 6, ItemsTypes::MARMALADE}});
  Ref<Item> marmalade = level.w.At(0, 6);
  ASSERT_TRUE(level.w.Drag(3, 3, Dir::Right));
  bool launched = false;
  auto watch = [&] { launched = launched || !Flying(level.w).empty(); };
  level.w.engine.RunUntil([&] { return watch(), level.w.lm->findMatchesStarted; }, 2.f);
  level.w.engine.RunUntil([&] { return watch(), !level.w.lm->findMatchesStarted; }, 30.f);
  EXPECT_FALSE(launched);
  EXPECT_TRUE(BonusLevel::Gone(marmalade));
}

TEST(Marmalade, AFlyWhoseTargetIsTakenFindsAnotherAndLands) {
  BonusLevel level({{{1, 1}, "W"}, {{5, 5}, "W"}});
  level.w.lm->levelData->target.name = "WireBlock";
  level.Bonuses({{3, 3, ItemsTypes::MARMALADE}});
  level.w.At(3, 3)->DestroyItem(true, true);
  MarmaladeFly* fly = nullptr;
  ASSERT_TRUE(level.w.engine.RunUntil([&] {
    for (MarmaladeFly* f : Flying(level.w))
      if (f->TargetItem()) fly = f;
    return fly != nullptr;
  }, 3.f));
  Ref<MarmaladeFly> watched(fly);
  // Something else destroys what stands in the chosen cage: the fly looks again.
  Quillet::Scripts::Items::IMarmaladeTargetable* first = fly->TargetItem();
  ASSERT_TRUE(first->GetItem());
  first->GetItem()->DestroyItem(true, true, nullptr);
  level.w.engine.RunFrames(2);
  EXPECT_NE(watched->TargetItem(), first);
  ASSERT_TRUE(Settled(level.w));
  EXPECT_FALSE(watched->gameObject().activeSelf()) << "landed";
}

// An item taken off the field outright while a fly follows it (a thriving block grows over
// it) ends the follow at once: the fly looks again and lands instead of hanging in the air
// with the turn waiting for it.
TEST(Marmalade, AFlyWhoseItemIsDestroyedOutrightFindsAnotherAndLands) {
  BonusLevel level;
  level.Bonuses({{3, 3, ItemsTypes::MARMALADE}});
  level.w.At(3, 3)->DestroyItem(true, true);
  MarmaladeFly* fly = nullptr;
  Item* followed = nullptr;
  ASSERT_TRUE(level.w.engine.RunUntil([&] {
    for (MarmaladeFly* f : Flying(level.w))
      if (auto* it = dynamic_cast<Item*>(f->TargetItem())) fly = f, followed = it;
    return fly != nullptr;
  }, 3.f));
  Ref<MarmaladeFly> watched(fly);
  level.w.engine.RunSeconds(0.1f);  // on its way
  ASSERT_EQ(watched->TargetItem(), followed);
  platform::Destroy(&followed->gameObject());
  level.w.engine.RunFrames(2);
  ASSERT_TRUE(watched);
  EXPECT_NE(watched->TargetItem(), nullptr) << "it chose another";
  ASSERT_TRUE(Settled(level.w));
  EXPECT_FALSE(watched->gameObject().activeSelf()) << "landed";
}

TEST(Marmalade, OnJellyEveryLandingCellBecomesJelly) {
  BonusLevel level({{{3, 3}, "J"}});
  level.Bonuses({{3, 3, ItemsTypes::MARMALADE}});
  ASSERT_EQ(CountSquares(*level.w.field(), SquareTypes::JellyBlock), 1);
  level.w.At(3, 3)->DestroyItem(true, true);
  level.w.engine.RunFrames(1);
  for (MarmaladeFly* f : Flying(level.w)) EXPECT_TRUE(f->setJelly);
  ASSERT_TRUE(Settled(level.w));
  EXPECT_EQ(CountSquares(*level.w.field(), SquareTypes::JellyBlock), 4);
}

}  // namespace
