// Gold pieces: the four shapes drawn over their rectangles, the watcher that keeps a piece
// buried while a block lies on its rectangle and releases it the frame after the last one
// goes, and the gold target's counts per field.
#include "KindsFixture.h"

#include "board/AutoBlock.h"
#include "platform/Atlas.h"
#include "platform/Render.h"
#include "targets/AnimateItems.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kinds_test {
namespace {

using Quillet::Scripts::Blocks::AutoBlock;

// Lays a gold piece of `kind` with its top-left cell at (col, row).
void Gold(FieldData& f, int col, int row, SquareTypes kind) {
  auto& cell = f.levelSquares[size_t(col + row * f.maxCols)];
  cell.block = kind;
  cell.blockLayer = 1;
}

// The gold layer on a cell (null: none).
Square* GoldLayer(FieldBoard& f, int col, int row) {
  Square* c = f.GetSquare(col, row);
  if (!c) return nullptr;
  for (Square* layer : c->subSquares)
    if (layer->type == SquareTypes::GoldSquare) return layer;
  return nullptr;
}

struct ShapeCase {
  SquareTypes kind;
  int cols, rows;
};
const ShapeCase kShapes[] = {{SquareTypes::GoldSquare, 1, 2},
                             {SquareTypes::GoldSquare1X2, 2, 1},
                             {SquareTypes::GoldSquare2X2, 2, 2},
                             {SquareTypes::GoldSquare2X3, 3, 2}};

TEST(GoldPieces, EachShapeIsDrawnInsideItsRectangle) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(ToString(c.kind));
    KindWorld w;
    FieldData data = MakeField({". . . . .", ". . . . .", ". . . . .", ". . . . ."});
    Gold(data, 1, 1, c.kind);
    FieldBoard* f = w.Build(data);
    Square* piece = GoldLayer(*f, 1, 1);
    ASSERT_NE(piece, nullptr);
    auto* watcher = piece->GetComponent<AutoBlock>();
    ASSERT_NE(watcher, nullptr) << "every gold template carries the watcher";
    EXPECT_EQ(AutoBlock::Size(watcher->TreasureType), (platform::Vector2Int{c.cols, c.rows}));
    EXPECT_EQ(watcher->squareArounds.size(), size_t(c.cols * c.rows - 1));
    // The rectangle's outer edges in world units.
    const platform::Vector3 first = f->GetSquare(1, 1)->WorldPosition();
    const platform::Vector3 last = f->GetSquare(c.cols, c.rows)->WorldPosition();
    const float hw = f->squareWidth / 2, hh = f->squareHeight / 2;
    const float left = first.x - hw, right = last.x + hw, top = first.y + hh, bottom = last.y - hh;
    // The picture's bounds at the layer's place and scale.
    const auto* sprite = platform::Atlas::Get().Lookup(piece->GetSpriteRenderer()->sprite);
    ASSERT_NE(sprite, nullptr);
    const platform::Vector3 at = piece->transform().position();
    const platform::Vector3 scale = piece->transform().lossyScale();
    const float pw = sprite->worldSize().x * scale.x / 2, ph = sprite->worldSize().y * scale.y / 2;
    EXPECT_NEAR(at.x, (left + right) / 2, 1e-3f);
    EXPECT_NEAR(at.y, (top + bottom) / 2, 1e-3f);
    EXPECT_GE(at.x - pw, left);
    EXPECT_LE(at.x + pw, right);
    EXPECT_LE(at.y + ph, top);
    EXPECT_GE(at.y - ph, bottom);
    // ... and covering most of it, not one cell.
    EXPECT_GT(2 * pw, 0.9f * (right - left));
    EXPECT_GT(2 * ph, 0.9f * (top - bottom));
  }
}

// A 2 x 2 piece with a solid block on its lower right cell.
TEST(GoldPieces, APieceStaysBuriedUntilTheFrameAfterItsLastBlockGoes) {
  TurnWorld w;
  UseKind(w, "GoldSquare", "Blocks/GoldSquare", 1, "GoldSquare");
  FieldData data = MakeField({"^0 ^1 ^2 ^3", ".1 .2 .3 .4", ".2 .3 S .0", ".3 .4 .0 .1"});
  Gold(data, 1, 1, SquareTypes::GoldSquare2X2);
  w.stored->fields = {data};
  ASSERT_TRUE(w.Start());
  Target* t = Played(w);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->CountTarget(), 1) << "a level with only a 2 x 2 piece has one to collect";
  Square* piece = GoldLayer(*w.field(), 1, 1);
  ASSERT_NE(piece, nullptr);
  auto* watcher = piece->GetComponent<AutoBlock>();
  const int count = t->subTargetContainers[0]->count;

  w.engine.RunSeconds(2.f);
  EXPECT_EQ(t->CountTarget(), 1) << "still buried";
  EXPECT_TRUE(piece->undestroyable);
  EXPECT_EQ(watcher->squareNum, 2);

  w.field()->GetSquare(2, 2)->DestroyBlock();
  ASSERT_EQ(t->CountTarget(), 1) << "nothing is released in the frame the block goes";
  w.engine.RunFrames(1);
  EXPECT_EQ(t->CountTarget(), 0) << "released the frame after";
  EXPECT_EQ(t->amount, 1);
  EXPECT_EQ(t->subTargetContainers[0]->count, count) << "counted when it lands";
  EXPECT_TRUE(Quillet::Scripts::System::AnimateItems::AnyInTheAir());
  w.engine.RunSeconds(1.5f);
  EXPECT_EQ(t->subTargetContainers[0]->count, count - 1);
  EXPECT_TRUE(t->IsTotalTargetReached());
}

// Three pieces on field 1 and two on field 2.
TEST(GoldPieces, TheTargetCountsThePiecesOfTheFieldInPlay) {
  KindWorld w;
  FieldData first = MakeField({"^ ^ ^ ^ ^ ^", ". . . . . .", ". . . . . .", ". . . . . ."});
  Gold(first, 0, 1, SquareTypes::GoldSquare);
  Gold(first, 1, 1, SquareTypes::GoldSquare2X3);
  Gold(first, 4, 2, SquareTypes::GoldSquare1X2);
  // The 2 x 2 piece has sugar on its lower right cell.
  FieldData second = MakeField({"^ ^ ^ ^", ". . . .", ". . . s", ". . . ."});
  Gold(second, 0, 1, SquareTypes::GoldSquare1X2);
  Gold(second, 2, 1, SquareTypes::GoldSquare2X2);
  w.Build(first);
  w.Build(second);
  w.level->fields = {first, second};
  auto t = w.MakeTarget("GoldSquare", {Sub("Blocks/GoldSquare", 1, "GoldSquare")});
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->subTargetContainers[0]->count, 5) << "the pieces of every field";
  w.lm->CurrentSubLevel(1);
  EXPECT_EQ(t->GetCount("GoldSquare"), 3);
  EXPECT_EQ(t->GetCount("any sprite"), 3);
  EXPECT_FALSE(t->IsTargetReachedSublevel());

  // Field 1's rectangles are clear: in play, its pieces go; field 2's wait their turn.
  w.lm->GameStatus = GameState::Playing;
  w.engine.RunFrames(3);
  EXPECT_EQ(t->amount, 3);
  EXPECT_EQ(t->CountTarget(), 0);
  EXPECT_TRUE(t->IsTargetReachedSublevel()) << "play moves on to the second field";
  EXPECT_FALSE(t->IsTotalTargetReached()) << "the second field still holds gold";
  w.lm->CurrentSubLevel(2);
  EXPECT_EQ(t->CountTarget(), 2);
  w.engine.RunFrames(3);
  EXPECT_EQ(t->CountTarget(), 1) << "the 2 x 2 piece waits for its sugar";
  w.lm->field()->GetSquare(3, 2)->DestroyBlock();
  w.engine.RunFrames(3);
  EXPECT_EQ(t->CountTarget(), 0);
  EXPECT_TRUE(t->IsTotalTargetReached());
  w.lm->GameStatus = GameState::WaitForPopup;
}

TEST(GoldPieces, ALevelWithoutGoldIsReachedFromTheStart) {
  KindWorld w;
  w.Build({"^ ^", ". ."});
  auto t = w.MakeTarget("GoldSquare", {Sub("Blocks/GoldSquare", 1, "GoldSquare")});
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->subTargetContainers[0]->count, 0);
  EXPECT_TRUE(t->IsTargetReachedSublevel());
  EXPECT_TRUE(t->IsTotalTargetReached());
}

}  // namespace
}  // namespace kinds_test
