// The object pool's reuse rule, item generation from it, and what an item is on hand-out.
#include "BoardFixture.h"

#include "items/ItemMonster.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Render.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>

namespace {

using namespace board_test;
using platform::GameObject;

// The steps build on one another: the pointers a, b and c keep naming the same three clones
// throughout, and the counts at the end hold only if exactly three Items were ever made. A step
// added in the middle that takes an Item changes what the later ones find.
TEST(Pool, PutBackClonesAreBuiltAgainAndIngredient1IsHandedOutAsItIs) {
  BoardWorld world;
  ObjectPooler& pool = *world.pool;
  world.engine.RunFrames(1);  // Start makes the up-front clones
  EXPECT_EQ(pool.CountPooled("Ingredient1"), 4u);
  EXPECT_EQ(pool.CountPooled("Item"), 0u);

  GameObject* a = pool.GetPooledObject("Item");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->activeSelf());
  pool.PutBack(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(pool.GetPooledObject("Item"), a) << "the put-back clone is built again, no new one is made";
  // CountPooled counts clones that are out as well as those waiting: here the only clone is in use
  // and the count is still 1.
  EXPECT_EQ(pool.CountPooled("Item"), 1u);

  // A clone that code still holds waits, as it was put back, until nothing holds it.
  platform::Ref<Item> kept = a->GetComponent<Item>();
  pool.PutBack(a);
  // With a held by kept, the pool has nothing free to build again, so it must make a second clone.
  GameObject* b = pool.GetPooledObject("Item");
  EXPECT_NE(b, a);
  ASSERT_TRUE(kept) << "the handle still reads the put-back item";
  EXPECT_FALSE(kept->gameObject().activeSelf());
  // The handle has to go before b is put back, so that both clones are free at the next request.
  // The order a, b then follows from a having been put back first.
  kept.reset();
  pool.PutBack(b);
  EXPECT_EQ(pool.GetPooledObject("Item"), a) << "the oldest put-back clone first";
  EXPECT_EQ(pool.GetPooledObject("Item"), b);
  EXPECT_EQ(pool.CountPooled("Item"), 2u);

  // Two put-back items naming each other (a swapped pair) hold nobody else: both come back
  // once the pool has looked at them (within half a second).
  a->GetComponent<Item>()->switchItem = b->GetComponent<Item>();
  // Closes the ring: each item is now held by the other's switchItem and by nothing else. A rule
  // that waited for every handle to go would keep both back for good and make new clones without
  // end.
  b->GetComponent<Item>()->switchItem = a->GetComponent<Item>();
  pool.PutBack(a);
  pool.PutBack(b);
  world.engine.RunSeconds(0.5f);  // the pool looks at held clones twice a second
  // A set is compared because the order in which the two come back is not part of the rule. It
  // also fails if one clone is handed out twice, as it would then hold one element.
  std::set<GameObject*> again{pool.GetPooledObject("Item"), pool.GetPooledObject("Item")};
  EXPECT_EQ(again, (std::set<GameObject*>{a, b}));
  // One held from outside keeps what it names too: a's handle to b is a way to b.
  kept = a->GetComponent<Item>();
  // Here the chain runs from the test: kept holds a, and a holds b. Neither may be built again, so
  // the next request makes a third clone, c.
  a->GetComponent<Item>()->switchItem = b->GetComponent<Item>();
  pool.PutBack(a);
  pool.PutBack(b);
  world.engine.RunSeconds(0.5f);  // the pool looks at held clones twice a second
  GameObject* c = pool.GetPooledObject("Item");
  EXPECT_TRUE(c != a && c != b);
  EXPECT_TRUE(kept && kept->switchItem) << "both as they were put back";
  // Ends the chain, which lets a and b be handed out again further down, once the pool has had its
  // half second to look at them.
  kept.reset();

  GameObject* i1 = pool.GetPooledObject("Ingredient1");
  ASSERT_NE(i1, nullptr);
  pool.PutBack(i1);
  EXPECT_EQ(pool.GetPooledObject("Ingredient1"), i1) << "the first inactive Ingredient1 is reused";
  EXPECT_EQ(pool.CountPooled("Ingredient1"), 4u);

  // An ingredient whose animated child is displaced is not taken.
  pool.PutBack(i1);
  // Set after the put-back, so i1 is inactive and would be the first choice but for this flag.
  i1->GetComponent<Item>()->canBePooled = false;
  GameObject* other = pool.GetPooledObject("Ingredient1");
  EXPECT_NE(other, i1);

  GameObject* i2 = pool.GetPooledObject("Ingredient2");
  pool.PutBack(i2);
  EXPECT_EQ(pool.GetPooledObject("Ingredient2"), i2);

  // Without expansion only what was put back is handed out; unknown names give nothing.
  for (auto& e : pool.itemsToPool)
    if (e.objectToPool->name() == "Item") e.shouldExpand = false;
  // All three Items are now put back: a and b since the chain test, c from here. With expansion
  // off, three requests empty the pool and the fourth gets nullptr.
  pool.PutBack(c);
  world.engine.RunSeconds(0.5f);  // the pool looks at held clones twice a second
  std::set<GameObject*> handed;
  for (int i = 0; i < 3; ++i) handed.insert(pool.GetPooledObject("Item"));
  EXPECT_EQ(handed, (std::set<GameObject*>{a, b, c}));
  EXPECT_EQ(pool.GetPooledObject("Item"), nullptr);
  EXPECT_EQ(pool.GetPooledObject("NoSuchThing"), nullptr);
  EXPECT_EQ(pool.CountPooled("Item"), 3u);
}

TEST(Pool, KeepsAtMostAFewHundredPutBackClonesOfAKind) {
  BoardWorld world;
  ObjectPooler& pool = *world.pool;
  std::vector<GameObject*> out;
  // Two more than the limit, so that trimming has to pick. With a limit of 5, say, clones 0 to 6
  // are made; 0 is held, so 1 and 2 go, and 0, 3, 4, 5 and 6 are the five that stay.
  for (size_t i = 0; i < ObjectPooler::kKeepPerKind + 2; ++i) out.push_back(pool.GetPooledObject("Item"));
  platform::Ref<GameObject> oldestHeld = out[0];
  for (GameObject* g : out) pool.PutBack(g);
  // The count is read after a frame has run. From here on out[1] and out[2] may point at destroyed
  // objects, so they must not be dereferenced.
  world.engine.RunFrames(1);
  EXPECT_EQ(pool.CountPooled("Item"), ObjectPooler::kKeepPerKind) << "the oldest two that nothing held went";
  EXPECT_TRUE(oldestHeld) << "one still held stays";
  // out[0] is older but still held, so it is passed over, and out[1] and out[2] are gone.
  EXPECT_EQ(pool.GetPooledObject("Item"), out[3]) << "the oldest left that nothing holds";
}

// What can be seen of a clone: its objects, transforms and components, the item's state,
// the pictures and the animation. Numbers in names (the item's instance number) and
// colours that are an object's own identity number are left out: a new clone has new ones.
std::string Signature(const GameObject& root) {
  std::ostringstream out;
  // Drops every digit, so "item PACKAGE12" and "item PACKAGE7" read alike. The price is that names
  // differing only in digits cannot be told apart. The cast is needed because isdigit is undefined
  // for negative char values.
  auto strip = [](std::string s) {
    std::erase_if(s, [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
    return s;
  };
  // The lambda gets itself as its first argument so that it can recurse, and the written return
  // type is what allows the call inside its own body. Depth becomes indentation, so an object
  // moved to another parent changes the text.
  auto visit = [&](auto&& self, const GameObject& g, int depth) -> void {
    const auto& t = g.transform();
    out << std::string(size_t(depth), ' ') << strip(g.name) << " tag=" << g.tag << " layer=" << g.layer
        << " on=" << g.activeSelf() << " pos=" << t.localPosition().x << "," << t.localPosition().y << ","
        << t.localPosition().z << " scale=" << t.localScale().x << "," << t.localScale().y
        << " rot=" << t.localRotation() << "\n";
    for (const auto& c : g.components()) {
      // Destroyed components can still be in the list; they are left out here, as destroyed
      // children are below, so that leftovers do not count as a difference.
      if (!c->IsAlive()) continue;
      out << std::string(size_t(depth), ' ') << "  " << c->typeName() << " enabled=" << c->enabled()
          << " running=" << c->isActiveAndEnabled();
      if (auto* r = dynamic_cast<const platform::SpriteRenderer*>(c.get()))
        out << " sprite=" << r->sprite << " order=" << r->sortingOrder << " layer=" << r->sortingLayerName
            << " colour=" << r->color.r << "," << r->color.g << "," << r->color.b << "," << r->color.a
            << " flip=" << r->flipX << r->flipY;
      if (auto* a = dynamic_cast<const platform::Animator*>(c.get()))
        out << " state=" << a->GetCurrentStateName() << " time=" << a->GetCurrentStateTime();
      if (auto* it = dynamic_cast<const Item*>(c.get())) {
        // Values below 100 are printed as they are and all others as -100: colour 4 stays 4, while
        // identity numbers 1234 and 5678 both become -100 and compare equal. References further on
        // are reduced to set or not set for the same reason.
        const int colour = it->color();
        out << " type=" << ToString(it->currentType) << " next=" << ToString(it->nextType)
            << " debug=" << ToString(it->debugType) << " colour=" << (colour < 100 ? colour : -100)
            << " COLOR=" << (it->COLOR < 100 ? it->COLOR : -100) << " flags=" << it->Combinable
            << it->CombinableWithBonus << it->needFall << it->dragThis << it->falling << it->canBePooled
            << it->justCreatedItem << it->destroying << it->animationFinished << it->tutorialItem
            << it->tutorialUsableItem << it->globalExplEffect << it->destroyNext << it->dontDestroyForThisCombine
            << it->destroyRoutineStarted << " score=" << it->scoreForItem << " square=" << (it->square != nullptr)
            << (it->previousSquare != nullptr) << (it->neighborSquare != nullptr) << " field=" << (it->field != nullptr)
            << " refs=" << bool(it->marmaladeTarget) << bool(it->switchItem) << bool(it->plusTimeObj)
            << bool(it->explodedItem) << " falls=" << it->fallingID << "," << it->waypoints.size()
            << " dir=" << it->switchDirection.x << "," << it->switchDirection.y
            << " renderers=" << it->SpriteRenderers.size() << " anim=" << (it->anim != nullptr)
            << " colourable=" << (it->colorableComponent != nullptr);
      }
      out << "\n";
    }
    for (const GameObject* child : t.children())
      if (child->IsAlive()) self(self, *child, depth + 1);
  };
  visit(visit, root, 0);
  return out.str();
}

TEST(Pool, AReusedCloneOfEachKindLooksLikeANewOne) {
  BoardWorld world;
  FieldBoard* f = world.Build({". . .", ". . ."});
  ObjectPooler& pool = *world.pool;
  std::vector<std::string> names;
  for (const auto& e : pool.itemsToPool)
    if (e.objectToPool && e.objectToPool->name() != "Ingredient1") names.push_back(e.objectToPool->name());
  // Guards the loop below, which would pass without testing anything if the list of kinds came out
  // empty.
  ASSERT_GE(names.size(), 10u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The same seed is set before both hand-outs, so that anything drawn while a clone is set up
    // comes out equal and the two signatures can be compared.
    platform::Random::InitState(77);
    GameObject* fresh = pool.GetPooledObject(name);
    ASSERT_NE(fresh, nullptr);
    const std::string made = Signature(*fresh);
    // A probe of the generator's position: the next number depends on how many draws the hand-out
    // used. If a reused clone drew once more or once less, the same probe after it would almost
    // surely differ, and a seeded game would then depend on what had been pooled.
    const int drawAfterNew = platform::Random::Range(0, 1 << 30);

    // Its first life: moved, recoloured, marked, given a routine, a timed call, an extra
    // component and child, a picture turned off.
    fresh->transform().SetLocalScale({3, 2, 1});
    fresh->transform().SetPosition({4, 5, 6});
    fresh->tag = "Changed";
    // The routine writes to this through a reference, so it must outlive the run at the end of the
    // loop body.
    bool ranLate = false;
    if (auto* it = fresh->GetComponent<Item>()) {
      it->color(2);
      it->square = f->GetSquare(0, 0);
      it->field = f;
      it->destroying = it->falling = it->needFall = it->justCreatedItem = it->dontDestroyForThisCombine = true;
      it->canBePooled = false;
      it->NextType(ItemsTypes::PACKAGE);
      it->fallingID = 1;
      it->waypoints.resize(3);
      it->switchDirection = {1, 0, 0};
      // An item that names itself must not count as held, or it would never come back.
      it->explodedItem = it;
      // The flag is passed as a parameter and not captured: the lambda object is gone at the end
      // of this statement, while the coroutine's parameters live on in its frame.
      it->StartRoutine([](bool& flag) -> platform::Routine {
        co_await platform::Seconds{0.5f};
        flag = true;
      }(ranLate));
    }
    for (const auto& c : fresh->components())
      if (auto* r = dynamic_cast<platform::SpriteRenderer*>(c.get())) r->sprite = "changed", r->sortingOrder = 99;
    if (fresh->transform().childCount() > 0) {
      GameObject& child = fresh->transform().GetChild(0)->gameObject();
      child.SetActive(false);
      child.transform().SetLocalPosition({7, 7, 7});
    }
    // Not part of the template, so it would show up as an additional line in the second signature
    // if it survived.
    world.engine.scene().CreateObject("extra", &fresh->transform());
    pool.PutBack(fresh);
    world.engine.RunFrames(1);

    platform::Random::InitState(77);
    GameObject* again = pool.GetPooledObject(name);
    // Both pointers name one object, which is why the first signature was stored as text before
    // anything was changed.
    ASSERT_EQ(again, fresh) << "the put-back clone is the one handed out";
    EXPECT_EQ(platform::Random::Range(0, 1 << 30), drawAfterNew) << "the same random draws as a new clone's";
    EXPECT_EQ(Signature(*again), made);
    // Twice the routine's half second, with the clone active again, so a routine that had survived
    // would have had time to set the flag.
    world.engine.RunSeconds(1.f);
    EXPECT_FALSE(ranLate) << "nothing of its first life runs on";
    pool.PutBack(again);
  }
}

TEST(Pool, ClonesAreGroupedUnderTheirPoolName) {
  BoardWorld world;
  GameObject* item = world.pool->GetPooledObject("PACKAGE");
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->transform().parent(), nullptr);
  EXPECT_EQ(item->transform().parent()->gameObject().name, "Bonuses");
  EXPECT_EQ(item->transform().parent()->parent(), &world.pool->transform());
  // The group's name and the pool's name differ: the parent is "Bonuses", while PoolBehaviour
  // keeps the name the clone was asked for by.
  EXPECT_EQ(item->GetComponent<Quillet::Scripts::Items::PoolBehaviour>()->name, "PACKAGE");
}

// Ingredient1 is reused without being built again, so each of these fields has to be reset on
// hand-out; a new per-life field needs the same and belongs in this test.
TEST(Pool, AHandedOutItemRemembersNothingOfItsEarlierLife) {
  BoardWorld world;
  world.engine.RunFrames(1);
  FieldBoard* f = world.Build({". ."});
  GameObject* obj = world.pool->GetPooledObject("Ingredient1");
  auto* it = obj->GetComponent<Item>();
  it->destroying = it->falling = it->destroyNext = it->tutorialItem = it->dragThis = true;
  it->previousSquare = f->GetSquare(0, 0);
  it->fallingID = 1;
  it->switchDirection = {1, 0, 0};
  it->marmaladeTarget = obj;
  it->itemAnimTransform->SetLocalScale({3, 3, 3});
  world.pool->PutBack(obj);
  // Without this the checks below could pass or fail on a clone that was never handed out again,
  // since it still points at obj's component.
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

  for (auto& e : world.pool->itemsToPool)
    if (e.objectToPool->name() == "PACKAGE") e.shouldExpand = false;
  // The capture has to exist before GenItem runs, or the message is missed. No PACKAGE has been
  // asked for in this test, so with expansion off the pool has none to give.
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
  // Empties the cell first, so that the item found there afterwards can only be the generated one.
  cell->item->DestroyItemImmediately();
  Item* it = cell->GenItem(false, ItemsTypes::HORIZONTAL_STRIPED, 4);
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(cell->item, it);
  EXPECT_EQ(it->square, cell);
  EXPECT_EQ(it->field, f);
  EXPECT_EQ(it->color(), 4);
  EXPECT_EQ(it->GetSprite(), "striped_h_4");
  EXPECT_EQ(it->COLOR, 4);
  EXPECT_FALSE(it->needFall);
  EXPECT_EQ(it->transform().localScale(), (platform::Vector3{0.42f, 0.42f, 1}));
  const auto p = cell->WorldPosition();
  EXPECT_EQ(it->transform().position(), (platform::Vector3{p.x, p.y, -0.2f}));
  // rfind with position 0 matches only at the start, so this checks the prefix and ignores what
  // follows it.
  EXPECT_EQ(it->gameObject().name.rfind("item HORIZONTAL_STRIPED", 0), 0u) << it->gameObject().name;
}

TEST(ItemColour, KindsWithoutColourNeverMatchAndMulticolourKeepsItsColour) {
  BoardWorld world;
  auto* m1 = world.pool->GetPooledObject("Monster")->GetComponent<Item>();
  auto* m2 = world.pool->GetPooledObject("Monster")->GetComponent<Item>();
  auto* ing = world.pool->GetPooledObject("Ingredient1")->GetComponent<Item>();
  EXPECT_EQ(m1->colorableComponent, nullptr);
  // Three different values are needed, not one shared "no colour" value: with a shared one, two
  // monsters side by side would compare as the same colour.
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
  // Neither of these two may spoil the item for the valid colour that follows; only the final
  // state is checked.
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
    BoardWorld world(9);
    world.level->limitType = limit;
    size_t most = 0;
    for (int i = 0; i < 300; ++i) {
      // Every third item is a package, so of 300 items 100 are packages and 200 are simple.
      const char* tag = i % 3 == 0 ? "PACKAGE" : "Item";
      auto* it = world.pool->GetPooledObject(tag)->GetComponent<Item>();
      it->plusTime = plusTime;
      // Run by hand after plusTime is set, so that the test's template is in place when the item
      // is initialised.
      it->InitItem();
      if (it->currentType != ItemsTypes::NONE) {
        EXPECT_FALSE(it->plusTimeObj) << "only simple items carry one";
      }
      // The highest count seen after any step. Items are never put back here, so bonuses could
      // pile up; ending at exactly 2 shows that the limit is both reached and never passed.
      most = std::max(most, world.engine.scene().FindGameObjectsWithTag("PlusTime").size());
    }
    if (limit == LIMIT::MOVES) EXPECT_EQ(most, 0u);
    else EXPECT_EQ(most, 2u);
  }
}

TEST(ItemLife, ProtectionFromACombinationLastsHalfASecondAtLeast) {
  BoardWorld world;
  auto* it = world.pool->GetPooledObject("Item")->GetComponent<Item>();
  world.engine.RunSeconds(0.31f);  // the protection is sampled every 0.3 s
  it->dontDestroyForThisCombine = true;
  // The flag was set at 0.31 s, so this looks at it 0.45 s into the protection, and the next look
  // comes 1.35 s in. The gap leaves room for the sampling step, so the exact moment it ends is not
  // pinned down.
  world.engine.RunSeconds(0.45f);
  EXPECT_TRUE(it->dontDestroyForThisCombine);
  world.engine.RunSeconds(0.9f);
  EXPECT_FALSE(it->dontDestroyForThisCombine);
}

}  // namespace
