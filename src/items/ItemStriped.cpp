/*
 * Clears rows and columns for striped items, alone or in a swap. Destroy clears one line, chosen
 * by the kind of itemMain. Check offers the pair to CheckStripes, CheckStripePackage and a
 * multicolour or marmalade partner in turn; the kinds they ask for exclude each other, so a pair
 * suits at most one. GetSquaresInRow gives the cells of a line, and cells without an item have
 * their block hit directly.
 */
#include "items/ItemStriped.h"

#include "board/FieldBoard.h"
#include "items/ItemTurnLink.h"
#include "turn/LevelManager.h"

#include <algorithm>

namespace Quillet::Scripts::Items {

namespace {
bool IsStriped(const Item* i) {
  return i && (i->currentType == ItemsTypes::VERTICAL_STRIPED || i->currentType == ItemsTypes::HORIZONTAL_STRIPED);
}

// The square's own field wins over the controller's; null when neither exists, which the callers
// answer with an empty list.
Level::FieldBoard* FieldOf(const Blocks::Square* square) {
  if (square && square->field) return square->field;
  auto* lm = turn::Controller();
  return lm ? lm->field() : nullptr;
}

void ShowLine(platform::GameObject* at, bool horizontal) {
  if (auto* lm = turn::Controller()) lm->StripedShow(at, horizontal);
}

// Keeps the order and drops repeats, so a cell where lines cross is hit once.
void AddOnce(std::vector<Blocks::Square*>& to, const std::vector<Blocks::Square*>& from) {
  for (Blocks::Square* s : from)
    if (std::find(to.begin(), to.end(), s) == to.end()) to.push_back(s);
}
}  // namespace

ItemStriped::ItemStriped() : ItemKind(ItemsTypes::VERTICAL_STRIPED) {}

std::vector<Blocks::Square*> ItemStriped::GetSquaresInRow(Blocks::Square* square, ItemsTypes type) {
  std::vector<Blocks::Square*> out;
  Level::FieldBoard* f = FieldOf(square);
  if (!square || !f) return out;
  // Any kind other than HORIZONTAL_STRIPED counts as a column, so n is then the number of rows.
  const bool row = type == ItemsTypes::HORIZONTAL_STRIPED;
  const int n = row ? f->fieldData.maxCols : f->fieldData.maxRows;
  for (int i = 0; i < n; ++i) {
    Blocks::Square* s = row ? f->GetSquare(i, square->row, true) : f->GetSquare(square->col, i, true);
    if (s && !s->IsNone()) out.push_back(s);
  }
  return out;
}

std::vector<Item*> ItemStriped::GetList(Blocks::Square* square) const {
  std::vector<Item*> out;
  Level::FieldBoard* f = FieldOf(square);
  if (!square || !f) return out;
  // The direction follows itemMain, not necessarily this item, so Destroy has to set itemMain
  // before it asks for the list.
  const Item* main = itemMain ? itemMain.get() : this;
  const bool row = main->currentType == ItemsTypes::HORIZONTAL_STRIPED;
  const int n = row ? f->fieldData.maxCols : f->fieldData.maxRows;
  for (int i = 0; i < n; ++i) {
    Blocks::Square* s = row ? f->GetSquare(i, square->row, true) : f->GetSquare(square->col, i, true);
    if (s && s->item) out.push_back(s->item);
  }
  return out;
}

void ItemStriped::Destroy(Item* item1, Item* item2) {
  if (square) {
    square->DestroyBlock(true);
    // The type is read after the hit, so only wire that is still there saves the item.
    if (square->type == SquareTypes::WireBlock) {
      StopDestroy();
      return;
    }
  }
  // An item1 that is another item takes over when this one is neither argument: its kind and
  // square then decide the line.
  itemMain = (item1 == this || item2 == this || !item1) ? static_cast<Item*>(this) : item1;
  Item* main = itemMain.get();
  turn::PlayLimitSound("strippedExplosion");
  ShowLine(&gameObject(), main->currentType == ItemsTypes::HORIZONTAL_STRIPED);
  if (Blocks::Square* line = main->square ? main->square : square) {
    for (Item* it : GetList(line))
      if (it) it->DestroyItem(true, true, this, false);
    const std::vector<Blocks::Square*> squares = GetSquaresInRow(line, main->currentType);
    turn::ReportSquares(squares);
    // Cells that still hold an item are passed over, as the item's own destruction deals with the
    // block, the way ItemSimple does.
    for (Blocks::Square* s : squares)
      if (!s->item) s->DestroyBlock(true);
  }
  DestroyBehaviour();
}

void ItemStriped::Check(Item* item1, Item* item2) {
  CheckStripes(item1, item2);
  // CheckStripes may just have removed this item, so the routine starts only while its object is
  // active.
  if (gameObject().activeInHierarchy())
    StartRoutine(CheckStripePackage(platform::Ref<Item>(item1), platform::Ref<Item>(item2)), "CheckStripePackage");
  if (item2 && (item2->currentType == ItemsTypes::MULTICOLOR || item2->currentType == ItemsTypes::MARMALADE))
    item2->Check(item2, item1);
}

void ItemStriped::CheckStripes(Item* item1, Item* item2) {
  if (!IsStriped(item1) || !IsStriped(item2)) return;
  item1->destroying = true;
  item2->destroying = true;
  item2->DestroyBehaviour();
  turn::PlayLimitSound("strippedExplosion");
  ShowLine(&gameObject(), false);
  ShowLine(&gameObject(), true);
  std::vector<Blocks::Square*> squares = GetSquaresInRow(square, ItemsTypes::HORIZONTAL_STRIPED);
  // Row and column share this item's cell: on a full 9 x 9 field the cross has 9 + 9 - 1 = 17
  // cells, not 18.
  AddOnce(squares, GetSquaresInRow(square, ItemsTypes::VERTICAL_STRIPED));
  turn::ReportSquares(squares);
  for (Blocks::Square* s : squares) {
    if (s->item) s->item->DestroyItem(true, true, this, false);
    else s->DestroyBlock(true);
  }
  if (item1->square) item1->square->DestroyBlock(true);
  item1->DestroyBehaviour();
}

platform::Routine ItemStriped::CheckStripePackage(platform::Ref<Item> item1, platform::Ref<Item> item2) {
  if (!item1 || !item2) co_return;
  platform::Ref<Item> striped, package;
  // Accepts the pair in either order; any other pair ends the routine without effect.
  if (IsStriped(item1.get()) && item2->currentType == ItemsTypes::PACKAGE) {
    striped = item1;
    package = item2;
  } else if (IsStriped(item2.get()) && item1->currentType == ItemsTypes::PACKAGE) {
    striped = item2;
    package = item1;
  } else {
    co_return;
  }
  auto* lm = turn::Controller();
  if (!package->square || !lm) co_return;
  // Both are used up by the combination: nothing else may take them meanwhile.
  striped->destroying = true;
  package->destroying = true;
  std::vector<Blocks::Square*> cells = lm->GetSquaresAroundSquare(package->square);
  // The cell of item1 joins those around the package, with the striped item's cell as a stand-by.
  // Lines that this repeats are dropped by AddOnce.
  cells.push_back(item1->square ? item1->square : striped->square);
  std::vector<Blocks::Square*> affected;
  bool horizontal = true;
  for (Blocks::Square* cell : cells) {
    if (!cell) continue;
    AddOnce(affected, GetSquaresInRow(cell, ItemsTypes::HORIZONTAL_STRIPED));
    AddOnce(affected, GetSquaresInRow(cell, ItemsTypes::VERTICAL_STRIPED));
    // Each cell clears both its lines but shows only one, alternating between horizontal and
    // vertical.
    ShowLine(&cell->gameObject(), horizontal);
    horizontal = !horizontal;
  }
  turn::ReportSquares(affected);
  // Cells are held as Refs across the 0.1 s wait and tested again before the hit.
  std::vector<platform::Ref<Blocks::Square>> refs(affected.begin(), affected.end());
  co_await platform::Seconds{0.1f};
  for (auto& s : refs) {
    if (!s) continue;
    if (Item* it = s->item) {
      it->destroyNext = true;
      it->DestroyItem(true, true, this, false);
    } else {
      s->DestroyBlock(true);
    }
  }
  turn::PlayLimitSound("explosion2");
  // The hits above may already have taken either item, hence the tests. The package goes before
  // the search for matches, the striped item after it.
  if (package) package->DestroyBehaviour();
  turn::FindMatches();
  if (striped) striped->DestroyBehaviour();
}

}  // namespace Quillet::Scripts::Items
