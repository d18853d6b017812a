// Block layers on cells and their destruction, refilling entry cells, and the monster
// and area rules of the field.
#include "BoardFixture.h"

#include "items/ItemMonster.h"
#include "platform/Render.h"
#include "level/AssetRef.h"
#include "level/SubTargetContainer.h"
#include "level/Target.h"

#include <span>
#include <tuple>

#include <gtest/gtest.h>

namespace {

using namespace board_test;

// Each token becomes a cell through ParseCell: a base letter with a layered block starts at one
// layer and each plus adds one, so "s++" gives three sugar layers, "S+" two solid ones and "W" a
// single wire.
TEST(Blocks, LayersAreLaidFromTheRecordBottomFirst) {
  BoardWorld world;
  FieldBoard* f = world.Build({"s++ S+ W", ". U ."});
  Square* sugar = f->GetSquare(0, 0);
  ASSERT_EQ(sugar->subSquares.size(), 3u);
  EXPECT_EQ(sugar->type, SquareTypes::SugarSquare);
  // The vector runs from bottom to top. Its back is the layer that shows, with the numbered sprite
  // for layer 3, while the bottom layer has the bare name.
  EXPECT_EQ(sugar->subSquares.back()->GetSprite(), "SugarSquare_3");
  EXPECT_EQ(sugar->subSquares.front()->GetSprite(), "SugarSquare");
  EXPECT_NE(sugar->item, nullptr) << "items stand on sugar";
  EXPECT_EQ(Square::GetLayersCount(SquareTypes::SugarSquare), 3);
  EXPECT_EQ(Square::GetLayersCount(SquareTypes::WireBlock), 1);

  Square* solid = f->GetSquare(1, 0);
  EXPECT_EQ(solid->subSquares.size(), 2u);
  EXPECT_EQ(solid->item, nullptr);
  // A solid block keeps items out but can be removed by hits, unlike the block at (1, 1), so both
  // obstacle checks hold while the cell is not free.
  EXPECT_TRUE(solid->IsObstacle());
  EXPECT_TRUE(solid->IsHaveDestroybleObstacle());
  EXPECT_FALSE(solid->IsFree());

  Square* wire = f->GetSquare(2, 0);
  EXPECT_NE(wire->item, nullptr) << "a wire cage holds an item";
  EXPECT_FALSE(wire->CanGoOut());
  // Of all the items on this field, just the caged one is listed. Those on sugar and on the plain
  // cells are left out.
  EXPECT_EQ(f->GetLonelyItemsOrCage(), (std::vector<Item*>{wire->item}));

  EXPECT_TRUE(f->GetSquare(1, 1)->IsUndestroyable());
  EXPECT_FALSE(f->GetSquare(1, 1)->IsAvailable());
  // The count is of layers, not cells: the one sugar cell counts 3 and the one solid cell 2. The
  // name may be short or qualified, and an unknown name gives 0 instead of failing.
  EXPECT_EQ(f->CountSquaresByType("SugarSquare"), 3);
  EXPECT_EQ(f->CountSquaresByType("Quillet.Scripts.TargetScripts.SolidBlock"), 2);
  EXPECT_EQ(f->CountSquaresByType("NoSuchKind"), 0);
}

TEST(Blocks, OneLayerPerRequestAndOnePerSecondInsideATurn) {
  // Each pass builds a new world and expects the score to start again from zero.
  for (bool inTurn : {false, true}) {
    BoardWorld world;
    FieldBoard* f = world.Build({"s+ ."});
    Square* cell = f->GetSquare(0, 0);
    // A loop count of 1 puts the cell inside a turn and 0 outside it. This has to be set before
    // the first hit, because it decides whether a second hit at once is accepted.
    world.lm->destLoopIterations = inTurn ? 1 : 0;
    cell->DestroyBlock();
    EXPECT_EQ(cell->subSquares.size(), 1u);
    EXPECT_EQ(cell->type, SquareTypes::SugarSquare);
    EXPECT_EQ(LevelManager::Score, 100);
    cell->DestroyBlock();
    // Inside a turn the second hit comes within the same second and is ignored, so one layer is
    // left. Outside a turn it takes the second layer straight away.
    EXPECT_EQ(cell->subSquares.size(), inTurn ? 1u : 0u) << (inTurn ? "in a turn" : "outside a turn");
    // A little over one second, so that the limit has run out for certain before the next hit.
    world.engine.RunSeconds(1.05f);
    cell->DestroyBlock();
    EXPECT_TRUE(cell->subSquares.empty());
    EXPECT_EQ(cell->type, SquareTypes::EmptySquare);
    // Both passes end at 200, which is 100 for each of the two layers. Outside a turn the cell was
    // already bare, so the third hit adds nothing.
    EXPECT_EQ(LevelManager::Score, 200);
    EXPECT_NE(cell->item, nullptr) << "the item standing on the sugar stays";
  }
}

TEST(Blocks, JellyGoesUnderEverythingAndStays) {
  BoardWorld world;
  FieldBoard* f = world.Build({"s J"});
  Square* cell = f->GetSquare(0, 0);
  // The sugar is already there when the jelly is added, so the new layer must go in at the front
  // of the list instead of on top.
  cell->SetType(SquareTypes::JellyBlock, 1, SquareTypes::NONE, 0);
  ASSERT_EQ(cell->subSquares.size(), 2u);
  EXPECT_EQ(cell->subSquares.front()->type, SquareTypes::JellyBlock);
  EXPECT_EQ(cell->type, SquareTypes::SugarSquare) << "the top layer is still the sugar";
  cell->SetType(SquareTypes::JellyBlock, 1, SquareTypes::NONE, 0);
  EXPECT_EQ(cell->subSquares.size(), 2u) << "no second jelly";
  cell->DestroyBlock();
  EXPECT_EQ(cell->type, SquareTypes::JellyBlock);
  // The wait rules out the one-second limit as the reason why the next hit leaves the jelly in
  // place.
  world.engine.RunSeconds(1.05f);
  cell->DestroyBlock();
  EXPECT_EQ(cell->subSquares.size(), 1u);
  EXPECT_EQ(cell->type, SquareTypes::JellyBlock);
  Square* jelly = f->GetSquare(1, 0);
  jelly->DestroyBlock();
  EXPECT_EQ(jelly->subSquares.size(), 1u);
  // The 100 points come from the sugar alone. Neither the hit on the uncovered jelly nor the one
  // on the second cell scores.
  EXPECT_EQ(LevelManager::Score, 100);
}

TEST(Blocks, ALayerUnderAnItemDamagesSolidNeighboursAndSpirals) {
  BoardWorld world;
  FieldBoard* f = world.Build({"S+ . @", ". . ."});
  Square* solid = f->GetSquare(0, 0);
  Square* spiral = f->GetSquare(2, 0);
  ASSERT_NE(spiral->item, nullptr);
  ASSERT_EQ(spiral->item->currentType, ItemsTypes::SPIRAL);
  // The pointer is kept so that the later check proves it is the same item, not merely that the
  // cell has one.
  Item* below = f->GetSquare(1, 1)->item;
  // The cell that is hit lies between the solid on its left and the spiral on its right, so one
  // request reaches both: the solid drops from two layers to one and the spiral item goes.
  f->GetSquare(1, 0)->DestroyBlock();
  EXPECT_EQ(solid->subSquares.size(), 1u);
  EXPECT_EQ(spiral->item, nullptr);
  EXPECT_EQ(f->GetSquare(1, 1)->item, below) << "a plain neighbour is not touched";
  EXPECT_EQ(LevelManager::Score, 100);

  // A cell with nothing to enter (the solid) does not pass the hit on.
  world.engine.RunSeconds(1.05f);
  // The solid has one layer left from the first hit, so this one clears it and opens the cell to
  // items.
  solid->DestroyBlock();
  EXPECT_TRUE(solid->subSquares.empty());
  EXPECT_TRUE(solid->IsFree());

}

TEST(Blocks, AnUndestroyableBlockStays) {
  BoardWorld world;
  FieldBoard* f = world.Build({"U ."});
  Square* block = f->GetSquare(0, 0);
  // The request is accepted but has no effect: the single layer stays and no points are given.
  block->DestroyBlock();
  EXPECT_EQ(block->subSquares.size(), 1u);
  EXPECT_EQ(LevelManager::Score, 0);
}

TEST(Refill, AnEntryCellRefillsOneCellBehindAtTheEndOfTheFrame) {
  // The offset points against the fall. An entry cell that falls down gets its item from above,
  // and one that falls right gets it from the left.
  struct Case { const char* token; platform::Vector3 behind; };
  const Case cases[] = {{"^", {0, 1, 0}}, {"^>", {-1, 0, 0}}, {"^<", {1, 0, 0}}};
  for (const Case& c : cases) {
    BoardWorld world;
    FieldBoard* f = world.Build({std::string(c.token) + " . .", ". . .", ". . ."});
    Square* entry = f->GetSquare(0, 0);
    entry->item->DestroyItemImmediately();
    EXPECT_EQ(entry->item, nullptr) << "not before the end of the frame";
    // The refill waits for the end of the frame, so one frame is enough to see it.
    world.engine.RunFrames(1);
    Item* fresh = entry->item;
    ASSERT_NE(fresh, nullptr) << c.token;
    // The distance is one squareHeight for the sideways cases too. For "^>" the new item therefore
    // starts that far to the left, at the same height as the entry cell.
    const auto want = entry->WorldPosition() + c.behind * f->squareHeight;
    EXPECT_EQ(fresh->transform().position(), (platform::Vector3{want.x, want.y, -0.2f})) << c.token;
    EXPECT_TRUE(fresh->JustCreatedItem());
    EXPECT_TRUE(fresh->needFall || fresh->falling) << "its fall is ordered or already running";
    ASSERT_FALSE(fresh->waypoints.empty()) << "the fall was ordered along a path";
    // The entry cell already holds the new item while it is still outside the grid. The path ends
    // at that cell, which is what ties the fall to it.
    EXPECT_EQ(fresh->waypoints.back().square, entry);
    // If the cell did not count as taken during the fall, each further frame would make another
    // item.
    world.engine.RunFrames(3);
    EXPECT_EQ(entry->item, fresh) << "one item, not one per frame";
  }
}

TEST(Refill, NoRefillWhileRegeneratingOrBehindAnObstacle) {
  BoardWorld world;
  FieldBoard* f = world.Build({"^ S^", ". ."});
  // The status is set before the item is destroyed, so the refill is already held back when the
  // cell becomes empty. Two frames then pass without a new item.
  world.lm->GameStatus = GameState::RegenLevel;
  f->GetSquare(0, 0)->item->DestroyItemImmediately();
  world.engine.RunFrames(2);
  EXPECT_EQ(f->GetSquare(0, 0)->item, nullptr);

  world.lm->GameStatus = GameState::PrepareGame;
  Square* blocked = f->GetSquare(1, 0);
  // An entry cell under a solid block has stayed empty since the field was built.
  EXPECT_EQ(blocked->item, nullptr);
  blocked->DestroyBlock();  // the solid goes: the entry cell starts refilling
  world.engine.RunFrames(1);
  EXPECT_NE(blocked->item, nullptr);
}

TEST(Refill, UpstreamQueriesOfACell) {
  BoardWorld world;
  FieldBoard* f = world.Build({"^ ^", ". S", ". ."});
  Square* bottom = f->GetSquare(0, 2);
  EXPECT_TRUE(bottom->IsHaveItemsAbove());
  EXPECT_TRUE(bottom->IsItemAbove());
  EXPECT_EQ(bottom->GetItemAbove(), f->GetSquare(0, 1)->item);
  EXPECT_FALSE(bottom->IsHaveSolidAbove());
  EXPECT_FALSE(f->GetSquare(0, 0)->IsHaveItemsAbove()) << "nothing is above an entry cell";
  // Under the solid block of column 1.
  Square* under = f->GetSquare(1, 2);
  EXPECT_TRUE(under->IsHaveSolidAbove());
  EXPECT_FALSE(under->IsItemAbove());
  EXPECT_EQ(under->GetItemAbove(), nullptr);
  // The flag is set by hand and no frame is run, so the queries below must read it directly from
  // the item.
  f->GetSquare(0, 1)->item->falling = true;
  EXPECT_TRUE(bottom->AnyFallingItemsInSeq());
  // The falling item is at (0, 1), diagonally up and to the left of this cell, so the search
  // around a cell includes corners.
  EXPECT_TRUE(f->GetSquare(1, 2)->AnyFallingItemsAround());
  // With a colour given, only falling items of that colour count. The argument is chosen to differ
  // from the item's colour: 1 when it is 0, otherwise 0.
  EXPECT_FALSE(bottom->AnyFallingItemsInSeq(f->GetSquare(0, 1)->item->color() == 0 ? 1 : 0));
}

// In play as at the start: a monster made on a generator with a resting item above it
// takes the generator's cell at once (only a falling refill leaves a cell to the item
// above), so the field counts it and the item above stays where it is.
TEST(Monsters, AMonsterIsMadeOnItsGeneratorEvenInPlayWithAnItemAbove) {
  for (GameState state : {GameState::PrepareGame, GameState::Playing}) {
    SCOPED_TRACE(int(state));
    BoardWorld world;
    FieldBoard* f = world.Build({"^", ".", "M", "."});
    // Build steps the engine until the status is WaitForPopup, so the state under test can be set
    // only after it returns.
    world.lm->GameStatus = state;
    Square* gen = f->GetSquare(0, 2);
    Item* above = f->GetSquare(0, 1)->item;
    ASSERT_NE(above, nullptr);
    gen->CreateItem(ItemsTypes::Monster);
    ASSERT_NE(gen->item, nullptr);
    EXPECT_EQ(gen->item->currentType, ItemsTypes::Monster);
    // The link must hold in both directions: the cell points to the monster and the monster back
    // to the cell.
    EXPECT_EQ(gen->item->square, gen);
    EXPECT_EQ(f->GetItemsByType(ItemsTypes::Monster).size(), 1u);
    // One second gives the item above time to drop, if anything had ordered it to.
    world.engine.RunSeconds(1.f);
    EXPECT_EQ(f->GetSquare(0, 1)->item, above) << "nothing fell into the generator";
    EXPECT_EQ(f->GetItemsByType(ItemsTypes::Monster).size(), 1u);
    // A match on the generator leaves it there to make the next monster.
    gen->DestroyBlock();
    EXPECT_EQ(gen->type, SquareTypes::MonsterGenerator);
  }
}

TEST(Monsters, AMonsterMovesDownOnceWhileItemsStandAboveIt) {
  BoardWorld world;
  FieldBoard* f = world.Build({".", "M", ".", "."});
  Square* gen = f->GetSquare(0, 1);
  gen->CreateItem(ItemsTypes::Monster);
  auto* monster = dynamic_cast<Quillet::Scripts::Items::ItemMonster*>(gen->item.get());
  ASSERT_NE(monster, nullptr);
  Item* displaced = f->GetSquare(0, 2)->item;
  // The cells offered for a generator are those holding an item the monster can trade with. In
  // this column that is the one above, not the one below.
  EXPECT_EQ(f->GetMonsterCanExchanged(gen), (std::vector<Square*>{f->GetSquare(0, 0)}));
  EXPECT_TRUE(f->GetNoMonsterGenerator().empty()) << "the generator holds a monster";

  f->MonsterAction();
  // The move is a swap: the monster goes from row 1 to row 2, and the item that stood there goes
  // up into the generator's cell.
  EXPECT_EQ(f->GetSquare(0, 2)->item, monster);
  EXPECT_EQ(monster->square, f->GetSquare(0, 2));
  EXPECT_EQ(gen->item, displaced);
  EXPECT_TRUE(monster->IsExchanged());
  f->MonsterAction();  // already ran since it was cleared
  EXPECT_EQ(f->GetSquare(0, 2)->item, monster);

  f->ClearMonsterActionState();
  EXPECT_FALSE(monster->IsExchanged());
  EXPECT_FALSE(f->IsExecuteMonsterAction);
  f->MonsterAction();
  EXPECT_EQ(f->GetSquare(0, 2)->item, monster) << "still gliding down: it walks only from rest";
  // The state is cleared again so that the call after the wait is not skipped as a repeat.
  f->ClearMonsterActionState();
  // Half a second lets the glide end. From rest, the next action takes the monster from row 2 to
  // row 3.
  world.engine.RunSeconds(0.5f);
  f->MonsterAction();
  EXPECT_EQ(f->GetSquare(0, 3)->item, monster);
  // Row 2 touches the monster in row 3, while row 0 is three cells away.
  EXPECT_TRUE(f->GetIsHaveTypeItemNeighbor(f->GetSquare(0, 2), ItemsTypes::Monster));
  EXPECT_FALSE(f->GetIsHaveTypeItemNeighbor(f->GetSquare(0, 0), ItemsTypes::Monster));
}

// An item on sugar or jelly is drawn over the block it stands on, whatever the depths
// (two layers of sugar one over the other); a wire cage is not put under the item it
// holds (its depth, nearer the camera, puts it over).
TEST(Blocks, ItemsAreDrawnOverTheBlocksTheyStandOnAndUnderWire) {
  BoardWorld world;
  // The digits fix the item colours through the clean-up, so columns 0, 1 and 2 are an item on two
  // layers of sugar, one on jelly and one inside wire.
  FieldBoard* f = world.Build({"s+0 J1 W2"});
  auto key = [](platform::GameObject& go) {
    auto* r = go.GetComponentInChildren<platform::SpriteRenderer>(true);
    // This has to be an EXPECT because the lambda returns a value, and an ASSERT needs a void
    // function. A missing renderer is recorded as a failure and an empty key is returned, so the
    // test can go on.
    EXPECT_NE(r, nullptr) << go.name;
    return r ? r->sortKey() : platform::SortKey{};
  };
  for (int col = 0; col < 3; ++col) {
    SCOPED_TRACE(col);
    Square* cell = f->GetSquare(col, 0);
    ASSERT_NE(cell->item, nullptr);
    const platform::SortKey item = key(cell->item->gameObject());
    EXPECT_TRUE(key(cell->gameObject()) < item) << "the cell behind its item";
    ASSERT_FALSE(cell->subSquares.empty());
    for (Square* layer : cell->subSquares) {
      const platform::SortKey k = key(layer->gameObject());
      // For sugar and jelly the order itself must be lower, since depth could otherwise turn the
      // result round. For wire an equal order is allowed, because depth then decides.
      if (col < 2) EXPECT_LT(k.order, item.order) << "the item stands on " << ToString(layer->type);
      else EXPECT_GE(k.order, item.order) << "the wire holds the item";
    }
  }
  ASSERT_EQ(f->GetSquare(0, 0)->subSquares.size(), 2u);
  EXPECT_TRUE(key(f->GetSquare(0, 0)->subSquares[0]->gameObject()) < key(f->GetSquare(0, 0)->subSquares[1]->gameObject()))
      << "the upper layer of sugar over the lower";
}

TEST(Area, DestroyItemsAroundClearsTheNineCellsAndHitsTheirBlocks) {
  BoardWorld world;
  FieldBoard* f = world.Build({". . . .", ". s . .", ". . . .", ". . . ."});
  // The centre is (1, 1), so columns 0 to 2 and rows 0 to 2 are emptied and the other seven of the
  // sixteen cells keep their items. No frame is run before the check, so nothing has moved.
  f->DestroyItemsAround(f->GetSquare(1, 1), nullptr);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(f->GetSquare(c, r)->item == nullptr, c <= 2 && r <= 2) << c << "," << r;
  EXPECT_TRUE(f->GetSquare(1, 1)->subSquares.empty());
  // At the edge the clamped block repeats edge cells.
  auto around = world.lm->GetSquaresAroundSquare(f->GetSquare(0, 0));
  // The corner has only four different cells in its block, yet nine entries come back in row
  // order. Position (-1, -1) is clamped to (0, 0) at index 0, and (1, 1) is at index 8.
  EXPECT_EQ(around.size(), 9u);
  EXPECT_EQ(around[0], f->GetSquare(0, 0));
  EXPECT_EQ(around[8], f->GetSquare(1, 1));
}

}  // namespace

namespace {

using namespace board_test;

// A target that answers from its sub-targets: the count of the one whose icon is named,
// and the sum as what is left on the field.
class CountingTarget : public Quillet::Scripts::TargetScripts::TargetSystem::TargetKind<CountingTarget> {
 public:
  int GetDestinationCount() override { return CountTarget(); }
  int GetDestinationCountSublevel() override { return CountTarget(); }
  void InitTarget() override {}
  int CountTarget() override {
    int n = 0;
    // With sub-targets of 2 and 1 the sum is 3. An empty list gives 0, which also makes both
    // reached checks true.
    for (auto& s : subTargetContainers) n += s->count;
    return n;
  }
  // The name must match exactly and the first match wins. A name that no sub-target has gives 0.
  int GetCount(const std::string& sprite) override {
    for (auto& s : subTargetContainers)
      if (s->extraObject.name() == sprite) return s->count;
    return 0;
  }
  int CountTargetSublevel() override { return CountTarget(); }
  void FulfillTarget(std::span<Item* const>) override {}
  // Adds up the cells passed in over all calls, so a test can see that a destroyed layer was
  // reported.
  void FulfillTarget(std::span<Square* const> squares) override { reported += int(squares.size()); }
  void DestroyEvent(platform::GameObject*) override {}
  bool IsTargetReachedSublevel() override { return CountTarget() == 0; }
  bool IsTotalTargetReached() override { return CountTarget() == 0; }
  int reported = 0;
};

using Quillet::Scripts::AssetRef;
using Quillet::Scripts::TargetScripts::TargetSystem::SubTargetContainer;

std::shared_ptr<CountingTarget> Target(BoardWorld& world, std::vector<std::tuple<std::string, int, std::string>> subs) {
  auto target = std::make_shared<CountingTarget>();
  for (auto& [path, count, icon] : subs) {
    auto sub = std::make_shared<SubTargetContainer>(platform::Resources::LoadTemplate(path), count, AssetRef::Sprite(icon));
    // The level and the target share the same sub-target object, so a changed count is seen
    // through both. The tests call this helper before Build, so the target is in place when the
    // field is created.
    world.level->subTargetsContainers.push_back(sub);
    target->subTargetContainers.push_back(sub);
  }
  world.level->targetObject = target;
  return target;
}

TEST(Targets, TheNextIngredientIsTheFirstOneStillShort) {
  BoardWorld world;
  auto target = Target(world, {{"Items/Ingredient1", 2, "ingredient_0"}, {"Items/Ingredient2", 1, "ingredient_1"}});
  FieldBoard* f = world.Build({". . . ."});
  auto place = [&](int col, const char* tag) {
    Square* s = f->GetSquare(col, 0);
    // The ordinary item has to leave the cell before the ingredient takes its place.
    s->item->DestroyItemImmediately();
    auto* it = world.pool->GetPooledObject(tag)->GetComponent<Item>();
    // A pooled object does not know this field, so its cell and field are set by hand before the
    // cell takes it.
    it->square = s;
    it->field = f;
    s->SetItem(it);
  };
  EXPECT_EQ(f->GetIngredientName(), "Ingredient1");
  place(0, "Ingredient1");
  EXPECT_EQ(f->GetIngredientName(), "Ingredient1") << "two wanted, one on the field";
  place(1, "Ingredient1");
  // Two of Ingredient1 are wanted and two now stand on the field, so the search moves on to the
  // second sub-target.
  EXPECT_EQ(f->GetIngredientName(), "Ingredient2");
  place(2, "Ingredient2");
  // An empty name means that enough of each wanted ingredient is on the field.
  EXPECT_EQ(f->GetIngredientName(), "");
  world.level->subTargetsContainers.clear();
  EXPECT_EQ(f->GetIngredientName(), "") << "no sub-targets, nothing to bring";
}

TEST(Targets, ALayerReportsItsCellAndMonstersAppearOnFreeGenerators) {
  BoardWorld world(4);
  auto target = Target(world, {{"Items/Monster", 2, "monster"}});
  FieldBoard* f = world.Build({"M . M", ". . .", "s . ."});
  f->GetSquare(0, 2)->DestroyBlock();
  // The sugar layer at (0, 2) is reported as one cell.
  EXPECT_EQ(target->reported, 1);

  // Each call adds at most one monster, so the count goes from 0 to 1 to 2. The third call adds
  // none, as the two wanted are there and both generators are taken.
  f->CheckMonsterCount();
  ASSERT_EQ(f->GetItemsByType(ItemsTypes::Monster).size(), 1u);
  f->CheckMonsterCount();
  EXPECT_EQ(f->GetItemsByType(ItemsTypes::Monster).size(), 2u) << "two generators, two wanted";
  f->CheckMonsterCount();
  EXPECT_EQ(f->GetItemsByType(ItemsTypes::Monster).size(), 2u);
  EXPECT_TRUE(f->GetNoMonsterGenerator().empty());
}

}  // namespace
