// The running-total kinds: monsters and ingredients.
#include "KindsFixture.h"

#include "items/ItemMonster.h"
#include "platform/Render.h"
#include "targets/AnimateItems.h"
#include "targets/Ingredients.h"

namespace kinds_test {
namespace {

using Quillet::Scripts::System::AnimateItems;
using Quillet::Scripts::TargetScripts::Ingredients;

// Checks the kinds that start from a required total and lower amount as items are collected.
// Monsters arrive through CheckItems, while ingredients are found by CheckTargetItemsAfterDestroy
// on the bottom row of the field in play and matched by sprite. Ingredients also keep a tally per
// field, so finishing a field and finishing the level are separate questions. Sub-target counts
// for ingredients change only as the flights land.
std::string SpriteOf(Item* item) {
  const auto& r = item->sprRenderer();
  return r.empty() || !r.front() ? std::string() : r.front()->sprite;
}

TEST(CollectMonster, OneMonsterCountsOncePerSubTarget) {
  KindWorld w;
  FieldBoard* f = w.Build({"^ ^ ^", ". . .", ". . ."});
  auto t = w.MakeTarget("CollectMonster", {Sub("Items/Monster", 3, "monster"), Sub("Items/Monster", 2, "monster")});
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->CountTarget(), 5);
  Item* monster = f->GetSquare(1, 2)->GenItem(false, ItemsTypes::Monster);
  ASSERT_NE(monster, nullptr);
  ASSERT_NE(monster->GetComponent<Quillet::Scripts::Items::ItemMonster>(), nullptr);
  Item* plain = f->GetSquare(0, 2)->item;
  Item* both[] = {monster, plain};
  t->CheckItems(both);
  // The required total is 3 + 2 = 5, and one monster is taken off once for each of the two
  // sub-targets, leaving 3.
  EXPECT_EQ(t->amount, 3);
  EXPECT_EQ(t->GetCount("any sprite"), 3);
  EXPECT_EQ(t->GetDestinationCount(), 0);
  EXPECT_EQ(t->subTargetContainers[0]->count, 3) << "sub-target counts do not move";
  EXPECT_FALSE(t->IsTotalTargetReached());
  Item* again[] = {monster};
  t->CheckItems(again);
  // The same monster may be reported again and counts each time. Two reports at 2 each exceed the
  // remaining 3, so the goal must also hold when the total is not hit exactly.
  t->CheckItems(again);
  EXPECT_TRUE(t->IsTotalTargetReached());
}

class IngredientsTest : public ::testing::Test {
 protected:
  KindWorld w;
  FieldBoard* first = nullptr;
  FieldBoard* second = nullptr;
  std::string icon;

  void SetUp() override {
    first = w.Build({"^ ^ ^", ". . .", ". . ."});
    second = w.Build({"^ ^ ^", ". . .", ". . ."});
    Paint(*first, {"1 2 3", "2 3 1", "0 1 0"});
    Paint(*second, {"1 2 3", "2 3 1", "0 0 1"});
    // Ordinary items of colour 0 play the ingredient, since matching goes by sprite. The icon is
    // read after painting, which decides the sprite.
    icon = SpriteOf(first->GetSquare(0, 2)->item);
    ASSERT_FALSE(icon.empty());
    // If both colours shared a sprite, the tests could not tell a collected item from one that
    // must stay.
    ASSERT_NE(icon, SpriteOf(first->GetSquare(1, 2)->item));
  }
};

TEST_F(IngredientsTest, CountsPerFieldAndRemovesTheSurplusUncounted) {
  auto t = w.MakeTarget("Ingredients", {Sub("Items/Ingredient1", 3, icon)});
  ASSERT_NE(t, nullptr);
  auto* ing = dynamic_cast<Ingredients*>(t.get());
  ASSERT_NE(ing, nullptr);
  EXPECT_EQ(t->GetDestinationCount(), 3);
  EXPECT_EQ(t->GetCount(icon), 3);
  EXPECT_EQ(t->GetCount("no such sprite"), 0);

  w.lm->CurrentSubLevel(1);
  t->CheckTargetItemsAfterDestroy();
  EXPECT_EQ(t->amount, 1);
  // CurrentSubLevel counts from 1 but this list from 0, so field 1's two ingredients are in the
  // first entry.
  EXPECT_EQ(ing->fulledCountPerLevel, (std::vector<int>{2, 0}));
  EXPECT_EQ(first->GetSquare(0, 2)->item, nullptr) << "a collected ingredient leaves its cell";
  EXPECT_NE(first->GetSquare(1, 2)->item, nullptr) << "another sprite stays on the bottom row";
  EXPECT_TRUE(AnimateItems::AnyInTheAir());
  EXPECT_FALSE(t->IsTargetReachedSublevel());

  // The second field brings two: one counts, the other arrives after the sub-target is
  // complete and is removed without counting.
  w.lm->CurrentSubLevel(2);
  t->CheckTargetItemsAfterDestroy();
  EXPECT_EQ(t->amount, 0);
  EXPECT_EQ(ing->fulledCountPerLevel, (std::vector<int>{2, 1}));
  EXPECT_EQ(second->GetSquare(0, 2)->item, nullptr);
  EXPECT_EQ(second->GetSquare(1, 2)->item, nullptr);
  EXPECT_TRUE(t->IsTotalTargetReached());
  // Each field's own tally is held against the level's full 3, so 2 + 1 finishes the level but
  // neither field.
  EXPECT_FALSE(t->IsTargetReachedSublevel()) << "1 of 3 collected on this field";
  w.lm->CurrentSubLevel(1);
  EXPECT_FALSE(t->IsTargetReachedSublevel()) << "2 of 3 collected on this field";

  EXPECT_EQ(t->subTargetContainers[0]->count, 3) << "the icon follows the flights";
  w.engine.RunSeconds(1.5f);
  // Three counted flights bring 3 to 0; the surplus ingredient must not push it lower.
  EXPECT_EQ(t->subTargetContainers[0]->count, 0);
}

TEST_F(IngredientsTest, AFieldIsDoneWhenTheLevelsTotalWasCollectedOnIt) {
  // Repaints the bottom row so that field 1 alone supplies all 3; the icon from SetUp is a copied
  // string and stays valid.
  Paint(*first, {"1 2 3", "2 3 1", "0 0 0"});
  auto t = w.MakeTarget("Ingredients", {Sub("Items/Ingredient1", 3, icon)});
  ASSERT_NE(t, nullptr);
  w.lm->CurrentSubLevel(1);
  t->CheckTargetItemsAfterDestroy();
  EXPECT_TRUE(t->IsTargetReachedSublevel());
  EXPECT_TRUE(t->IsTotalTargetReached());
}

}  // namespace
}  // namespace kinds_test
