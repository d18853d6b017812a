// Targets in play: the colour and score kinds, the goal icons with their counters and
// marks, the collect flights and the turn end that waits for them. Levels are inline
// records played through the real level start (tests/turn/TurnFixture.h).
#include "../turn/TurnFixture.h"

#include "items/IColorableComponent.h"
#include "targets/AnimateItems.h"
#include "targets/TargetGUI.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace turn_test;  // NOLINT: the test vocabulary
using Quillet::Scripts::AssetRef;
using Quillet::Scripts::System::AnimateItems;
using Quillet::Scripts::TargetScripts::TargetSystem::LayoutTargetIcons;
using Quillet::Scripts::TargetScripts::TargetSystem::Target;
using Quillet::Scripts::TargetScripts::TargetSystem::TargetGUI;

// A colour level: `counts[c]` items of colour c to collect (icon "item_c").
void ColourTarget(TurnWorld& w, std::vector<int> counts) {
  // The stored record is written, not the level in play, so this has to run before Start: the
  // start makes the play copy from this record.
  w.stored->target.name = "CollectItems";
  w.stored->subTargetsContainers.clear();
  // A colour's index is both its place in the list and the number in its icon name. {1, 0, 3}
  // gives item_0 with 1, item_1 with 0 and item_2 with 3. A zero still gets its container here,
  // which keeps later colours at their own index.
  for (size_t c = 0; c < counts.size(); ++c) {
    auto sub = std::make_shared<SubTargetContainer>(platform::TemplatePtr{}, counts[c],
                                                    AssetRef::Sprite("item_" + std::to_string(c)));
    w.stored->subTargetsContainers.push_back(sub);
  }
}

// Reads the target of the level in play, so the callers here run Start first.
Target& TargetOf(TurnWorld& w) { return *w.lm->levelData->targetObject; }

// The goal icons of the level being played, under a panel object.
std::vector<TargetGUI*> Icons(TurnWorld& w) {
  // Call this after Start, since the layout reads the level in play. The returned pointers don't
  // own the icons, which stand under the panel in the world's scene.
  platform::GameObject* panel = w.engine.scene().CreateObject("Goals");
  panel->transform().SetPosition({0, 6, 0});
  return LayoutTargetIcons(panel->transform(), *w.lm->levelData);
}

// Walks the field's cells in array order and passes over missing cells, empty cells and items
// without a colour component. The pointers are borrowed and hold only as long as the items live.
std::vector<Item*> ItemsOfColour(TurnWorld& w, int colour) {
  std::vector<Item*> out;
  for (Square* sq : w.field()->squaresArray)
    if (sq && sq->item && sq->item->colorableComponent && sq->item->colorableComponent->color == colour)
      out.push_back(sq->item);
  return out;
}

TEST(CollectItemsTarget, TwoRedItemsAgainstOneLeftCountOnlyTheFirstAndTheIconReachesZeroOnLanding) {
  TurnWorld w;
  ColourTarget(w, {1, 0, 3});
  w.Field({"^0 ^1 ^2 ^1",
           ".2 .0 .1 .2",
           ".1 .2 .0 .1"});
  ASSERT_TRUE(w.Start());
  std::vector<TargetGUI*> icons = Icons(w);
  ASSERT_EQ(icons.size(), 2u);  // colours with nothing to collect get no icon
  EXPECT_EQ(icons[0]->SpriteName(), "item_0");
  // The icons write their numbers during a frame, so one has to pass before the texts are read.
  w.engine.RunFrames(1);
  EXPECT_EQ(icons[0]->text->text, "1");
  EXPECT_EQ(icons[1]->text->text, "3");

  Target& target = TargetOf(w);
  EXPECT_EQ(target.CountTarget(), 4);
  std::vector<Item*> reds = ItemsOfColour(w, 0);
  ASSERT_GE(reds.size(), 2u);
  Item* both[] = {reds[0], reds[1]};
  // Both reds go in with one call while a single red is wanted. The first takes the total from 1 +
  // 3 = 4 to 3, and the second finds nothing left to claim.
  target.CheckItems(both);

  auto& red = *w.lm->levelData->subTargetsContainers[0];
  EXPECT_EQ(target.CountTarget(), 3) << "the second red is destroyed uncounted";
  // Two numbers are kept per colour: preCount drops when an item is reported and count drops when
  // its flight lands. Between the two, preCount is 0 and count is still 1.
  EXPECT_EQ(red.preCount, 0);
  EXPECT_EQ(red.count, 1) << "the icon keeps its number while the flight is in the air";
  ASSERT_EQ(AnimateItems::Flights().size(), 1u);
  EXPECT_EQ(AnimateItems::Flights()[0]->GetComponent<platform::SpriteRenderer>()->sprite,
            reds[0]->colorableComponent->directSpriteRenderer->sprite);

  ASSERT_TRUE(w.engine.RunUntil([] { return !AnimateItems::AnyInTheAir(); }, 2.f));
  EXPECT_EQ(red.count, 0);
  // The icons look at their marks every so often, first 0.2 s after activation, so a quarter of a
  // second is enough for the tick to show.
  w.engine.RunSeconds(0.25f);
  EXPECT_EQ(icons[0]->text->text, "0");
  EXPECT_TRUE(icons[0]->check->activeSelf());
  EXPECT_FALSE(icons[1]->check->activeSelf());
  EXPECT_FALSE(target.IsTotalTargetReached());
}

TEST(CollectItemsTarget, AFlightLandsOnTheFirstActiveIconOfItsColour) {
  TurnWorld w;
  ColourTarget(w, {0, 2});
  w.Field({"^0 ^1 ^2", ".2 .0 .1", ".1 .2 .0"});
  ASSERT_TRUE(w.Start());
  std::vector<TargetGUI*> icons = Icons(w);
  // Colour 0 asks for nothing and gets no icon, so green's icon stands at index 0 although green
  // is colour 1.
  ASSERT_EQ(icons.size(), 1u);
  const platform::Vector3 goal = icons[0]->transform().position();
  Item* green = ItemsOfColour(w, 1).front();
  Item* one[] = {green};
  TargetOf(w).CheckItems(one);
  // The reference turns false when the flight object is destroyed, which the wait below uses as
  // the sign of landing.
  platform::Ref<platform::GameObject> flight = AnimateItems::Flights().at(0);
  platform::Vector3 last{};
  w.engine.RunUntil([&] {
    // A landed flight has no position to ask for, so the last one seen alive is kept. It may lie
    // slightly short of the goal, hence the 0.3 tolerance.
    if (flight) last = flight->transform().position();
    return !flight;
  }, 2.f);
  EXPECT_NEAR(last.x, goal.x, 0.3f);
  EXPECT_NEAR(last.y, goal.y, 0.3f);
  // The play copy keeps the sub-targets that ask for something; green is colour 1.
  const auto& subs = w.lm->levelData->subTargetsContainers;
  // Looked up by colour because dropping the zero entries shifts the indices. One of two greens
  // has landed, which leaves 2 - 1 = 1.
  auto green_sub = std::find_if(subs.begin(), subs.end(), [](const auto& s) { return s && s->color == 1; });
  ASSERT_NE(green_sub, subs.end());
  EXPECT_EQ((*green_sub)->count, 1);
}

TEST(CollectItemsTarget, CountsReportedByAMatchAndAnUnknownSpriteShowsTheTotalLeft) {
  TurnWorld w;
  ColourTarget(w, {5, 0, 2});
  // Dragging (1,0) right brings red beside the two reds of row 0.
  w.Field({"^1 ^0 ^2 ^0 ^0",
           ".2 .1 .0 .1 .2",
           ".0 .2 .1 .2 .1"});
  ASSERT_TRUE(w.Start());
  Target& target = TargetOf(w);
  // No icon has this name, so the answer is the sum over the colours: 5 + 0 + 2 = 7.
  EXPECT_EQ(target.GetCount("no-such-icon"), 7);
  EXPECT_EQ(target.GetDestinationCount(), 0);
  ASSERT_TRUE(w.Move(1, 0, Dir::Right));
  // The match takes three reds, 7 - 3 = 4. Refilled cells may cascade and collect more, so 4 is an
  // upper bound and not an exact count.
  EXPECT_LE(target.CountTarget(), 4);
  EXPECT_EQ(target.GetCount("no-such-icon"), target.CountTarget());
  EXPECT_EQ(target.GetCount("item_0"), w.lm->levelData->subTargetsContainers[0]->count);
}

TEST(CollectItemsTarget, TheLevelIsWonWhenTheLastColourIsCollected) {
  TurnWorld w;
  // Exactly the three reds that the drag lines up, so one move reaches the target.
  ColourTarget(w, {3});
  w.Field({"^1 ^0 ^2 ^0 ^0",
           ".2 .1 .0 .1 .2",
           ".0 .2 .1 .2 .1"});
  ASSERT_TRUE(w.Start());
  ASSERT_TRUE(w.Move(1, 0, Dir::Right));
  EXPECT_TRUE(TargetOf(w).IsTotalTargetReached());
  EXPECT_TRUE(w.RunUntilState(GameState::Win, 30.f));
}

TEST(StarsTarget, IsReachedAtTheThirdStarAndItsIconsHide) {
  TurnWorld w;
  w.stored->target.name = "Stars";
  w.stored->subTargetsContainers = {std::make_shared<SubTargetContainer>(platform::TemplatePtr{}, 1,
                                                                         AssetRef::Sprite("Stars"))};
  w.Field({"^0 ^1 ^2", ".2 .0 .1", ".1 .2 .0"});
  ASSERT_TRUE(w.Start());
  Target& target = TargetOf(w);
  EXPECT_EQ(target.CountTarget(), w.stored->star1);
  // The kind counts down from the first star's score but is reached only at the third star's, so
  // both thresholds are tried.
  LevelManager::Score = w.stored->star1;
  EXPECT_FALSE(target.IsTotalTargetReached()) << "the first star is not enough";
  LevelManager::Score = w.stored->star3;
  EXPECT_TRUE(target.IsTotalTargetReached());
  EXPECT_TRUE(target.IsTargetReachedSublevel());
  std::vector<TargetGUI*> icons = Icons(w);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_FALSE(icons[0]->gameObject().activeSelf());
  // Longer than the 0.2 s until an icon's first look, so a mark that was going to appear would be
  // there by now.
  w.engine.RunSeconds(0.3f);
  EXPECT_FALSE(icons[0]->check->activeSelf());
  EXPECT_FALSE(icons[0]->uncheck->activeSelf());
}

TEST(GoalIcons, CrossWhileTheLevelIsLostButATickedIconKeepsItsTick) {
  TurnWorld w;
  ColourTarget(w, {0, 4, 0, 0});
  // Colour 0 was created with nothing to collect. Giving it 1 before the start leaves two wanted
  // colours, 1 and 4, and so two icons.
  w.stored->subTargetsContainers[0]->count = 1;
  w.Field({"^0 ^1 ^2", ".2 .0 .1", ".1 .2 .0"});
  ASSERT_TRUE(w.Start());
  std::vector<TargetGUI*> icons = Icons(w);
  ASSERT_EQ(icons.size(), 2u);
  w.lm->levelData->subTargetsContainers[0]->SetCount(0);
  w.engine.RunFrames(1);
  EXPECT_FALSE(icons[1]->uncheck->activeSelf()) << "the first look comes 0.2 s after activation";
  // The field is assigned directly instead of through gameStatus(...), so the icons see the lost
  // state without the actions that entering it starts.
  w.lm->GameStatus = GameState::PreFailed;
  w.engine.RunSeconds(0.25f);
  EXPECT_TRUE(icons[0]->check->activeSelf());
  EXPECT_FALSE(icons[0]->uncheck->activeSelf());
  EXPECT_TRUE(icons[1]->uncheck->activeSelf());
  EXPECT_FALSE(icons[1]->check->activeSelf());
  EXPECT_FALSE(icons[1]->text->enabled());
  w.lm->GameStatus = GameState::Playing;  // continued: back to neutral
  w.engine.RunSeconds(0.25f);
  EXPECT_FALSE(icons[1]->uncheck->activeSelf());
  EXPECT_TRUE(icons[1]->text->enabled());
  // Before the fields are built (the level start over the map) a block target counts 0:
  // that is no tick, and no "0" either.
  w.lm->GameStatus = GameState::Map;
  auto fields = std::move(w.lm->fieldBoards);
  // A moved-from vector has no guaranteed contents, so it is cleared to be certain that no field
  // is visible. The fields are put back at the end of the test.
  w.lm->fieldBoards.clear();
  w.engine.RunSeconds(0.25f);
  EXPECT_FALSE(icons[0]->check->activeSelf());
  EXPECT_FALSE(icons[0]->text->enabled());
  EXPECT_TRUE(icons[1]->text->enabled()) << "a number that is known still shows";
  w.lm->fieldBoards = std::move(fields);
}

TEST(GoalIcons, PositionLookupsFallBackToTheFirstIconAndToTheOrigin) {
  platform::Engine engine;
  EXPECT_EQ(TargetGUI::GetTargetGUIPosition("item_0").x, 0.f);
  EXPECT_EQ(TargetGUI::GetTargetGUIPosition(3).y, 0.f);
  platform::GameObject* panel = engine.scene().CreateObject("Goals");
  // The three icons differ in x (1, 3 and 5), so the x that comes back tells which icon was
  // chosen.
  TargetGUI* a = TargetGUI::Create(&panel->transform(), {1, 2, 0}, "item_0", 0);
  TargetGUI* b = TargetGUI::Create(&panel->transform(), {3, 2, 0}, "item_1", 1);
  TargetGUI* c = TargetGUI::Create(&panel->transform(), {5, 2, 0}, "item_1", 1);
  (void)a;
  EXPECT_EQ(TargetGUI::GetTargetGUIPosition("item_1").x, 3.f) << "the first icon of two with the same sprite";
  b->gameObject().SetActive(false);
  EXPECT_EQ(TargetGUI::GetTargetGUIPosition(1).x, 5.f) << "an inactive icon receives no flights";
  c->gameObject().SetActive(false);
  EXPECT_EQ(TargetGUI::GetTargetGUIPosition("item_1").x, 1.f) << "no match: the first icon";
}

// A move on a colour level that settles; 0.4 s before its turn end is due a collect flight
// may be launched. Returns the turn ends counted before the move.
int MoveThenMaybeAFlightBeforeTheTurnEnd(TurnWorld& w, int limit, bool flying) {
  // Fifty of colour 3, which no starting cell holds: the three reds of the move launch no flight
  // of their own, and one move cannot win the level.
  ColourTarget(w, {0, 0, 0, 50});
  w.stored->limit = limit;
  w.Field({"^1 ^0 ^2 ^0 ^0",
           ".2 .1 .0 .1 .2",
           ".0 .2 .1 .2 .1"});
  EXPECT_TRUE(w.Start());
  const int ends = w.turnEnds;
  EXPECT_TRUE(w.Drag(1, 0, Dir::Right));
  // The loop settles, then the turn end comes 4 s later.
  EXPECT_TRUE(w.engine.RunUntil([&] { return w.lm->moveID == 1 && !w.lm->findMatchesStarted; }, 10.f));
  // 3.6 s of the 4 s are spent here, and the 0.6 s below carries the clock to 4.2 s. A flight
  // launched in between is therefore still new when the turn end falls due at 4 s.
  w.engine.RunSeconds(3.6f);
  if (flying) AnimateItems::InitAnimation(w.At(4, 2) ? &w.At(4, 2)->gameObject() : nullptr, {0, 9}, {1, 1}, nullptr);
  w.engine.RunSeconds(0.6f);
  return ends;
}

TEST(TurnEnd, IsRaisedOnlyWhenNoFlightIsInTheAir) {
  for (bool flying : {false, true}) {
    SCOPED_TRACE(flying ? "a flight in the air" : "no flight");
    TurnWorld w;
    const int ends = MoveThenMaybeAFlightBeforeTheTurnEnd(w, 20, flying);
    // With a flight in the air and moves left, the due turn end is dropped and not raised late
    // within the time watched here.
    EXPECT_EQ(w.turnEnds, flying ? ends : ends + 1);
    // Flights are reached through AnimateItems and not through a world, so this one is let land
    // before the next pass builds its own world.
    w.engine.RunUntil([] { return !AnimateItems::AnyInTheAir(); }, 3.f);
  }
}

// On the last move no later turn end would come: the verdict waits for the flight.
TEST(TurnEnd, AfterTheLastMoveWaitsForTheFlightThenDecides) {
  TurnWorld w;
  const int ends = MoveThenMaybeAFlightBeforeTheTurnEnd(w, 1, true);
  EXPECT_EQ(w.turnEnds, ends) << "not while the flight is in the air";
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
  EXPECT_TRUE(w.RunUntilState(GameState::PreFailed, 3.f));
  // Exactly one turn end follows the landing: it is neither lost nor raised twice.
  EXPECT_EQ(w.turnEnds, ends + 1);
}

}  // namespace
