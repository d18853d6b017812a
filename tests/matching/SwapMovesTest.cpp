// The swap search that decides whether a field has a move left (and that the bot plays).
#include "../board/BoardFixture.h"

#include "matching/SwapMoves.h"

#include <gtest/gtest.h>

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

}  // namespace
