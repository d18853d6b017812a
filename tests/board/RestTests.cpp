// Resting items leave out their fall checks while nothing those checks read has changed:
// every change that can start a fall must still start it, on the same frame.
#include "BoardFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace board_test;

// Check mode on for a test's scope (and the count of stale skips from zero).
struct CheckMode {
  bool was = Item::checkRestSkip;
  explicit CheckMode(bool on) {
    Item::checkRestSkip = on;
    Item::staleRestSkips = 0;
  }
  ~CheckMode() { Item::checkRestSkip = was; }
};

void Rest(BoardWorld& w, float seconds) {
  w.engine.RunUntil([] { return false; }, seconds);
}

// Takes the item off its cell the way a thriving block eats it: no refill, no report.
void TakeQuietly(Square* s) {
  Item* it = s->item;
  ASSERT_NE(it, nullptr);
  s->PlaceItem(nullptr);
  it->square = nullptr;
  platform::Destroy(&it->gameObject());
}

struct Case {
  const char* what;
  std::vector<std::string> board;
  // Done once the field has rested for a while; returns the cell that must be filled
  // by an item that was resting elsewhere.
  std::function<Square*(BoardWorld&, FieldBoard&)> change;
};

TEST(RestingItems, FallWhenWhatTheirChecksReadChanges) {
  const std::vector<Case> cases{
      {"an item taken off its cell without the refill",
       {". . .", ". . .", ". . ."},
       [](BoardWorld&, FieldBoard& f) {
         TakeQuietly(f.GetSquare(1, 2));
         return f.GetSquare(1, 2);
       }},
      {"an item taken off through the setter",
       {". . .", ". . .", ". . ."},
       [](BoardWorld&, FieldBoard& f) {
         Square* s = f.GetSquare(2, 1);
         Item* it = s->item;
         s->SetItem(nullptr);
         it->square = nullptr;
         platform::Destroy(&it->gameObject());
         return s;
       }},
      {"a wire cut over an empty cell",
       {"# W0 #", ".1 .2 .3", ".2 .3 .1"},  // presets: the landing makes no line
       [](BoardWorld& w, FieldBoard& f) {
         TakeQuietly(f.GetSquare(1, 1));
         Rest(w, 0.5f);
         EXPECT_EQ(f.GetSquare(1, 1)->item, nullptr) << "the wire holds its item";
         f.GetSquare(1, 0)->DestroyBlock();
         return f.GetSquare(1, 1);
       }},
      {"a cell under a hole emptied: an item slides in from the side",
       {". # .", ". . .", ". . ."},
       [](BoardWorld&, FieldBoard& f) {
         TakeQuietly(f.GetSquare(1, 1));
         return f.GetSquare(1, 1);
       }},
      {"the fall blocker lifted after a cell emptied under it",
       {". . .", ". . .", ". . ."},
       [](BoardWorld& w, FieldBoard& f) {
         w.lm->_stopFall.push_back(nullptr);
         TakeQuietly(f.GetSquare(0, 2));
         Rest(w, 0.5f);
         EXPECT_EQ(f.GetSquare(0, 2)->item, nullptr) << "nothing falls while falls are held";
         w.lm->_stopFall.clear();
         return f.GetSquare(0, 2);
       }},
  };
  for (bool check : {false, true})
    for (const Case& c : cases) {
      CheckMode mode(check);
      BoardWorld w(3, 4);
      FieldBoard* f = w.Build(c.board);
      ASSERT_NE(f, nullptr);
      Rest(w, 1.f);  // long enough for every item to have rested and kept its view
      Square* target = c.change(w, *f);
      Rest(w, 2.f);
      EXPECT_NE(target->item, nullptr) << c.what << (check ? " (check mode)" : "");
      if (target->item) EXPECT_EQ(target->item->square, target) << c.what;
      EXPECT_EQ(Item::staleRestSkips, 0) << c.what;
    }
}

TEST(RestingItems, AnOwedFallAwayFromTheCellStarts) {
  // An item moved off its cell with a fall owed goes back to it, although nothing on the
  // field changed: the item's own state is part of what the skip compares.
  for (bool check : {false, true}) {
    CheckMode mode(check);
    BoardWorld w(5, 4);
    FieldBoard* f = w.Build({". . .", ". . .", ". . ."});
    Rest(w, 1.f);
    Item* it = f->GetSquare(1, 1)->item;
    const platform::Vector3 home = f->GetSquare(1, 1)->WorldPosition();
    it->transform().SetPosition({home.x, home.y + 0.6f, home.z});
    Rest(w, 0.5f);
    EXPECT_FALSE(it->falling) << "nothing is owed yet: it stays where it was put";
    it->needFall = true;
    Rest(w, 1.f);
    const platform::Vector3 at = it->transform().position();
    EXPECT_NEAR(at.y, home.y, 0.05f) << (check ? "check mode" : "");
    EXPECT_EQ(Item::staleRestSkips, 0);
  }
}

TEST(RestingItems, ALayerFlagWrittenBehindTheFieldsBackIsCaughtByTheCheckMode) {
  // The item in the wire cannot leave; the cell under it is emptied and nothing else can
  // reach it. Letting the wire open by writing its flag directly tells the field
  // nothing: the skip keeps the item where it is, the check mode sees the checks act.
  // Said through Changed(), the item falls in either mode.
  if (std::getenv("GD_CHECK_REST_SKIP")) GTEST_SKIP() << "the check mode would abort on the stale skip it looks for";
  const std::vector<std::string> board{"# W #", ". . .", ". . ."};
  for (bool check : {false, true})
    for (bool told : {false, true}) {
      CheckMode mode(check);
      BoardWorld w(2, 4);
      FieldBoard* f = w.Build(board);
      Square* wire = f->GetSquare(1, 0);
      Item* caged = wire->item;
      ASSERT_NE(caged, nullptr);
      TakeQuietly(f->GetSquare(1, 1));
      Rest(w, 1.f);
      ASSERT_EQ(wire->item, caged) << "the wire holds its item";
      wire->GetSubSquare()->canMoveOut = true;
      if (told) wire->Changed();
      Rest(w, 1.f);
      const bool fell = f->GetSquare(1, 1)->item == caged;
      EXPECT_EQ(fell, told || check) << "told " << told << ", check mode " << check;
      EXPECT_EQ(Item::staleRestSkips, check && !told ? 1 : 0) << "told " << told;
    }
}

}  // namespace
