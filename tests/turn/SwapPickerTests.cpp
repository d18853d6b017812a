// Swaps picked by taps and by keys on the field, played headless through real input
// events: a tap selects, a tap on a neighbour swaps, the arrows move a cursor that skips
// holes and stops at the edge, Space selects and an arrow then swaps.
#include "TurnFixture.h"

#include "menus/Ui.h"
#include "platform/Input.h"
#include "turn/SwapPicker.h"

namespace turn_test {
namespace {

using platform::Vector2Int;
using Quillet::Scripts::Core::SwapPicker;

// No line stands ready; swapping (2,3) down makes 0 0 0 on row 3 and nothing else;
// (0,0) with (1,0) makes nothing. (1,2) is a hole; the wire at (3,4) keeps its item in.
const std::vector<std::string> kBoard = {".0 .1 .2 .3 .4", ".1 .2 .3 .4 .0", ".2 # .4 .0 .1", ".0 .0 .1 .2 .3",
                                         ".3 .4 .0 W1 .2"};

struct PickWorld : TurnWorld {
  std::shared_ptr<platform::ScriptedInput> input = std::make_shared<platform::ScriptedInput>();
  PickWorld() {
    Field(kBoard);
    stored->limit = 17;
    platform::Input::Instance().AddSource(input);
  }
  SwapPicker& picker() { return lm->picker(); }
  platform::Vector2 ScreenOf(int col, int row) const {
    return Quillet::Scripts::Menus::Ui::ScreenPoint(field()->GetSquare(col, row)->transform().position());
  }
  void Tap(int col, int row) {
    input->Tap(ScreenOf(col, row));
    engine.RunFrames(3);
  }
  void Key(const char* key) {
    input->KeyTap(key);
    engine.RunFrames(3);
  }
  // Until a swap has moved back or its turn has ended.
  void Settle(int endsBefore) {
    engine.RunSeconds(0.5f);
    engine.RunUntil([&] { return !lm->DragBlocked() || turnEnds > endsBefore; }, 20.f);
    engine.RunUntil([&] { return !lm->DragBlocked(); }, 20.f);
  }
  platform::GameObject* Mark(const char* name) const {
    for (platform::GameObject* c : field()->transform().children())
      if (c->name == name && c->activeSelf()) return c;
    return nullptr;
  }
};

TEST(TapToSelect, ATapSelectsAndATapOnANeighbourSwaps) {
  PickWorld w;
  ASSERT_TRUE(w.Start());
  w.Tap(2, 3);
  EXPECT_EQ(w.picker().selected(), Vector2Int(2, 3));
  platform::GameObject* mark = w.Mark("SelectionMark");
  ASSERT_NE(mark, nullptr) << "the selected item wears a ring";
  EXPECT_NEAR(mark->transform().position().x, w.field()->GetSquare(2, 3)->transform().position().x, 1e-3);
  EXPECT_EQ(w.lm->limit(), 17) << "selecting costs nothing";

  Item* moved = w.At(2, 3);
  const int ends = w.turnEnds;
  w.Tap(2, 4);
  w.engine.RunSeconds(0.3f);
  EXPECT_EQ(w.lm->lastDraggedItem.get(), moved) << "the selected item is the one that moves";
  w.Settle(ends);
  EXPECT_EQ(w.lm->limit(), 16) << "the swap made the 0 0 0 line and cost a move";
  EXPECT_FALSE(w.picker().HasSelection());
  EXPECT_EQ(w.Mark("SelectionMark"), nullptr);
}

TEST(TapToSelect, TheSecondTapChangesOrEndsTheSelection) {
  struct Case {
    const char* what;
    Vector2Int first, second;
    Vector2Int selectedAfter;
  };
  const Vector2Int none = SwapPicker::kNone;
  for (const Case c : {Case{"the selected item again", {2, 3}, {2, 3}, none},
                       Case{"an item two cells away", {2, 3}, {4, 3}, {4, 3}},
                       Case{"a diagonal neighbour", {2, 3}, {3, 2}, {3, 2}},
                       Case{"an item its wire keeps in", {2, 3}, {3, 4}, none}}) {
    SCOPED_TRACE(c.what);
    PickWorld w;
    ASSERT_TRUE(w.Start());
    w.Tap(c.first.x, c.first.y);
    w.Tap(c.second.x, c.second.y);
    EXPECT_EQ(w.picker().selected(), c.selectedAfter);
    EXPECT_EQ(w.lm->limit(), 17) << "no swap";
  }
}

TEST(TapToSelect, ASwapThatMakesNothingGoesBackAndADragStillWorks) {
  PickWorld w;
  ASSERT_TRUE(w.Start());
  Item* a = w.At(0, 0);
  Item* b = w.At(1, 0);
  w.Tap(0, 0);
  w.Tap(1, 0);
  w.Settle(w.turnEnds);
  EXPECT_EQ(w.At(0, 0), a) << "refused: back in place";
  EXPECT_EQ(w.At(1, 0), b);
  EXPECT_EQ(w.lm->limit(), 17);
  EXPECT_FALSE(w.picker().HasSelection());

  // A selection stands; a drag elsewhere swaps as before and ends it.
  w.Tap(4, 0);
  ASSERT_TRUE(w.picker().HasSelection());
  const int ends = w.turnEnds;
  w.input->Drag(w.ScreenOf(2, 3), w.ScreenOf(2, 4), 6);
  w.engine.RunFrames(10);
  w.Settle(ends);
  EXPECT_EQ(w.lm->limit(), 16);
  EXPECT_FALSE(w.picker().HasSelection());
}

TEST(TapToSelect, NothingIsSelectedWhileDraggingIsBlocked) {
  PickWorld w;
  ASSERT_TRUE(w.Start());
  w.lm->DragBlocked(true);
  w.Tap(2, 3);
  EXPECT_FALSE(w.picker().HasSelection());
}

TEST(FieldKeys, TheCursorMovesOverCellsSkippingHolesAndStopsAtTheEdge) {
  PickWorld w;
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(w.picker().cursor(), SwapPicker::kNone) << "no cursor before a key";
  w.Key("Left");
  EXPECT_EQ(w.picker().cursor(), Vector2Int(2, 2)) << "the first key shows it in the middle";
  ASSERT_NE(w.Mark("CursorMark"), nullptr);
  w.Key("Left");
  EXPECT_EQ(w.picker().cursor(), Vector2Int(0, 2)) << "over the hole at (1,2)";
  w.Key("Left");
  EXPECT_EQ(w.picker().cursor(), Vector2Int(0, 2)) << "the edge";
  w.Key("PadUp");
  EXPECT_EQ(w.picker().cursor(), Vector2Int(0, 1)) << "the controller's d-pad moves it too";
  // A pointer press hides it.
  w.Tap(4, 4);
  EXPECT_EQ(w.Mark("CursorMark"), nullptr);
}

TEST(FieldKeys, SelectThenAnArrowSwaps) {
  PickWorld w;
  ASSERT_TRUE(w.Start());
  w.Key("Down");   // shows the cursor at (2,2)
  w.Key("Down");   // (2,3)
  w.Key("Space");
  ASSERT_EQ(w.picker().selected(), Vector2Int(2, 3));
  w.Key("Space");
  EXPECT_FALSE(w.picker().HasSelection()) << "a second Select on it lets it go";
  w.Key("Return");
  ASSERT_TRUE(w.picker().HasSelection());
  const int ends = w.turnEnds;
  w.Key("Down");
  w.Settle(ends);
  EXPECT_EQ(w.lm->limit(), 16);
  EXPECT_EQ(w.picker().cursor(), Vector2Int(2, 4)) << "the cursor follows the item";
  EXPECT_FALSE(w.picker().HasSelection());
}

}  // namespace
}  // namespace turn_test
