// Building a field from its record: cells, holes, the chessboard, fall sequences, entry
// cells, walls and teleports, and the lookups on the grid.
#include "BoardFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace board_test;
using platform::Vector2;

std::vector<std::pair<int, int>> Coords(const std::vector<Square*>& squares) {
  std::vector<std::pair<int, int>> out;
  for (const Square* s : squares) out.emplace_back(s ? s->col : -9, s ? s->row : -9);
  return out;
}
using Coord = std::vector<std::pair<int, int>>;

TEST(FieldBuild, CellsHolesSequencesAndEntryCells) {
  BoardWorld world;
  FieldBoard* f = world.Build({"^ ^ ^",
                               ". # .",
                               ". . ."});
  ASSERT_EQ(f->squaresArray.size(), 9u);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      Square* s = f->GetSquare(c, r);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->col, c);
      EXPECT_EQ(s->row, r);
      EXPECT_EQ(s->gameObject().name, "Square_" + std::to_string(c) + "_" + std::to_string(r));
    }
  EXPECT_EQ(f->enterPoints, 3);

  // The hole: no kind, not drawn, no item, nothing may enter.
  Square* hole = f->GetSquare(1, 1);
  EXPECT_EQ(hole->type, SquareTypes::NONE);
  EXPECT_FALSE(hole->GetSpriteRenderer()->enabled());
  EXPECT_EQ(hole->item, nullptr);
  EXPECT_EQ(hole->GenItem(false), nullptr);

  // A full column: one sequence, downstream end first, order counting up to the entry.
  Square* top = f->GetSquare(0, 0);
  EXPECT_EQ(Coords(top->sequence), (Coord{{0, 2}, {0, 1}, {0, 0}}));
  EXPECT_EQ(f->GetSquare(0, 2)->orderInSequence, 0);
  EXPECT_EQ(top->orderInSequence, 2);
  EXPECT_EQ(f->GetSquare(0, 2)->enterSquare, top);
  EXPECT_TRUE(f->GetSquare(0, 2)->linkedEnterSquare);
  EXPECT_EQ(Coords(f->GetSquare(0, 2)->sequenceBeforeThisSquare), (Coord{{0, 1}, {0, 0}}));

  // The hole ends the middle column's sequence at the entry cell.
  EXPECT_EQ(Coords(f->GetSquare(1, 0)->sequence), (Coord{{1, 0}}));
  EXPECT_EQ(f->GetSquare(1, 0)->nextSquare, hole);

  // Below the hole a sequence of its own, not linked to an entry cell; the search for
  // its entry cell walks through the hole (a hole counts as a previous cell).
  Square* lonely = f->GetSquare(1, 2);
  EXPECT_EQ(Coords(lonely->sequence), (Coord{{1, 2}}));
  EXPECT_EQ(lonely->enterSquare, f->GetSquare(1, 0));
  EXPECT_FALSE(lonely->linkedEnterSquare);
  EXPECT_TRUE(hole->sequence.empty());

  // Every playable cell got an item, the hole none.
  for (Square* s : f->GetSquares()) EXPECT_EQ(s->item != nullptr, !s->IsNone()) << s->gameObject().name;
  // Bottom ends: the three entry sequences, then the chains found by walking up from the
  // cells they miss (the walk from the hole finds the middle entry cell again).
  EXPECT_EQ(Coords(f->GetBottomRow()), (Coord{{0, 2}, {1, 0}, {2, 2}, {1, 0}, {1, 2}}));
  EXPECT_EQ(Coords(f->GetTopRow()), (Coord{{0, 0}, {1, 0}, {2, 0}}));
}

TEST(FieldBuild, AChainWithoutEntryCellStartsAtItsTop) {
  BoardWorld world;
  FieldBoard* f = world.Build({". .",
                               ". .",
                               ". ^"});
  Square* bottom = f->GetSquare(0, 2);
  EXPECT_EQ(Coords(bottom->sequence), (Coord{{0, 2}, {0, 1}, {0, 0}}));
  EXPECT_EQ(bottom->enterSquare, f->GetSquare(0, 0));
  EXPECT_FALSE(bottom->linkedEnterSquare);
  EXPECT_TRUE(f->GetEmptySquares().empty());
  // An entry cell on the bottom row: its own sequence is only itself, but the chain
  // above it runs into it, and a cell keeps the last sequence it was placed in.
  EXPECT_EQ(Coords(f->GetSquare(1, 1)->sequence), (Coord{{1, 2}, {1, 1}, {1, 0}}));
  EXPECT_EQ(Coords(f->GetSquare(1, 2)->sequence), (Coord{{1, 2}, {1, 1}, {1, 0}}));
  EXPECT_EQ(f->GetSquare(1, 1)->enterSquare, f->GetSquare(1, 0));
}

TEST(FieldBuild, ChessboardOnEvenAndOddWidths) {
  for (int width : {9, 8, 3, 4}) {
    BoardWorld world;
    std::vector<std::string> rows;
    for (int r = 0; r < 4; ++r) {
      std::string row;
      for (int c = 0; c < width; ++c) row += c ? " ." : ".";
      rows.push_back(row);
    }
    FieldBoard* f = world.Build(rows, false);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < width; ++c) {
        const std::string here = f->GetSquare(c, r)->GetSprite();
        EXPECT_TRUE(here == "cell_0" || here == "cell_1") << here;
        if (c + 1 < width) {
          EXPECT_NE(here, f->GetSquare(c + 1, r)->GetSprite()) << width << " wide, " << c << "," << r;
        }
        if (r + 1 < 4) {
          EXPECT_NE(here, f->GetSquare(c, r + 1)->GetSprite()) << width << " wide, " << c << "," << r;
        }
      }
  }
}

TEST(FieldBuild, GetSquareClampsOnlyWhenAsked) {
  BoardWorld world;
  FieldBoard* f = world.Build({". . .", ". . .", ". . ."}, false);
  struct Case { int col, row; bool safe; int wantCol, wantRow; };  // -1: none
  const Case cases[] = {{-1, 0, false, -1, -1}, {-1, 0, true, 0, 0},  {3, 1, false, -1, -1},
                        {3, 5, true, 2, 2},     {1, -4, true, 1, 0},  {2, 2, false, 2, 2}};
  for (const Case& c : cases) {
    Square* s = f->GetSquare(c.col, c.row, c.safe);
    Square* want = c.wantCol < 0 ? nullptr : f->squaresArray[size_t(c.wantCol + c.wantRow * 3)];
    EXPECT_EQ(s, want) << c.col << "," << c.row << (c.safe ? " clamped" : "");
  }
  EXPECT_EQ(f->GetSquare(Vector2{1.4f, 0.6f}), f->GetSquare(1, 1));
  EXPECT_EQ(f->GetSquare(Vector2{-0.6f, 0}), nullptr);
  // At an edge a clamped neighbour is the edge cell itself.
  EXPECT_EQ(f->GetSquare(0, 0)->GetNeighborLeft(true, true), f->GetSquare(0, 0));
  EXPECT_EQ(f->GetSquare(0, 0)->GetNeighborLeft(true, false), nullptr);
}

TEST(FieldBuild, WallsBetweenFacingDirectionsCutBothWays) {
  BoardWorld world;
  // Row 0: the left cell falls right and its neighbour falls left. Column 2: the top
  // cell falls down onto a cell that falls up.
  FieldBoard* f = world.Build({".> .< .",
                               ". . .",
                               ". . .A"});
  Square* a = f->GetSquare(0, 0);
  Square* b = f->GetSquare(1, 0);
  EXPECT_EQ(a->GetNeighborRight(), nullptr);
  EXPECT_EQ(b->GetNeighborLeft(), nullptr);
  EXPECT_EQ(a->GetNeighborRight(false), b) << "without restrictions the cell is still there";
  EXPECT_TRUE(a->IsDirectionRestricted({1, 0}));
  EXPECT_TRUE(b->IsDirectionRestricted({-1, 0}));
  EXPECT_EQ(a->nextSquare, nullptr) << "the wall also stops the fall into the neighbour";
  EXPECT_EQ(a->GetPreviousSquare(), nullptr);
  EXPECT_EQ(a->transform().Find("Border") != nullptr, true);

  Square* up = f->GetSquare(2, 2);
  Square* above = f->GetSquare(2, 1);
  EXPECT_EQ(above->GetNeighborBottom(), nullptr);
  EXPECT_EQ(up->GetNeighborTop(), nullptr);
  EXPECT_EQ(above->nextSquare, nullptr);
  EXPECT_EQ(up->nextSquare, nullptr);

  // Cells that fall the same way have no wall.
  EXPECT_EQ(f->GetSquare(0, 1)->GetNeighborRight(), f->GetSquare(1, 1));
  EXPECT_TRUE(f->GetSquare(0, 1)->directionRestriction.empty());
  // GetMatchColorAround honours the wall: a's right side is not looked at.
  Paint(*f, {"0 4 4", "1 2 3", "2 3 1"});
  EXPECT_EQ(a->GetMatchColorAround(4), 0);
}

TEST(FieldBuild, SideDirectionsAndPreviousCells) {
  BoardWorld world;
  // Items enter at the left of the top row and run right, then fall down the last column.
  FieldBoard* f = world.Build({".^> .> .",
                               ". . .",
                               ". . ."});
  Square* entry = f->GetSquare(0, 0);
  EXPECT_EQ(entry->nextSquare, f->GetSquare(1, 0));
  EXPECT_EQ(f->GetSquare(1, 0)->nextSquare, f->GetSquare(2, 0));
  EXPECT_EQ(f->GetSquare(2, 0)->GetPreviousSquare(), f->GetSquare(1, 0));
  EXPECT_EQ(Coords(f->GetSquare(2, 2)->sequence), (Coord{{2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}));
  EXPECT_EQ(f->GetSquare(2, 2)->enterSquare, entry);
  EXPECT_EQ(entry->GetReverseDirection(), (platform::Vector3{-1, 0, 0}));
  // The sideways entry cell shows an arrow; the downstream end falls down and shows none.
  EXPECT_NE(entry->transform().Find("ArrowEnter"), nullptr);
  EXPECT_EQ(f->GetSquare(2, 2)->transform().Find("Arrow"), nullptr);
}

TEST(FieldBuild, TeleportEntranceFallsIntoItsExit) {
  BoardWorld world;
  auto data = MakeField({"^ ^ ^",
                         ". . .",
                         "# # #",
                         ". . .",
                         ". . ."});
  Teleport(data, 0, 1, 2, 3);  // far apart on purpose
  FieldBoard* f = world.Build(data);
  Square* entrance = f->GetSquare(0, 1);
  Square* exit = f->GetSquare(2, 3);
  EXPECT_EQ(entrance->teleportDestination, exit);
  EXPECT_EQ(exit->teleportOrigin, entrance);
  EXPECT_EQ(entrance->nextSquare, exit);
  EXPECT_EQ(exit->GetPreviousSquare(), entrance);
  EXPECT_NE(entrance->teleport, nullptr);
  EXPECT_EQ(Coords(f->GetSquare(2, 4)->sequence), (Coord{{2, 4}, {2, 3}, {0, 1}, {0, 0}}));
  EXPECT_EQ(f->GetSquare(2, 4)->enterSquare, f->GetSquare(0, 0));

  // Empty the exit column: an item resting on the entrance drops through the teleport,
  // one resting above the entrance stops at the entrance.
  for (int r = 3; r <= 4; ++r) f->GetSquare(2, r)->GetItem()->DestroyItemImmediately();
  entrance->GetItem()->DestroyItemImmediately();
  EXPECT_EQ(f->GetSquare(0, 0)->GetNextSquareRecursively(f->GetSquare(0, 0)), entrance);
  EXPECT_EQ(entrance->GetNextSquareRecursively(entrance), f->GetSquare(2, 4));

  // The fall path runs through the teleport; the exit is an instant waypoint.
  auto path = f->GetWaypoints(f->GetSquare(0, 0), f->GetSquare(2, 4));
  ASSERT_EQ(path.size(), 4u);
  EXPECT_EQ(path[2].square, exit);
  EXPECT_TRUE(path[2].instant);
  EXPECT_FALSE(path[1].instant);
  EXPECT_EQ(path.back().destPosition, f->GetSquare(2, 4)->WorldPosition());
}

TEST(FieldBuild, CentrePivotAndRect) {
  BoardWorld world;
  FieldBoard* f = world.Build({". . .", ". . ."}, false);
  const Vector2 centre = f->GetCenter();
  const auto a = f->GetSquare(0, 0)->WorldPosition(), b = f->GetSquare(2, 1)->WorldPosition();
  EXPECT_FLOAT_EQ(centre.x, (a.x + b.x) / 2);
  EXPECT_FLOAT_EQ(centre.y, (a.y + b.y) / 2);
  EXPECT_FLOAT_EQ(f->GetPosition().y, 0) << "CreateField puts the pivot at height 0";
  f->SetPosition({15, 3});
  EXPECT_FLOAT_EQ(f->GetPosition().x, 15);
  EXPECT_FLOAT_EQ(f->GetPosition().y, 3);
  const auto rect = f->GetFieldRect();
  EXPECT_FLOAT_EQ(rect.width, 2 * f->squareWidth);
  EXPECT_FLOAT_EQ(rect.height, -f->squareHeight);
  const auto segment = f->GetFieldSeqment({1, 0, 2, 1});
  EXPECT_EQ(Coords(segment), (Coord{{1, 0}, {2, 0}, {-9, -9}, {1, 1}, {2, 1}, {-9, -9}}));
}

}  // namespace
