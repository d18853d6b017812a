// The item side of a turn: swapping, falling, destruction and type changes, stepped on a
// small field until it has settled.
#include "board/BoardFixture.h"

#include "items/GameBlocker.h"
#include "items/ItemDestroyAnimation.h"
#include "items/PlusFiveBonus.h"
#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace board_test;
using platform::Ref;
using platform::Vector3;
using Quillet::Scripts::Items::GameBlocker;

// Five colours, no two neighbours alike: no line stands ready.
const std::vector<std::string> kCalm = {"0 1 2 3 4", "2 3 4 0 1", "4 0 1 2 3", "1 2 3 4 0", "3 4 0 1 2"};

// Every test builds its own instance, so sounds, level limit and turn state are set up anew. The
// usual order is Play, then a request on an item, then Settle or a fixed run time, then the
// checks. Settle suits only fields whose emptied cells can be refilled.
struct TurnWorld : BoardWorld {
  platform::SoundBase* sounds = nullptr;

  TurnWorld() : BoardWorld(7) {
    sounds = engine.scene().CreateObject("Sounds")->AddComponent<platform::SoundBase>();
    for (const char* clip : {"wrongMatch", "drop", "destroy1"}) sounds->AddClip({clip, 0.2f, ""});
    // The group holds a single clip, so a sound picked from it can only be destroy1, which lets a
    // test count destructions by that clip name.
    sounds->groups["destroy"] = {"destroy1"};
  }

  FieldBoard* Play(const std::vector<std::string>& rows, const std::vector<std::string>& colors = {}) {
    FieldBoard* f = Build(rows);
    EXPECT_NE(f, nullptr);
    if (!colors.empty()) Paint(*f, colors);
    // The status is set last, once the field is built and painted, so the test's own request is
    // the first thing to happen in play.
    lm->GameStatus = GameState::Playing;  // as the level start leaves it, without its entry actions
    return f;
  }

  // Some free cell is empty, or its item is moving, falling or being destroyed.
  bool Busy(const FieldBoard& f) const {
    for (const Square* s : f.squaresArray) {
      // Cells that cannot hold a free item are skipped; otherwise an obstacle or a hole would keep
      // the field busy for good.
      if (!s || s->IsNone() || !s->IsFree()) continue;
      const Item* it = s->item;
      // An empty free cell counts as busy because a refill should still arrive, and an owed fall
      // counts even while the item lies still.
      if (!it || it->falling || it->needFall || it->destroying) return true;
      // The flags do not cover an item that is sliding in a swap, so its place is compared with
      // its cell too. Only x and y matter; z is left out.
      const Vector3 p = it->transform().position(), q = s->WorldPosition();
      if (std::abs(p.x - q.x) > 1e-3f || std::abs(p.y - q.y) > 1e-3f) return true;
    }
    // With every item at rest, a running match search may still destroy some, so the field is not
    // settled until it ends.
    return lm->findMatchesStarted;
  }

  // Steps until every free cell holds a resting item (at most 10 s).
  bool Settle(const FieldBoard& f) {
    // Two frames pass before the first look, so that a request made just before can show itself.
    // Without them an untouched-looking field could count as settled at once. The result is false
    // when the time runs out, which is why callers assert it.
    engine.RunFrames(2);
    return engine.RunUntil([&] { return !Busy(f); }, 10.f);
  }

  size_t Plays(const char* clip) { return platform::Audio::Instance().silent()->CountPlays(clip); }
};

// The Ref is tested first, so gameObject() is never asked of an empty one. An item that still
// exists but is inactive counts as gone as well.
bool Gone(const Ref<Item>& item) { return !item || !item->gameObject().activeSelf(); }

// Checks the link in both directions, item to cell and cell to item, and then the drawn place,
// since the model changes before the movement ends. The ASSERT leaves only this helper; the
// calling test carries on after it.
void ExpectAt(Item* item, const Square* cell) {
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->square, cell);
  EXPECT_EQ(cell->item, item);
  const Vector3 p = item->transform().position(), q = cell->WorldPosition();
  EXPECT_NEAR(p.x, q.x, 1e-3f);
  EXPECT_NEAR(p.y, q.y, 1e-3f);
}

// Row 0 is the top, with an entry cell over each column, so every column can refill. GetSquare
// takes the column first and then the row: (0, 4) is the bottom left cell.
const std::vector<std::string> kFive = {"^ ^ ^ ^ ^", ". . . . .", ". . . . .", ". . . . .", ". . . . ."};

TEST(Swap, ALineIsAcceptedDestroyedScoredAndRefilled) {
  TurnWorld w;
  auto calm = kCalm;
  // After the swap the row reads 3 3 3 0 2, so the line covers columns 0 to 2 and the dragged 0
  // rests in column 3.
  calm[4] = "3 3 0 3 2";  // moving the 0 right lines up three 3s
  FieldBoard* f = w.Play(kFive, calm);
  const int limit = w.level->limit;
  // The items are held before the move, because afterwards these cells contain others. The third 3
  // starts in column 3 and reaches column 2 through the swap.
  Ref<Item> a = f->GetSquare(0, 4)->item.get(), b = f->GetSquare(1, 4)->item.get(), c = f->GetSquare(3, 4)->item.get();
  Ref<Item> dragged = f->GetSquare(2, 4)->item.get();

  dragged->SwitchDirection({-1, 0, 0});  // drag start minus pointer: the finger went right
  EXPECT_EQ(f->GetSquare(3, 4)->item, dragged.get()) << "the model changes at once";
  ASSERT_TRUE(w.Settle(*f));

  EXPECT_TRUE(Gone(a) && Gone(b) && Gone(c)) << "the three 3s are destroyed";
  // Three items give 30, but this is only a lower bound: refilled items may form further lines and
  // add to the score.
  EXPECT_GE(LevelManager::Score, 30);
  EXPECT_EQ(LevelManager::Score % 10, 0) << "10 points per plain item";
  EXPECT_EQ(w.level->limit, limit - 1);
  EXPECT_EQ(w.lm->moveID, 1);
  EXPECT_EQ(w.lm->lastDraggedItem.get(), dragged.get());
  for (const Square* s : f->squaresArray) EXPECT_NE(s->item, nullptr) << "refilled from above";
  EXPECT_TRUE(ReadyLines(*f).empty());
}

TEST(Swap, WithoutAMatchGoesBackForFree) {
  TurnWorld w;
  FieldBoard* f = w.Play(kFive, kCalm);
  Square* from = f->GetSquare(0, 0);
  Square* to = f->GetSquare(1, 0);
  Ref<Item> a = from->item.get(), b = to->item.get();
  const int limit = w.level->limit;

  a->SwitchDirection({-1, 0, 0});
  // Stops while the swap is still under way, to show that the items really set off before going
  // back. The later half second covers the rest of the way and the return.
  w.engine.RunSeconds(0.1f);
  const Vector3 mid = a->transform().position();
  EXPECT_GT(mid.x, from->WorldPosition().x + 0.1f) << "moving towards the neighbour";
  w.engine.RunSeconds(0.5f);

  ExpectAt(a.get(), from);
  ExpectAt(b.get(), to);
  EXPECT_EQ(w.level->limit, limit);
  EXPECT_EQ(w.lm->moveID, 0);
  EXPECT_EQ(w.Plays("wrongMatch"), 1u);
  // Both drag marks must be cleared after a refused swap, or the next drag could not begin.
  EXPECT_FALSE(a->dragThis);
  EXPECT_FALSE(w.lm->DragBlocked());
}

// Which pairs a swap without a line accepts, and what it costs.
TEST(Swap, AcceptanceRulesForKindsBoostersAndLimits) {
  // NONE stands for a plain item that is left as painted. An accepted swap raises moveID even when
  // it costs nothing, so movesSpent is kept apart: the free move row expects moveID 1 with an
  // unchanged limit.
  struct Case {
    ItemsTypes dragged, switched;
    bool freeMove, timeLevel, accepted;
    int movesSpent;
  };
  using T = ItemsTypes;
  const Case cases[] = {
      {T::MULTICOLOR, T::NONE, false, false, true, 1},  {T::NONE, T::MULTICOLOR, false, false, true, 1},
      {T::Monster, T::HORIZONTAL_STRIPED, false, false, false, 0}, {T::MULTICOLOR, T::TimeBomb, false, false, false, 0},
      {T::TimeBomb, T::TimeBomb, false, false, false, 0}, {T::Monster, T::Monster, false, false, false, 0},
      {T::Monster, T::PACKAGE, false, false, false, 0},  {T::NONE, T::NONE, true, false, true, 0},
      {T::MULTICOLOR, T::NONE, false, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.dragged) + " with " + ToString(c.switched) + (c.freeMove ? " free move" : "") +
                 (c.timeLevel ? " time level" : ""));
    TurnWorld w;
    FieldBoard* f = w.Play(kFive, kCalm);
    if (c.timeLevel) w.level->limitType = LIMIT::TIME;
    // These cells hold colours 1 and 2. Swapped, the row reads 4 0 2 1 3 and neither column gains
    // a line, so acceptance depends on the kinds or the booster alone.
    Square* from = f->GetSquare(2, 2);
    Square* to = f->GetSquare(3, 2);
    if (c.dragged != T::NONE) from->item->SetType(c.dragged);
    if (c.switched != T::NONE) to->item->SetType(c.switched);
    if (c.freeMove) w.lm->ActivatedBoost(Quillet::Scripts::BoostType::FreeMove);
    // Taken after SetType, so that they refer to whatever items the cells hold once the kinds are
    // set.
    Ref<Item> a = from->item.get(), b = to->item.get();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->currentType, c.dragged);
    const int limit = w.level->limit;
    a->SwitchDirection({-1, 0, 0});
    w.engine.RunSeconds(0.5f);
    EXPECT_EQ(w.lm->moveID, c.accepted ? 1 : 0);
    EXPECT_EQ(w.level->limit, limit - c.movesSpent);
    if (!c.accepted) {
      ExpectAt(a.get(), from);
      ExpectAt(b.get(), to);
    }
    if (c.freeMove) EXPECT_EQ(w.lm->ActivatedBoost(), Quillet::Scripts::BoostType::None) << "used up";
  }
}

TEST(Swap, TwoBonusesGoOffTogetherAndReleaseTheFallBlocker) {
  TurnWorld w;
  FieldBoard* f = w.Play(kFive, kCalm);
  f->GetSquare(2, 2)->item->SetType(ItemsTypes::VERTICAL_STRIPED);
  f->GetSquare(3, 2)->item->SetType(ItemsTypes::PACKAGE);
  Ref<Item> a = f->GetSquare(2, 2)->item.get(), b = f->GetSquare(3, 2)->item.get();
  // A protected item ignores a plain destroy request, so swapping earlier could leave a bonus
  // standing.
  w.engine.RunSeconds(1.f);  // the new bonuses' protection runs out
  a->SwitchDirection({-1, 0, 0});
  ASSERT_TRUE(w.Settle(*f));
  EXPECT_TRUE(Gone(a) && Gone(b));
  EXPECT_EQ(w.lm->moveID, 1);
  // A blocker left behind would hold up every later fall on the field.
  EXPECT_FALSE(w.lm->StopFall()) << "the blocker left with its item";
}

TEST(Swap, AMonstersForcedStepCostsNoMove) {
  TurnWorld w;
  FieldBoard* f = w.Play(kFive, kCalm);
  f->GetSquare(2, 1)->item->SetType(ItemsTypes::Monster);
  Ref<Item> monster = f->GetSquare(2, 1)->item.get(), below = f->GetSquare(2, 2)->item.get();
  const int limit = w.level->limit;
  monster->ConstraintSwitchDirection({0, -1, 0});
  // The exchange makes no line, yet it must still stand after the time in which an ordinary swap
  // would have gone back.
  w.engine.RunSeconds(0.5f);
  ExpectAt(monster.get(), f->GetSquare(2, 2));
  ExpectAt(below.get(), f->GetSquare(2, 1));
  EXPECT_EQ(w.level->limit, limit);
}

TEST(Swap, ShortAndDiagonalDragsStartNothing) {
  TurnWorld w;
  FieldBoard* f = w.Play(kFive, kCalm);
  Item* a = f->GetSquare(2, 2)->item;
  // The first drag is too short and the second favours neither axis. Both use the same item, so
  // the first must leave nothing behind that changes the second.
  for (Vector3 d : {Vector3{0.05f, 0, 0}, Vector3{0.5f, 0.5f, 0}}) {
    a->SwitchDirection(d);
    w.engine.RunSeconds(0.5f);
    EXPECT_EQ(a->square, f->GetSquare(2, 2));
    EXPECT_FALSE(w.lm->DragBlocked());
  }
}

TEST(Falling, ItemsFallStraightIntoTheEmptiedCell) {
  TurnWorld w;
  FieldBoard* f = w.Play(kFive, kCalm);
  // Each item in the column moves down one row: row 3 to 4, and row 0 to 1, which leaves the entry
  // cell for a new item.
  Ref<Item> above = f->GetSquare(1, 3)->item.get(), top = f->GetSquare(1, 0)->item.get();
  Ref<Item> bottom = f->GetSquare(1, 4)->item.get();
  bottom->DestroyItem();
  ASSERT_TRUE(w.Settle(*f));
  EXPECT_TRUE(Gone(bottom));
  ExpectAt(above.get(), f->GetSquare(1, 4));
  ExpectAt(top.get(), f->GetSquare(1, 1));
  EXPECT_NE(f->GetSquare(1, 0)->item, nullptr) << "a new item entered";
  EXPECT_GT(w.Plays("drop"), 0u) << "a fall of a whole cell lands with a sound";
}

TEST(Falling, SlidesDiagonallyUnderAnObstacle) {
  TurnWorld w;
  // The obstacle in the middle closes column 1, so the cell below it can be filled only from the
  // side columns.
  FieldBoard* f = w.Play({"^ ^ ^", ". U .", ". . ."});
  Square* under = f->GetSquare(1, 2);
  ASSERT_NE(under->item, nullptr) << "the initial fill already slid an item in";
  Ref<Item> left = f->GetSquare(0, 1)->item.get(), right = f->GetSquare(2, 1)->item.get();
  under->item->DestroyItem();
  ASSERT_TRUE(w.Settle(*f));
  Item* now = under->item;
  ASSERT_NE(now, nullptr);
  EXPECT_TRUE(now == left.get() || now == right.get()) << "a side neighbour slid in";
  ExpectAt(now, under);
  EXPECT_TRUE(f->GetSquare(0, 1)->item && f->GetSquare(2, 1)->item) << "the columns refilled";
}

TEST(Falling, PassesATeleport) {
  TurnWorld w;
  FieldData data = MakeField({"^ # #", ". # #", "# # .", "# # ."});
  // Links column 0, row 1 to column 2, row 2. The right-hand part has no entry cell of its own, so
  // all its items come through here.
  Teleport(data, 0, 1, 2, 2);
  FieldBoard* f = w.Build(data);
  w.lm->GameStatus = GameState::Playing;
  ASSERT_TRUE(w.Settle(*f));
  for (auto [c, r] : {std::pair{0, 0}, {0, 1}, {2, 2}, {2, 3}}) ASSERT_NE(f->GetSquare(c, r)->item, nullptr);
  Ref<Item> entrance = f->GetSquare(0, 1)->item.get(), exit = f->GetSquare(2, 2)->item.get();
  Ref<Item> last = f->GetSquare(2, 3)->item.get();
  last->DestroyItem();
  ASSERT_TRUE(w.Settle(*f));
  ExpectAt(exit.get(), f->GetSquare(2, 3));
  ExpectAt(entrance.get(), f->GetSquare(2, 2));
  // The item at the exit must be the very one that stood at the entrance, not a new one made
  // there.
  EXPECT_FALSE(entrance->JustCreatedItem());
}

// The model gives a falling item a cell further down while it falls (a refill's target):
// the fall it is on ends short of that cell, and the item falls on into it.
TEST(Falling, AnItemGivenACellFurtherDownWhileFallingFallsOnIntoIt) {
  TurnWorld w;
  FieldBoard* f = w.Play(kFive, kCalm);
  Ref<Item> above = f->GetSquare(1, 2)->item.get();
  f->GetSquare(1, 3)->item->DestroyItem();
  // Waits for the moment when the item already belongs to row 3 but is still on its way there; the
  // cell is assigned before the movement ends.
  ASSERT_TRUE(w.engine.RunUntil([&] { return above && above->falling && above->square == f->GetSquare(1, 3); }, 3.f));
  // Before it lands, the cell under its target is emptied and given to it.
  Square* deeper = f->GetSquare(1, 4);
  // Emptied without waiting for a destruction to play out, so the new target is free while the
  // first fall is still running.
  deeper->item->DestroyItemImmediately();
  above->ReplaceCurrentSquareToFalling(deeper);
  ASSERT_TRUE(w.Settle(*f));
  ExpectAt(above.get(), deeper);
}

// An item at rest that owes a fall to a cell away from it (asked for while another fall
// ran, then never started) starts that fall.
TEST(Falling, AnItemRestingAwayFromItsCellWithAFallOwedFallsToIt) {
  TurnWorld w;
  FieldBoard* f = w.Play(kFive, kCalm);
  Square* from = f->GetSquare(1, 3);
  Square* to = f->GetSquare(1, 4);
  Ref<Item> item = from->item.get();
  // The old occupant goes first; after SetItem, to->item would be the moved item itself. The
  // following lines then set both ends of the link by hand, while the item's place on screen stays
  // at the upper cell.
  to->item->DestroyItemImmediately();
  to->SetItem(item.get());
  from->SetItem(nullptr);
  item->square = to;
  item->needFall = true;
  ASSERT_TRUE(w.Settle(*f));
  ExpectAt(item.get(), to);
}

TEST(Falling, AFallBlockerPausesAndReleasesTheFall) {
  TurnWorld w;
  FieldBoard* f = w.Play({"^", ".", ".", ".", ".", ".", "."});
  Ref<Item> top = f->GetSquare(0, 0)->item.get();
  // Empties four cells, rows 3 to 6, so the item from row 0 has four rows to fall and ends in row
  // 4.
  for (int r = 6; r >= 3; --r) f->GetSquare(0, r)->item->DestroyItem();
  ASSERT_TRUE(w.engine.RunUntil([&] { return top->falling; }, 2.f));
  w.engine.RunFrames(2);
  auto* blockerObj = w.engine.scene().CreateObject("Blocker");
  blockerObj->AddComponent<GameBlocker>();
  w.engine.RunFrames(1);
  ASSERT_TRUE(w.lm->StopFall());
  const Vector3 held = top->transform().position();
  w.engine.RunSeconds(0.5f);
  // Compared exactly, without a tolerance: a held item may not creep at all. Its falling flag
  // stays set, so the fall is paused rather than ended.
  EXPECT_EQ(top->transform().position(), held) << "no item moves while a blocker exists";
  EXPECT_TRUE(top->falling);

  // No frame runs before the next check, so switching the object off must release the fall at
  // once.
  blockerObj->SetActive(false);
  EXPECT_FALSE(w.lm->StopFall());
  ASSERT_TRUE(w.Settle(*f));
  ExpectAt(top.get(), f->GetSquare(0, 4));
}

TEST(Destroy, TwiceOnOneItemDestroysItOnce) {
  TurnWorld w;
  FieldBoard* f = w.Play(kFive, kCalm);
  Ref<Item> it = f->GetSquare(2, 4)->item.get();
  const int before = LevelManager::Score;
  // Two requests fall in the same frame and a third comes 0.2 s later. Together they may give only
  // one score of 10 and one sound.
  it->DestroyItem(true, true);
  it->DestroyItem(true, true);
  w.engine.RunSeconds(0.2f);
  it->DestroyItem(true, true);
  ASSERT_TRUE(w.Settle(*f));
  EXPECT_TRUE(Gone(it));
  EXPECT_EQ(LevelManager::Score - before, 10);
  EXPECT_EQ(w.Plays("destroy1"), 1u);
}

TEST(Destroy, AProtectedItemSurvivesAPlainRequest) {
  TurnWorld w;
  FieldBoard* f = w.Play(kFive, kCalm);
  Item* it = f->GetSquare(2, 2)->item;
  it->dontDestroyForThisCombine = true;
  it->DestroyItem();
  EXPECT_FALSE(it->destroying);
  // Leaves time for a destruction that starts late to show itself.
  w.engine.RunSeconds(0.1f);
  EXPECT_EQ(f->GetSquare(2, 2)->item, it);
}

TEST(Destroy, AnItemInAWireLosesTheWireAndStays) {
  TurnWorld w;
  FieldBoard* f = w.Play({". W ."});
  Square* wired = f->GetSquare(1, 0);
  Item* it = wired->item;
  ASSERT_NE(it, nullptr);
  it->DestroyItem(true, true);
  w.engine.RunSeconds(0.5f);
  EXPECT_EQ(wired->item, it);
  EXPECT_FALSE(it->destroying);
  EXPECT_NE(wired->type, SquareTypes::WireBlock);
  EXPECT_EQ(LevelManager::Score, 100) << "only the wire scores";
}

TEST(Destroy, TheTimeBonusGivesFiveSecondsOnlyWhilePlaying) {
  for (GameState state : {GameState::Playing, GameState::PreWinAnimations}) {
    TurnWorld w;
    w.Play({". ."});
    w.level->limitType = LIMIT::TIME;
    w.lm->GameStatus = state;
    const int limit = w.level->limit;
    auto* bonus = w.engine.scene().CreateObject("plus5")->AddComponent<Quillet::Scripts::Items::PlusFiveBonus>();
    bonus->Destroy();
    // The second call must add nothing: the limit grows by 5 in play, not by 10, and by 0 in the
    // other state.
    bonus->Destroy();
    EXPECT_EQ(w.level->limit, limit + (state == GameState::Playing ? 5 : 0));
  }
}

TEST(Destroy, APackageExplosionClearsTheNineCellsOnce) {
  TurnWorld w;
  FieldBoard* f = w.Play({". . .", ". . .", ". . ."});  // no entry cells: nothing refills
  Square* centre = f->GetSquare(1, 1);
  centre->item->SetType(ItemsTypes::PACKAGE);
  Ref<Item> package = centre->item.get();
  // The sequence is attached and started directly, without going through DestroyItem, so the test
  // covers the explosion alone. The second start below must be ignored.
  auto* seq = package->gameObject().AddComponent<Quillet::Scripts::Items::ItemDestroyAnimation>();
  package->dontDestroyForThisCombine = false;
  seq->DestroyPackage(package.get());
  seq->DestroyPackage(package.get());
  EXPECT_TRUE(seq->started);
  // A fixed time is used because Settle would wait in vain here: the cells stay empty, and an
  // empty free cell counts as busy.
  w.engine.RunSeconds(1.5f);
  EXPECT_TRUE(Gone(package));
  for (const Square* s : f->squaresArray) EXPECT_EQ(s->item, nullptr);
  EXPECT_EQ(LevelManager::Score, 80) << "the eight neighbours score, the package leaves quietly";
}

TEST(TypeChange, GivesAnItemOfTheNewKindOnTheSameCellWithTheSameColour) {
  TurnWorld w;
  FieldBoard* f = w.Play(kFive, kCalm);
  Square* cell = f->GetSquare(2, 2);
  Ref<Item> old = cell->item.get();
  const int colour = old->color();
  Item* made = nullptr;
  old->NextType(ItemsTypes::VERTICAL_STRIPED);
  old->ChangeType([&](Item* i) { made = i; }, true);
  // No frame has run since ChangeType, so the callback must have delivered the new item before
  // that call returned.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->currentType, ItemsTypes::VERTICAL_STRIPED);
  EXPECT_EQ(made->color(), colour);
  EXPECT_TRUE(made->dontDestroyForThisCombine);
  EXPECT_TRUE(Gone(old));
  w.engine.RunSeconds(0.3f);
  ExpectAt(made, cell);
}

TEST(TypeChange, AMatchedItemWithAPendingKindBecomesThatKind) {
  TurnWorld w;
  FieldBoard* f = w.Play(kFive, kCalm);
  Square* cell = f->GetSquare(2, 2);
  Ref<Item> old = cell->item.get();
  const int colour = old->color();
  old->NextType(ItemsTypes::PACKAGE);
  // Unlike the test above, nothing calls ChangeType here: the destroy request itself has to notice
  // the pending kind and put a new item in the cell. The old item still scores its 10.
  old->DestroyItem(true, true);
  w.engine.RunSeconds(0.3f);
  ASSERT_NE(cell->item, nullptr);
  EXPECT_NE(cell->item, old.get());
  EXPECT_EQ(cell->item->currentType, ItemsTypes::PACKAGE);
  EXPECT_EQ(cell->item->color(), colour);
  EXPECT_TRUE(Gone(old));
  EXPECT_EQ(LevelManager::Score, 10);
}

TEST(Falling, LandingMakesAMatchThatIsDestroyed) {
  TurnWorld w;
  // Destroying the 4 in the bottom row lets the 0 above it drop between the two other 0s, so the
  // row becomes 0 0 0.
  FieldBoard* f = w.Play({"^ ^ ^", ". . .", ". . ."}, {"1 3 2", "2 0 4", "0 4 0"});
  Ref<Item> faller = f->GetSquare(1, 1)->item.get();
  Ref<Item> left = f->GetSquare(0, 2)->item.get(), right = f->GetSquare(2, 2)->item.get();
  f->GetSquare(1, 2)->item->DestroyItem();
  ASSERT_TRUE(w.Settle(*f));
  EXPECT_TRUE(Gone(faller) && Gone(left) && Gone(right));
  EXPECT_GE(LevelManager::Score, 40);
  EXPECT_TRUE(ReadyLines(*f).empty());
}

}  // namespace
