// An ingredient level played: the ingredient enters at the top, falls as the rows below
// it are cleared, and is collected when it stops on the bottom row.
#include "KindsFixture.h"

namespace kinds_test {
namespace {

// Column of the ingredient on the field, -1 for none; its row in `row`.
int IngredientAt(const TurnWorld& w, int& row) {
  for (int c = 0; c < w.field()->fieldData.maxCols; ++c)
    for (int r = 0; r < w.field()->fieldData.maxRows; ++r)
      if (Item* it = w.At(c, r); it && it->currentType == ItemsTypes::INGREDIENT) {
        row = r;
        return c;
      }
  return -1;
}

// Paints the two lower rows so that swapping (s, 2) up lines up row 2, away from the
// ingredient's column; plays that swap.
bool ClearTheBottomRow(TurnWorld& w, int ingredientCol) {
  const int s = ingredientCol == 2 ? 0 : 2;
  std::string row1, row2;
  for (int c = 0; c < 3; ++c) {
    if (c) row1 += ' ', row2 += ' ';
    row2 += c == s ? '1' : '0';
    row1 += c == ingredientCol ? '-' : c == s ? '0' : char('2' + c % 2);
  }
  Paint(*w.field(), {"- - -", row1, row2});
  return w.Move(s, 2, Dir::Up);
}

// An ingredient set on a cell in the level record is made at the start: the pool's
// ingredient the level asks for, picked by the preset's colour.
TEST(IngredientPlay, APresetIngredientIsTheOneTheLevelAsksFor) {
  TurnWorld w;
  w.stored->target.name = "Ingredients";
  w.stored->subTargetsContainers = {Sub("Items/Ingredient1", 1, "ingredient_0"), Sub("Items/Ingredient2", 1, "ingredient_1")};
  FieldData f = MakeField({"^ ^ ^", ". . .", ". . ."});
  for (int colour : {0, 1}) {
    auto& cell = f.levelSquares[size_t(colour)];
    cell.item = std::make_shared<Quillet::Scripts::Level::ItemForEditor>();
    cell.item->ItemType = ItemsTypes::INGREDIENT;
    cell.item->Color = colour;
  }
  w.stored->fields = {f};
  ASSERT_TRUE(w.Start());
  for (int colour : {0, 1}) {
    SCOPED_TRACE(colour);
    Item* it = nullptr;
    for (int r = 0; r < 3 && !it; ++r)
      if (Item* at = w.At(colour, r); at && at->currentType == ItemsTypes::INGREDIENT) it = at;
    ASSERT_NE(it, nullptr) << "the preset made an ingredient";
    EXPECT_EQ(it->gameObject().tag, colour == 0 ? "Ingredient1" : "Ingredient2");
  }
}

TEST(IngredientPlay, TheIngredientIsCollectedOnTheBottomRowAndTheLevelIsWon) {
  TurnWorld w;
  UseKind(w, "Ingredients", "Items/Ingredient1", 1, "ingredient_0");
  w.stored->limit = 3;  // an ingredient enters with every refill while one is needed
  w.Field({"^ ^ ^", ". . .", ". . ."});
  ASSERT_TRUE(w.Start());
  Target* t = Played(w);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetCount("ingredient_0"), 1);
  // Ingredients enter when the level asks for them (the flag the level start sets).
  w.lm->collectIngredients = true;

  int row = -1;
  ASSERT_TRUE(ClearTheBottomRow(w, -1));
  int col = IngredientAt(w, row);
  ASSERT_GE(col, 0) << "an ingredient entered with the refill";
  for (int moves = 0; moves < 3 && IngredientAt(w, row) >= 0; ++moves) {
    EXPECT_EQ(t->amount, 1);
    ASSERT_TRUE(ClearTheBottomRow(w, col));
  }
  EXPECT_LT(IngredientAt(w, row), 0);
  EXPECT_EQ(t->amount, 0);
  EXPECT_TRUE(t->IsTotalTargetReached());
  EXPECT_TRUE(w.RunUntilState(GameState::Win, 30.f)) << int(w.lm->gameStatus());
  EXPECT_EQ(t->GetCount("ingredient_0"), 0);
}

}  // namespace
}  // namespace kinds_test
