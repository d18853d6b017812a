// The swap search that decides whether a field has a move left (and that the bot plays).
#include "../board/BoardFixture.h"

#include "matching/SwapMoves.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace board_test;  // NOLINT: the board vocabulary
using Quillet::Scripts::System::FindSwapMoves;
using Quillet::Scripts::System::HasPossibleMove;

TEST(SwapMoves, FindsTheSwapsTheGameTakes) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    size_t moves;
  };
  const Case cases[] = {
      // Swapping (2,0) with (2,1) puts the 0 beside the two 0s of row 0... and the 1
      // beside the two 1s of row 1: one swap, lining up at both ends.
      {"both ends", {".0 .0 .1", ".1 .1 .0"}, 1},
      {"none", {".0 .1 .2", ".1 .2 .0", ".2 .0 .1"}, 0},
      // A hole between breaks the line.
      {"hole", {".0 .0 # .1", ".1 .2 . .0"}, 0},
      // The cells on each side of the wall fall toward it; the swap would line up three
      // across it, which the game does not take.
      {"wall", {".0 .0> .1<", ".1 .2 .0"}, 0},
      // Moving (3, 1) left finishes a square of four (a marmalade); the wire and the hole
      // keep the two moves that would make a line instead.
      {"square", {".1 .0 W0 #", ".2 .0 .3 .0", ".3 .1 .4 .2"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardWorld world;
    FieldBoard* f = world.Build(c.rows);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FindSwapMoves(*f).size(), c.moves);
    EXPECT_EQ(HasPossibleMove(*f), c.moves > 0);
  }
}

TEST(SwapMoves, AFieldInMotionIsNotJudged) {
  BoardWorld world;
  FieldBoard* f = world.Build({".0 .1 .2", ".1 .2 .0", ".2 .0 .1"});
  ASSERT_FALSE(HasPossibleMove(*f));
  f->GetSquare(1, 1)->item->falling = true;
  EXPECT_TRUE(HasPossibleMove(*f));
  EXPECT_TRUE(FindSwapMoves(*f).empty()) << "a falling item is not swapped";
}

// Plain pairs are put to the swap's own question only with three of a colour together
// after the exchange; asking every pair gives the same moves. Random boards of three
// colours (many L shapes and pairs), with a hole, a wall, bonus items, and items that
// are falling, being destroyed or not combinable.
TEST(SwapMoves, TheGroupShortcutGivesTheFullSearchsMoves) {
  BoardWorld world;
  FieldBoard* f = world.Build({".0 .1 .2 .0 .1 .2 .0", ".1 .2 .0 .1 .2 .0 .1", ".2 .0v .1 # .0 .1m .2",
                               ".0 .1 .2 .0 .1> .2< .0", ".1 .2 .0p .1 .2 .0 .1", ".2 .0 .1 .2 .0 .1 .2",
                               ".0 .1 .2 .0 .1 .2j .0"});
  ASSERT_NE(f, nullptr);
  std::mt19937 rng(20270104u);
  auto key = [](const auto& moves) {
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> k;
    for (const auto& m : moves) k.push_back({{m.from.x, m.from.y}, {m.to.x, m.to.y}});
    return k;
  };
  int withMoves = 0, plainMoves = 0;
  for (int board = 0; board < 400; ++board) {
    std::vector<std::string> rows;
    for (int r = 0; r < 7; ++r) {
      std::string row;
      for (int c = 0; c < 7; ++c) row += std::string(c ? " " : "") + char('0' + rng() % 3);
      rows.push_back(row);
    }
    Paint(*f, rows);
    // A few items out of play for this board.
    std::vector<std::pair<Item*, int>> changed;
    for (Square* sq : f->squaresArray) {
      if (!sq || !sq->item || rng() % 12) continue;
      const int what = int(rng() % 3);
      changed.push_back({sq->item, what});
      if (what == 0) sq->item->falling = true;
      else if (what == 1) sq->item->destroying = true;
      else sq->item->Combinable = !sq->item->Combinable;
    }
    SCOPED_TRACE("board " + std::to_string(board));
    const auto fast = FindSwapMoves(*f), full = FindSwapMoves(*f, true);
    EXPECT_EQ(key(fast), key(full));
    withMoves += !full.empty();
    for (const auto& m : full) {
      const Item* a = f->GetSquare(m.from.x, m.from.y)->item;
      const Item* b = f->GetSquare(m.to.x, m.to.y)->item;
      plainMoves += a->currentType == ItemsTypes::NONE && b->currentType == ItemsTypes::NONE;
    }
    for (auto [item, what] : changed) {
      if (what == 0) item->falling = false;
      else if (what == 1) item->destroying = false;
      else item->Combinable = !item->Combinable;
    }
  }
  EXPECT_GT(withMoves, 300);
  EXPECT_GT(plainMoves, 400);
}

}  // namespace
