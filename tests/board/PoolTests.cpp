// The object pool's reuse rule, item generation from it, and what an item is on hand-out.
#include "BoardFixture.h"

#include "items/ItemMonster.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <set>

namespace {

using namespace board_test;
using platform::GameObject;

// The steps share one pool and build on each other: the counts checked later include the clones
// that earlier steps made, so a step added in between shifts them.
TEST(Pool, OnlyIngredient1ClonesAreHandedOutAgain) {
  BoardWorld world;
  ObjectPooler& pool = *world.pool;
  world.engine.RunFrames(1);  // Start makes the up-front clones
  // The four Ingredient1 clones exist before anything is asked for, while Item clones are made on
  // demand and start at zero.
  EXPECT_EQ(pool.CountPooled("Ingredient1"), 4u);
  EXPECT_EQ(pool.CountPooled("Item"), 0u);

  GameObject* a = pool.GetPooledObject("Item");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->activeSelf());
  pool.PutBack(a);
  EXPECT_FALSE(a->activeSelf());
  GameObject* b = pool.GetPooledObject("Item");
  EXPECT_NE(a, b) << "an inactive Item clone waits, but a new one is made";
  // Both clones count, the inactive a and the active b, so the count is of clones made and not of
  // those free to hand out.
  EXPECT_EQ(pool.CountPooled("Item"), 2u);

  GameObject* i1 = pool.GetPooledObject("Ingredient1");
  ASSERT_NE(i1, nullptr);
  pool.PutBack(i1);
  EXPECT_EQ(pool.GetPooledObject("Ingredient1"), i1) << "the first inactive Ingredient1 is reused";
  EXPECT_EQ(pool.CountPooled("Ingredient1"), 4u);

  // An ingredient whose animated child is displaced is not taken.
  pool.PutBack(i1);
  // The item is already inactive here, so this flag alone keeps the pool from choosing it again.
  i1->GetComponent<Item>()->canBePooled = false;
  GameObject* other = pool.GetPooledObject("Ingredient1");
  EXPECT_NE(other, i1);

  // The reuse rule goes by the exact pool name: Ingredient2 is an ingredient as well, yet its
  // returned clone is passed over like an Item clone.
  GameObject* i2 = pool.GetPooledObject("Ingredient2");
  pool.PutBack(i2);
  EXPECT_NE(pool.GetPooledObject("Ingredient2"), i2);

  // Without expansion there is nothing to hand out; unknown names give nothing either.
  for (auto& e : pool.itemsToPool)
    if (e.objectToPool->name() == "Item") e.shouldExpand = false;
  // The clone a is still inactive in the pool at this point, and the result is null all the same:
  // with expansion off, a waiting Item clone does not help.
  EXPECT_EQ(pool.GetPooledObject("Item"), nullptr);
  EXPECT_EQ(pool.GetPooledObject("NoSuchThing"), nullptr);
  EXPECT_EQ(pool.CountPooled("Item"), 2u);
}

TEST(Pool, ClonesAreGroupedUnderTheirPoolName) {
  BoardWorld world;
  GameObject* item = world.pool->GetPooledObject("PACKAGE");
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->transform().parent(), nullptr);
  // The group is named Bonuses and not PACKAGE, so several kinds may share one parent; the name to
  // ask the pool for stays on the PoolBehaviour.
  EXPECT_EQ(item->transform().parent()->gameObject().name, "Bonuses");
  EXPECT_EQ(item->transform().parent()->parent(), &world.pool->transform());
  EXPECT_EQ(item->GetComponent<Quillet::Scripts::Items::PoolBehaviour>()->name, "PACKAGE");
}

TEST(Pool, AHandedOutItemRemembersNothingOfItsEarlierLife) {
  BoardWorld world;
  world.engine.RunFrames(1);
  FieldBoard* f = world.Build({". ."});
  GameObject* obj = world.pool->GetPooledObject("Ingredient1");
  auto* it = obj->GetComponent<Item>();
  // Every field that a new life must not inherit is dirtied first, with values that differ from
  // the ones expected after the hand-out.
  it->destroying = it->falling = it->destroyNext = it->tutorialItem = it->dragThis = true;
  it->previousSquare = f->GetSquare(0, 0);
  it->fallingID = 1;
  it->switchDirection = {1, 0, 0};
  it->marmaladeTarget = obj;
  it->itemAnimTransform->SetLocalScale({3, 3, 3});
  world.pool->PutBack(obj);
  // This has to stop the test on failure: with another clone handed out, the checks below would
  // read the old item through a stale pointer and say nothing about the reset.
  ASSERT_EQ(world.pool->GetPooledObject("Ingredient1"), obj);
  EXPECT_FALSE(it->destroying || it->falling || it->destroyNext || it->tutorialItem || it->dragThis);
  EXPECT_EQ(it->previousSquare, nullptr);
  EXPECT_EQ(it->fallingID, 0);
  EXPECT_EQ(it->switchDirection, (platform::Vector3{}));
  EXPECT_EQ(it->GetMarmaladeTarget(), nullptr);
  EXPECT_EQ(it->itemAnimTransform->localScale(), (platform::Vector3{1, 1, 1}));
  EXPECT_EQ(it->debugType, ItemsTypes::INGREDIENT);
}

TEST(Pool, GenItemOnAHoleOrWithoutATemplateMakesNothing) {
  BoardWorld world;
  FieldBoard* f = world.Build({". # ."});
  EXPECT_EQ(f->GetSquare(1, 0)->GenItem(false, ItemsTypes::NONE, -1), nullptr);
  EXPECT_EQ(f->GetSquare(1, 0)->item, nullptr);

  // With no clone made so far and expansion off, the pool has nothing to give for PACKAGE, which
  // forces the failure path of GenItem.
  for (auto& e : world.pool->itemsToPool)
    if (e.objectToPool->name() == "PACKAGE") e.shouldExpand = false;
  // The capture has to exist before GenItem runs, or the message would be missed.
  platform::LogCapture log;
  Square* cell = f->GetSquare(0, 0);
  Item* before = cell->item;
  EXPECT_EQ(cell->GenItem(false, ItemsTypes::PACKAGE, 2), nullptr);
  EXPECT_TRUE(log.Contains("there is no PACKAGE in pool ")) << "the design's message, trailing space included";
  EXPECT_EQ(cell->item, before) << "the cell keeps what it had";
}

TEST(Pool, GenItemPlacesColoursAndLinksTheItem) {
  BoardWorld world;
  FieldBoard* f = world.Build({". . .", ". . ."});
  Square* cell = f->GetSquare(1, 1);
  // Build has already filled the cell, so its item goes first and the links checked below can only
  // come from GenItem.
  cell->item->DestroyItemImmediately();
  Item* it = cell->GenItem(false, ItemsTypes::HORIZONTAL_STRIPED, 4);
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(cell->item, it);
  EXPECT_EQ(it->square, cell);
  EXPECT_EQ(it->field, f);
  EXPECT_EQ(it->color(), 4);
  // The sprite name joins the kind and the colour, so colour 4 of a horizontal striped item reads
  // striped_h_4.
  EXPECT_EQ(it->GetSprite(), "striped_h_4");
  EXPECT_EQ(it->COLOR, 4);
  EXPECT_FALSE(it->needFall);
  EXPECT_EQ(it->transform().localScale(), (platform::Vector3{0.42f, 0.42f, 1}));
  const auto p = cell->WorldPosition();
  EXPECT_EQ(it->transform().position(), (platform::Vector3{p.x, p.y, -0.2f}));
  // A result of 0 from rfind with start 0 means that the name begins with this text; what follows
  // it is left open.
  EXPECT_EQ(it->gameObject().name.rfind("item HORIZONTAL_STRIPED", 0), 0u) << it->gameObject().name;
}

TEST(ItemColour, KindsWithoutColourNeverMatchAndMulticolourKeepsItsColour) {
  BoardWorld world;
  auto* m1 = world.pool->GetPooledObject("Monster")->GetComponent<Item>();
  auto* m2 = world.pool->GetPooledObject("Monster")->GetComponent<Item>();
  auto* ing = world.pool->GetPooledObject("Ingredient1")->GetComponent<Item>();
  EXPECT_EQ(m1->colorableComponent, nullptr);
  // A set drops duplicates, so a size of 3 proves that no two of these items share a value, not
  // even the two monsters.
  std::set<int> colours{m1->color(), m2->color(), ing->color()};
  EXPECT_EQ(colours.size(), 3u);
  for (int c : colours) EXPECT_GE(c, 6) << "never a colour index";
  m1->color(2);
  EXPECT_NE(m1->color(), 2);

  auto* multi = world.pool->GetPooledObject("MULTICOLOR")->GetComponent<Item>();
  const int before = multi->color();
  multi->color(3);
  EXPECT_EQ(multi->color(), before);
  EXPECT_EQ(multi->COLOR, 3) << "the listeners still hear of it";
  EXPECT_EQ(multi->GetSprite(), "multicolor");

  auto* plain = world.pool->GetPooledObject("Item")->GetComponent<Item>();
  // Neither the negative value nor the one without a sprite may spoil the valid colour set after
  // them.
  plain->color(-1);
  plain->color(9);  // no sprite for it
  plain->color(5);
  EXPECT_EQ(plain->color(), 5);
  EXPECT_EQ(plain->GetSprite(), "item_5");
}

TEST(ItemLife, TimeBonusesOnlyOnSimpleItemsInTimedLevelsAndAtMostTwo) {
  auto plusTime = std::make_shared<platform::Template>("Test/PlusTime", nlohmann::json::parse(R"({
      "name": "PlusTime", "tag": "PlusTime",
      "children": [{"components": [{"type": "SpriteRenderer", "sprite": "star"}]}]})"));
  for (auto limit : {LIMIT::MOVES, LIMIT::TIME}) {
    // Each limit type gets its own world, so bonuses left in the scene by the first pass cannot
    // count in the second.
    BoardWorld world(9);
    world.level->limitType = limit;
    size_t most = 0;
    for (int i = 0; i < 300; ++i) {
      // Every third item is a package: 100 packages and 200 plain items in 300 rounds. None is put
      // back, so the time bonuses they carry stay in the scene.
      const char* tag = i % 3 == 0 ? "PACKAGE" : "Item";
      auto* it = world.pool->GetPooledObject(tag)->GetComponent<Item>();
      it->plusTime = plusTime;
      it->InitItem();
      if (it->currentType != ItemsTypes::NONE) {
        EXPECT_FALSE(it->plusTimeObj) << "only simple items carry one";
      }
      // The peak is kept rather than the last count, so going over two at any moment would show.
      most = std::max(most, world.engine.scene().FindGameObjectsWithTag("PlusTime").size());
    }
    if (limit == LIMIT::MOVES) EXPECT_EQ(most, 0u);
    else EXPECT_EQ(most, 2u);
  }
}

TEST(ItemLife, ProtectionFromACombinationLastsHalfASecondAtLeast) {
  BoardWorld world;
  auto* it = world.pool->GetPooledObject("Item")->GetComponent<Item>();
  // Setting the flag just after the sample at 0.3 s gives it the longest wait for the next one, at
  // 0.6 s. The first check then falls at 0.76 s and the second at 1.66 s, well past 0.6 s plus the
  // half second.
  world.engine.RunSeconds(0.31f);  // the protection is sampled every 0.3 s
  it->dontDestroyForThisCombine = true;
  world.engine.RunSeconds(0.45f);
  EXPECT_TRUE(it->dontDestroyForThisCombine);
  world.engine.RunSeconds(0.9f);
  EXPECT_FALSE(it->dontDestroyForThisCombine);
}

}  // namespace
