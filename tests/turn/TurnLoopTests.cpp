// Moves and the turn loop: refused and accepted swaps, scoring, cascades and refills,
// the free move, the conversion of the remaining moves, the destroying pipeline and the
// wait objects.
#include "TurnFixture.h"

#include "items/GameBlocker.h"
#include "turn/DestroyingPipeline.h"
#include "turn/Waits.h"

namespace turn_test {
namespace {

using Quillet::Scripts::Items::DestroyingPipeline;
using Quillet::Scripts::Items::WaitOf;

std::vector<std::string> Presets(const std::vector<std::string>& colours, bool entries) {
  std::vector<std::string> rows;
  for (size_t r = 0; r < colours.size(); ++r) {
    std::string row;
    for (const std::string& t : Tokens(colours[r])) {
      if (!row.empty()) row += ' ';
      row += (entries && r == 0 ? "^" : ".") + t;
    }
    rows.push_back(row);
  }
  return rows;
}
// No line stands ready; swapping (2,3) down makes 0 0 0 on row 3 and nothing else.
const std::vector<std::string> kColours = {"0 1 2 3 4", "1 2 3 4 0", "2 3 4 0 1", "0 0 1 2 3", "3 4 0 1 2"};

TEST(Move, ARefusedSwapMovesBackAndCostsNothing) {
  TurnWorld w;
  w.Field(Presets(kColours, false));
  ASSERT_TRUE(w.Start());
  Item* a = w.At(0, 0);
  Item* b = w.At(1, 0);
  const auto pa = a->transform().position(), pb = b->transform().position();
  EXPECT_FALSE(w.Move(0, 0, Dir::Right));
  EXPECT_EQ(w.At(0, 0), a);
  EXPECT_EQ(w.At(1, 0), b);
  // Back on their cells (depth only orders the drawing).
  EXPECT_NEAR((platform::Vector2(a->transform().position()) - platform::Vector2(pa)).magnitude(), 0.f, 1e-4f);
  EXPECT_NEAR((platform::Vector2(b->transform().position()) - platform::Vector2(pb)).magnitude(), 0.f, 1e-4f);
  EXPECT_EQ(w.lm->limit(), 20);
  EXPECT_EQ(w.lm->moveID, 0);
  EXPECT_EQ(LevelManager::Score, 0);
  EXPECT_FALSE(w.lm->DragBlocked());
  EXPECT_EQ(Colors(*w.field()), kColours);
}

TEST(Move, AnAcceptedMatchOfThreeScoresCostsAMoveAndEndsTheTurn) {
  TurnWorld w;
  w.Field(Presets(kColours, false));  // no entry cells: nothing new enters, no cascade
  ASSERT_TRUE(w.Start());
  EXPECT_TRUE(w.Move(2, 3, Dir::Down));
  EXPECT_EQ(LevelManager::Score, 30);
  EXPECT_EQ(w.lm->limit(), 19);
  EXPECT_EQ(w.lm->moveID, 1);
  EXPECT_EQ(w.turnEnds, 1);
  EXPECT_FALSE(w.lm->findMatchesStarted);
  EXPECT_FALSE(w.lm->DragBlocked());
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
  EXPECT_EQ(Colors(*w.field()), (std::vector<std::string>{". . . 3 4", "0 1 2 4 0", "1 2 3 0 1", "2 3 4 2 3",
                                                          "3 4 1 1 2"}));
}

// A turn end that comes while a swap is still moving (the last turn's ended late) lets a
// thriving block grow over one of the swap's matched items, which is destroyed for good:
// the swap still takes the other two and nothing touches the one that is gone.
TEST(Move, AMatchedItemATurnEndTakesDuringTheSwapIsLeftOut) {
  TurnWorld w;
  std::vector<std::string> rows = Presets(kColours, false);
  rows[4] = "T .4 .0 .1 .2";  // a thriving block under (0, 3), which is in the swap's line
  w.Field(rows);
  ASSERT_TRUE(w.Start());
  Item* grownOver = w.At(0, 3);
  ASSERT_NE(grownOver, nullptr);
  const int ends = w.turnEnds;
  ASSERT_TRUE(w.Drag(2, 3, Dir::Down));
  w.engine.RunSeconds(0.05f);
  LevelManager::OnTurnEnd.Raise();
  EXPECT_EQ(w.field()->GetSquare(0, 3)->type, SquareTypes::ThrivingBlock) << "the block grew over the matched item";
  ASSERT_TRUE(w.engine.RunUntil([&] { return w.turnEnds > ends + 1; }, 30.f));
  // The two items left of the line (10 each) and the new block beside them (100).
  EXPECT_EQ(LevelManager::Score, 120);
  EXPECT_EQ(w.lm->moveID, 1);
}

// A thriving block may grow over the swap's partner while the two glide (the turn end of
// the last move comes then): the dragged item still glides all the way onto its cell and
// falls on from there, instead of resting halfway for good.
TEST(Move, TheDraggedItemReachesItsCellWhenItsPartnerGoesMidGlide) {
  TurnWorld w;
  w.Field(Presets(kColours, true));
  ASSERT_TRUE(w.Start());
  Item* dragged = w.At(2, 3);
  Item* partner = w.At(2, 4);
  ASSERT_TRUE(w.Drag(2, 3, Dir::Down));
  w.engine.RunSeconds(0.1f);
  platform::Destroy(&partner->gameObject());  // as a growing thriving block does
  ASSERT_TRUE(w.engine.RunUntil([&] { return w.turnEnds > 0; }, 30.f));
  EXPECT_FALSE(w.lm->findMatchesStarted) << "the turn settled";
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
      Item* it = w.At(c, r);
      ASSERT_NE(it, nullptr) << "refilled";
      const platform::Vector3 d = it->transform().position() - w.field()->GetSquare(c, r)->WorldPosition();
      EXPECT_LT(platform::Vector2(d.x, d.y).magnitude(), 0.05f) << "the item rests on its cell";
    }
  (void)dragged;
}

// A refused swap whose partner goes while the two glide puts nothing back: the dragged
// item stays on the cell it glided to, and no cell is left naming an item that is gone.
TEST(Move, ARefusedSwapWhosePartnerGoesMidGlideLeavesEveryCellItsOwnItem) {
  TurnWorld w;
  w.Field(Presets(kColours, true));
  ASSERT_TRUE(w.Start());
  Item* dragged = w.At(0, 0);
  platform::Ref<Item> partner = w.At(1, 0);
  ASSERT_TRUE(w.Drag(0, 0, Dir::Right));  // 0 1 2 3 4 / 1 2 3 4 0: no line
  w.engine.RunSeconds(0.1f);
  partner->DestroyItemImmediately();
  ASSERT_TRUE(w.engine.RunUntil([&] { return !w.lm->DragBlocked() && !w.lm->findMatchesStarted; }, 10.f));
  w.engine.RunSeconds(2.f);
  EXPECT_EQ(w.lm->moveID, 0) << "refused";
  EXPECT_EQ(w.At(1, 0), dragged);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
      Item* it = w.At(c, r);
      ASSERT_NE(it, nullptr) << "refilled";
      EXPECT_TRUE(it->gameObject().activeInHierarchy());
      EXPECT_EQ(it->square, w.field()->GetSquare(c, r));
    }
}

// A monster appears on a free generator at a turn end only in place of an item at rest:
// not of the item a swap is carrying onto the generator, which would leave the swap
// without its item.
TEST(Move, NoMonsterTakesTheItemASwapCarriesOntoAGenerator) {
  TurnWorld w;
  std::vector<std::string> rows = Presets(kColours, true);
  rows[4] = ".3 .4 M0 .1 .2";  // a generator under the swap's cell (2, 3)
  w.Field(rows);
  ASSERT_TRUE(w.Start());
  Item* dragged = w.At(2, 3);
  ASSERT_TRUE(w.Drag(2, 3, Dir::Down));
  w.engine.RunSeconds(0.1f);
  EXPECT_TRUE(w.field()->GetNoMonsterGenerator().empty()) << "the generator's item is on its way";
  w.field()->CheckMonsterCount();
  EXPECT_EQ(w.At(2, 4), dragged);
  ASSERT_TRUE(w.engine.RunUntil([&] { return w.turnEnds > 0; }, 30.f));
  EXPECT_EQ(w.lm->moveID, 1);
  EXPECT_FALSE(w.lm->DragBlocked());
}

// A monster that the player's swap still carries when a turn end comes does not walk
// then: started from its place in mid-glide, the walk would leave the item it changes
// places with off its cell, never to fall again.
TEST(Move, MonstersDoNotWalkWhileASwapGlides) {
  TurnWorld w;
  // Dragging the monster at (1, 3) right brings the 3 beside it under the two 3s above.
  FieldData f = MakeField(Presets({"0 1 2 3 4", "1 3 2 4 0", "2 3 4 0 1", "0 1 3 2 3", "3 4 0 1 2", "1 2 3 4 0"}, true));
  auto& cell = f.levelSquares[size_t(1 + 3 * f.maxCols)];
  cell.item = std::make_shared<ItemForEditor>();
  cell.item->ItemType = ItemsTypes::Monster;
  cell.item->Color = -1;
  w.stored->fields = {f};
  ASSERT_TRUE(w.Start());
  Item* monster = w.At(1, 3);
  ASSERT_NE(monster, nullptr);
  ASSERT_EQ(monster->currentType, ItemsTypes::Monster);
  ASSERT_TRUE(w.Drag(1, 3, Dir::Right));
  w.engine.RunSeconds(0.1f);  // halfway across
  w.field()->MonsterAction();
  w.engine.RunSeconds(0.3f);
  EXPECT_EQ(w.At(2, 3), monster) << "the monster stays where the swap put it";
  ASSERT_TRUE(w.engine.RunUntil([&] { return w.turnEnds > 0; }, 30.f));
  EXPECT_EQ(w.lm->moveID, 1);
  EXPECT_FALSE(w.lm->findMatchesStarted) << "the turn settled";
  for (int r = 0; r < f.maxRows; ++r)
    for (int c = 0; c < f.maxCols; ++c) {
      SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
      Item* it = w.At(c, r);
      ASSERT_NE(it, nullptr) << "refilled";
      const platform::Vector3 d = it->transform().position() - w.field()->GetSquare(c, r)->WorldPosition();
      EXPECT_LT(platform::Vector2(d.x, d.y).magnitude(), 0.05f) << "the item rests on its cell";
    }
}

// Two striped items swapped fire each other at once: while another combination still
// holds the falls the swap waits for that one (not for the blocker it puts on its own
// item), and a bonus still protected by the combination that made it is not protected
// from the player's swap. Either way falls are not held until a blocker's 2 s guard.
TEST(Move, TwoSwappedBonusesFireWithoutWaitingForTheirOwnBlocker) {
  for (bool otherBlocker : {true, false}) {
    SCOPED_TRACE(otherBlocker ? "another blocker stands" : "the bonuses are protected");
    TurnWorld w;
    std::vector<std::string> rows = Presets(kColours, false);
    rows[3] = ".0 .0 .1h .2 .3";
    rows[4] = ".3 .4 .0h .1 .2";
    w.Field(rows);
    ASSERT_TRUE(w.Start());
    Item* dragged = w.At(2, 3);
    Item* switched = w.At(2, 4);
    ASSERT_TRUE(dragged && switched);
    ASSERT_EQ(dragged->currentType, ItemsTypes::HORIZONTAL_STRIPED);
    Quillet::Scripts::Items::GameBlocker* other = nullptr;
    if (otherBlocker) {
      other = w.At(4, 0)->gameObject().AddComponent<Quillet::Scripts::Items::GameBlocker>();
      w.engine.RunFrames(2);
      ASSERT_TRUE(w.lm->StopFall());
    } else {
      dragged->dontDestroyForThisCombine = true;
      switched->dontDestroyForThisCombine = true;
    }
    ASSERT_TRUE(w.Drag(2, 3, Dir::Down));
    if (other) {
      w.engine.RunSeconds(0.6f);
      EXPECT_TRUE(dragged->gameObject().activeInHierarchy()) << "held while the other blocker stands";
      platform::Destroy(other);
    }
    w.engine.RunSeconds(0.8f);
    EXPECT_FALSE(dragged->gameObject().activeInHierarchy() && dragged->currentType == ItemsTypes::HORIZONTAL_STRIPED)
        << "fired";
    EXPECT_FALSE(w.lm->StopFall());
  }
}

TEST(Move, CascadesResolveAndTheFieldRefills) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    TurnWorld w(seed);
    w.Field(Presets(kColours, true));
    ASSERT_TRUE(w.Start());
    EXPECT_TRUE(w.Move(2, 3, Dir::Down));
    EXPECT_GE(LevelManager::Score, 30);
    EXPECT_EQ(LevelManager::Score % 10, 0);
    EXPECT_TRUE(w.field()->GetEmptySquares().empty()) << "seed " << seed;
    EXPECT_TRUE(ReadyLines(*w.field()).empty()) << "seed " << seed;
    for (const std::string& row : Colors(*w.field())) EXPECT_EQ(row.find('.'), std::string::npos) << row;
    EXPECT_EQ(w.lm->limit(), 19);
  }
}

TEST(Move, TheFreeMoveBoosterAcceptsASwapWithoutAMatchForFree) {
  TurnWorld w;
  w.Field(Presets(kColours, false));
  ASSERT_TRUE(w.Start());
  Item* a = w.At(0, 0);
  w.lm->ActivatedBoost(BoostType::FreeMove);
  EXPECT_TRUE(w.Move(0, 0, Dir::Right));
  EXPECT_EQ(w.At(1, 0), a);
  EXPECT_EQ(w.lm->limit(), 20);
  EXPECT_EQ(w.lm->ActivatedBoost(), BoostType::None);
  EXPECT_EQ(LevelManager::Economy.boostsSpent, std::vector<BoostType>{BoostType::FreeMove});
}

TEST(Move, ReachingTheTargetWithMovesLeftConvertsThemAndWins) {
  struct Case { int movesLeft; int trails; };
  for (const Case c : {Case{3, 3}, Case{8, 5}}) {
    TurnWorld w;
    w.stored->limit = c.movesLeft + 1;
    w.Field(Presets(kColours, true));
    ASSERT_TRUE(w.Start());
    TurnTarget::remaining() = 1;  // the three matched items reach it
    EXPECT_TRUE(w.Move(2, 3, Dir::Down));
    const int scoreOfTheMove = LevelManager::Score;
    EXPECT_EQ(w.lm->limit(), c.movesLeft);
    std::vector<int> limits{w.lm->limit()};
    ASSERT_TRUE(w.engine.RunUntil(
        [&] {
          if (w.lm->limit() != limits.back()) limits.push_back(w.lm->limit());
          return w.lm->gameStatus() == GameState::PreWinAnimations;
        },
        30.f))
        << c.movesLeft;
    // Each trail takes one move; whatever is left after the trails is dropped (the last
    // trail may land in the frame that drops the rest).
    ASSERT_GE(limits.size(), size_t(c.trails) + 1);
    for (int i = 0; i < c.trails; ++i) EXPECT_EQ(limits[size_t(i)], c.movesLeft - i) << c.movesLeft;
    EXPECT_EQ(limits.back(), 0);
    for (size_t i = 0; i + 1 < limits.size(); ++i) EXPECT_GE(limits[i], c.movesLeft - c.trails) << "no more trails";
    EXPECT_GE(LevelManager::Score, scoreOfTheMove + 100 * c.trails) << "100 a trail";
    EXPECT_TRUE(w.field()->GetAllExtaItems().empty()) << "every bonus fired before the win";
    ASSERT_TRUE(w.RunUntilState(GameState::Win, 10.f));
  }
}

TEST(Move, RunningOutOfMovesFailsAndGivingUpSpendsALife) {
  TurnWorld w;
  w.stored->limit = 1;
  w.Field(Presets(kColours, false));
  ASSERT_TRUE(w.Start());
  ASSERT_TRUE(w.Drag(2, 3, Dir::Down));
  ASSERT_TRUE(w.engine.RunUntil([&] { return w.lm->limit() == 0 && !w.lm->DragBlocked(); }, 5.f));
  // The verdict comes 4 s after the field settles; a quick player must not use that time
  // to swap on with no moves left.
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing) << "the turn has not ended yet";
  EXPECT_FALSE(w.Drag(0, 1, Dir::Right));
  EXPECT_TRUE(w.RunUntilState(GameState::PreFailed, 6.f));
  EXPECT_EQ(w.lm->limit(), 0);
  EXPECT_EQ(w.lm->moveID, 1);
  w.engine.RunSeconds(3.1f);
  ASSERT_TRUE(MenuReference::Press(MenuReference::Get().PreFailedMenu.get(), "Close"));
  EXPECT_EQ(w.lm->gameStatus(), GameState::GameOver);
  EXPECT_EQ(LevelManager::Economy.livesSpent, 1);
}

TEST(TurnLoop, TwoRequestsInOneFrameStartOneLoop) {
  TurnWorld w;
  w.Field(Presets(kColours, false));
  ASSERT_TRUE(w.Start());
  w.lm->FindMatches();
  EXPECT_TRUE(w.lm->findMatchesStarted) << "the loop's first step runs at once";
  EXPECT_FALSE(w.lm->checkMatchesAgain);
  w.lm->FindMatches();
  EXPECT_TRUE(w.lm->checkMatchesAgain);
  ASSERT_TRUE(w.engine.RunUntil([&] { return !w.lm->findMatchesStarted; }, 5.f));
  EXPECT_EQ(w.lm->destLoopIterations, 2) << "the second request adds exactly one pass";
  w.engine.RunSeconds(4.5f);
  EXPECT_EQ(w.turnEnds, 1);
}

TEST(TurnLoop, ASettledTurnEndsAfterFourSecondsOrAtOnceWhenTheTargetIsReached) {
  TurnWorld w;
  w.Field(Presets(kColours, false));
  ASSERT_TRUE(w.Start());
  w.lm->FindMatches();
  ASSERT_TRUE(w.engine.RunUntil([&] { return !w.lm->findMatchesStarted; }, 5.f));
  w.engine.RunSeconds(3.8f);
  EXPECT_EQ(w.turnEnds, 0);
  w.engine.RunSeconds(0.4f);
  EXPECT_EQ(w.turnEnds, 1);

  TurnTarget::remaining() = 0;
  w.lm->levelData->limit = 0;  // nothing to convert
  w.lm->FindMatches();
  ASSERT_TRUE(w.engine.RunUntil([&] { return !w.lm->findMatchesStarted; }, 5.f));
  w.engine.RunFrames(2);
  EXPECT_EQ(w.turnEnds, 2);
}

TEST(TurnLoop, AStaleMatchIsResolvedByTheLoopFromTheEleventhPass) {
  TurnWorld w;
  w.Field(Presets(kColours, false));
  ASSERT_TRUE(w.Start());
  // Recoloured in place: no item landed or was swapped, so none resolves the line itself.
  Paint(*w.field(), {"4 4 4 . ."});
  ASSERT_EQ(ReadyLines(*w.field()), std::vector<std::string>{"row 0 at 0"});
  std::vector<int> passesSeen;
  w.lm->FindMatches();
  ASSERT_TRUE(w.engine.RunUntil(
      [&] {
        if (passesSeen.empty() || passesSeen.back() != w.lm->destLoopIterations)
          passesSeen.push_back(w.lm->destLoopIterations);
        return !w.lm->findMatchesStarted;
      },
      20.f));
  EXPECT_TRUE(ReadyLines(*w.field()).empty());
  EXPECT_EQ(w.At(0, 0), nullptr) << "destroyed, and nothing enters this field";
  EXPECT_EQ(LevelManager::Score, 30);
  EXPECT_GE(w.lm->destLoopIterations, 12) << "ten passes only watch";
}

TEST(TurnLoop, ALongComboShowsOnePraiseWord) {
  for (int combo : {2, 3}) {
    TurnWorld w;
    w.Field(Presets(kColours, false));
    ASSERT_TRUE(w.Start());
    std::vector<platform::GameObject*> words;
    for (const char* name : {"Great", "Super"}) {
      words.push_back(w.engine.scene().CreateObject(name));
      words.back()->SetActive(false);
      w.lm->gratzWords.emplace_back(words.back());
    }
    int raised = 0;
    platform::Subscription<> s(LevelManager::OnCombo, [&] { ++raised; });
    w.lm->FindMatches();
    w.lm->combo = combo;  // as the items' match searches count them during the turn
    ASSERT_TRUE(w.engine.RunUntil([&] { return !w.lm->findMatchesStarted; }, 5.f));
    const int shown = int(words[0]->activeSelf()) + int(words[1]->activeSelf());
    EXPECT_EQ(shown, combo >= 3 ? 1 : 0) << combo;
    EXPECT_EQ(raised, combo >= 3 ? 1 : 0) << combo;
    EXPECT_EQ(w.lm->combo, combo >= 3 ? 0 : combo);
  }
}

TEST(Pipeline, GroupsRunInOrderWithTheirWaitsAndCallbacks) {
  TurnWorld w;
  w.Field(Presets(kColours, false));
  ASSERT_TRUE(w.Start());
  DestroyingPipeline* p = DestroyingPipeline::Get();
  std::vector<std::string> log;
  Quillet::Scripts::Items::Delays d;
  d.before = WaitOf<Quillet::Scripts::System::WaitForSecCustom>();
  d.after = WaitOf<Quillet::Scripts::System::WaitForSecCustom>();
  Item* a = w.At(0, 4);
  p->DestroyItems({a}, d, [&] { log.push_back("first"); });
  p->DestroyItems({}, d, [&] { log.push_back("empty"); });
  p->DestroyItems({w.At(4, 4)}, {}, [&] { log.push_back("third"); });
  EXPECT_TRUE(log.empty());
  ASSERT_TRUE(w.engine.RunUntil([&] { return log.size() == 3; }, 2.f));
  EXPECT_EQ(log, (std::vector<std::string>{"first", "empty", "third"}));
  EXPECT_TRUE(p->pipeline.empty());
}

TEST(Waits, EndWhenTheirConditionIsMet) {
  TurnWorld w;
  w.Field(Presets(kColours, false));
  ASSERT_TRUE(w.Start());
  Quillet::Scripts::System::WaitWhileDestroying idle;
  EXPECT_FALSE(idle.KeepWaiting()) << "nothing is being destroyed";
  Quillet::Scripts::System::WaitForListNull none({});
  EXPECT_FALSE(none.KeepWaiting());
  std::vector<platform::Ref<platform::GameObject>> trails;
  for (int i = 0; i < 3; ++i) trails.emplace_back(w.engine.scene().CreateObject("trail"));
  Quillet::Scripts::System::WaitForListNull list(trails);
  platform::Destroy(trails[0].get());
  platform::Destroy(trails[1].get());
  EXPECT_TRUE(list.KeepWaiting());
  platform::Destroy(trails[2].get());
  EXPECT_FALSE(list.KeepWaiting());
  Quillet::Scripts::System::WaitForNextMove next;
  EXPECT_TRUE(next.KeepWaiting());
  LevelManager::OnTurnEnd.Raise();
  EXPECT_FALSE(next.KeepWaiting());
  Quillet::Scripts::System::WaitForSecCustom custom;
  EXPECT_FALSE(custom.KeepWaiting());
}

}  // namespace
}  // namespace turn_test
