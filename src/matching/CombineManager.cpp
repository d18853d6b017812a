#include "matching/CombineManager.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "turn/LevelManager.h"
#include "platform/Random.h"

#include <algorithm>

namespace Quillet::Scripts::System::Combiner {

using Level::FieldBoard;

namespace {
// A multicolour item keeps the colour it was made with and an ingredient has none worth
// reading: neither ever stands in a line of plain items, on either end of it.
bool LinesUp(const Item* i) {
  return i->Combinable && i->currentType != ItemsTypes::INGREDIENT && i->currentType != ItemsTypes::MULTICOLOR;
}
}  // namespace

bool CheckColor(const Item* item, const Item* nextItem) {
  return nextItem && item && LinesUp(item) && LinesUp(nextItem) && item->color() == nextItem->color();
}

// ---- CombineMap ----------------------------------------------------------------------

void CombineMap::Index(const FieldBoard* field, int cells) {
  field_ = field;
  cols_ = field ? field->fieldData.maxCols : 0;
  byCell_.assign(size_t(std::max(cells, 0)), nullptr);
  cellItem_.assign(size_t(std::max(cells, 0)), nullptr);
  others_.clear();
}

void CombineMap::Clear() {
  std::fill(byCell_.begin(), byCell_.end(), nullptr);
  std::fill(cellItem_.begin(), cellItem_.end(), nullptr);
  others_.clear();
}

int CombineMap::Slot(Item* item) const {
  const Blocks::Square* sq = item->square;
  if (!field_ || !sq || sq->field != field_) return -1;
  int slot = sq->col + sq->row * cols_;
  return slot >= 0 && size_t(slot) < byCell_.size() ? slot : -1;
}

Combine* CombineMap::Get(Item* item) const {
  if (!item) return nullptr;
  int slot = Slot(item);
  if (slot >= 0 && cellItem_[size_t(slot)] == item) return byCell_[size_t(slot)];
  auto it = others_.find(item);
  return it == others_.end() ? nullptr : it->second;
}

void CombineMap::Set(Item* item, Combine* c) {
  int slot = Slot(item);
  if (slot >= 0 && (cellItem_[size_t(slot)] == nullptr || cellItem_[size_t(slot)] == item)) {
    cellItem_[size_t(slot)] = item;
    byCell_[size_t(slot)] = c;
  } else {
    others_[item] = c;
  }
}

// ---- CombineManager ------------------------------------------------------------------

CombineManager::CombineManager() : bonusItemCombiner_(std::make_unique<BonusItemCombiner>()) {}
CombineManager::~CombineManager() = default;

Combine* CombineManager::NewCombine() {
  if (arenaUsed_ == arena_.size()) arena_.emplace_back();
  Combine* c = &arena_[arenaUsed_++];
  c->Reset();
  return c;
}

std::vector<Combine*> CombineManager::GetCombines(FieldBoard& field, ItemsTypes prioritise) {
  std::vector<Combine*> all;
  return GetCombines(field, all, prioritise);
}

std::vector<Combine*> CombineManager::GetCombines(FieldBoard& field, std::vector<Combine*>& allFoundCombines,
                                                  ItemsTypes prioritise) {
  prioritiseItem = prioritise;
  maxCols = field.fieldData.maxCols;
  maxRows = field.fieldData.maxRows;
  match3Combines.clear();
  tempCombinesPredict.clear();
  arenaUsed_ = 0;
  dic.Index(&field, maxCols * maxRows);

  vChecking = false;
  for (int row = 0; row < maxRows; ++row)
    for (int col = 0; col < maxCols; ++col)
      if (Blocks::Square* sq = field.GetSquare(col, row); sq && sq->item) CheckMatches(sq->item, field);
  vChecking = true;
  for (int col = 0; col < maxCols; ++col)
    for (int row = 0; row < maxRows; ++row)
      if (Blocks::Square* sq = field.GetSquare(col, row); sq && sq->item && !sq->item->falling && !sq->item->destroying)
        CheckMatches(sq->item, field);

  allFoundCombines = match3Combines;
  return CheckCombines(dic, match3Combines);
}

void CombineManager::CheckMatches(Item* item, FieldBoard& field) {
  if (item->destroying || item->falling) return;
  Combine* c = FindCombine(item, field);
  if (!c) {
    // An item that continues no run stands alone. Its combination of one is made only
    // when a neighbour joins it (FindCombine), which saves making one per cell; the
    // entry is still replaced, as the column pass replaces every item's entry.
    dic.Set(item, nullptr);
    return;
  }
  c->AddingItem(item);
  dic.Set(item, c);
  if (IsCombineMatchThree(*c)) {
    c->color = item->color();
    if (std::find(match3Combines.begin(), match3Combines.end(), c) == match3Combines.end()) match3Combines.push_back(c);
  }
}

Combine* CombineManager::FindCombine(Item* item, FieldBoard&) {
  // A run grows to the right in the row pass and downward in the column pass.
  Blocks::Square* sq = item->square;
  Blocks::Square* neighbour = sq ? (vChecking ? sq->GetNeighborTop(true, false) : sq->GetNeighborLeft(true, false)) : nullptr;
  Item* other = neighbour ? neighbour->item : nullptr;
  // A neighbour that took no part in this pass (falling or being destroyed) has no
  // combination to continue.
  if (!CheckColor(item, other) || other->destroying || other->falling) return nullptr;
  Combine* c = dic.Get(other);
  if (!c) {
    c = NewCombine();
    c->AddingItem(other);
    dic.Set(other, c);
  }
  return c;
}

ItemsTypes CombineManager::SetNextItemType(Combine& combine, std::vector<ItemTemplate>& foundBonusCombine, bool& found) {
  foundBonusCombine.clear();
  found = false;
  return bonusItemCombiner_->GetBonusCombine(combine, foundBonusCombine, found, prioritiseItem);
}

Combine* CombineManager::MergeCombines(Combine* comb1, Combine* comb2) {
  Combine* merged = NewCombine();
  merged->hCount = comb1->hCount + comb2->hCount - 1;
  merged->vCount = comb1->vCount + comb2->vCount - 1;
  merged->items = comb1->items;
  merged->items.insert(merged->items.end(), comb2->items.begin(), comb2->items.end());
  std::vector<ItemTemplate> found;
  bool matched = false;
  merged->nextType = SetNextItemType(*merged, found, matched);
  // Crossing lines that form no pattern give nothing in this search.
  if (!matched) return NewCombine();
  return merged;
}

namespace {
// The largest group of items sharing a row (byRow) or a column; ties go to the line that
// occurs first in the items.
std::vector<Item*> LargestLine(const std::vector<Item*>& items, bool byRow) {
  std::vector<int> keys;
  for (Item* i : items) {
    int k = i->square ? (byRow ? i->square->row : i->square->col) : -1;
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  }
  std::vector<Item*> best;
  for (int k : keys) {
    std::vector<Item*> group;
    for (Item* i : items)
      if ((i->square ? (byRow ? i->square->row : i->square->col) : -1) == k) group.push_back(i);
    if (group.size() > best.size()) best = std::move(group);
  }
  return best;
}
}  // namespace

std::vector<Combine*> CombineManager::CheckCombines(CombineMap& map, const std::vector<Combine*>& foundCombines) {
  prioritiseItem = ItemsTypes::NONE;
  std::vector<Combine*> result;
  std::vector<Combine*> merged;
  auto isMerged = [&](Combine* c) { return std::find(merged.begin(), merged.end(), c) != merged.end(); };

  if (foundCombines.size() > 1) {
    for (Combine* x : foundCombines) {
      const auto xItems = x->items;  // map entries change while we walk
      for (Item* item : xItems) {
        Combine* y = map.Get(item);
        if (!y || y == x || isMerged(y) || isMerged(x) || !(y->hCount > 2 || y->vCount > 2)) continue;
        merged.push_back(y);
        merged.push_back(x);
        Combine* z = MergeCombines(x, y);
        result.push_back(z);
        for (Item* i : x->items) map.Set(i, z);
        for (Item* i : y->items) map.Set(i, z);
      }
    }
  }

  for (Combine* x : foundCombines) {
    if (x->items.empty() || isMerged(x) || std::find(result.begin(), result.end(), x) != result.end()) continue;
    std::vector<ItemTemplate> found;
    bool matched = false;
    x->nextType = SetNextItemType(*x, found, matched);
    if (x->nextType != ItemsTypes::NONE) {
      std::vector<Item*> shape;
      for (const ItemTemplate& t : found)
        if (t.item && t.itemRef) shape.push_back(t.itemRef);
      x->items = std::move(shape);
      result.push_back(x);
      continue;
    }
    if (!(x->hCount > 2 || x->vCount > 2)) continue;
    // No bonus: keep the longest straight line.
    if (x->vCount < x->hCount) {
      x->items = LargestLine(x->items, true);
    } else if (x->hCount < x->vCount) {
      x->items = LargestLine(x->items, false);
    } else {
      auto row = LargestLine(x->items, true);
      x->items = row.size() >= 3 ? std::move(row) : LargestLine(x->items, false);
    }
    // A combination that is no line of three after trimming ends the classification;
    // those already classified stand.
    if (x->items.size() < 3) return result;
    result.push_back(x);
  }
  return result;
}

std::vector<Items::ItemList> CombineManager::GetCombinedItems(FieldBoard& field, bool setNextItemType) {
  std::vector<Items::ItemList> out;
  auto combines = GetCombines(field, ItemsTypes::NONE);
  auto* lm = Core::LevelManager::THIS.get();
  for (Combine* c : combines) {
    if (c->nextType != ItemsTypes::NONE && !c->items.empty()) {
      Item* holder = c->items[size_t(platform::Random::Range(0, int(c->items.size())))];
      Item* candidate = lm ? lm->lastDraggedItem.get() : nullptr;
      if (candidate && candidate->color() != holder->color()) {
        lm->lastSwitchedItem = candidate;
        candidate = lm->lastSwitchedItem.get();
      }
      if (candidate && std::find(c->items.begin(), c->items.end(), candidate) != c->items.end()) holder = candidate;
      if (setNextItemType) holder->NextType(c->nextType);
    }
    if (!c->items.empty()) out.push_back(c->items);
  }
  return out;
}

// ---- The search the field's clean-up and the level controller run ---------------------

namespace {
CombineManager& SharedManager() {
  static CombineManager m;
  return m;
}

}  // namespace

void InstallCombinesFinder() {
  Core::LevelManager::DefaultCombinesFinder() = [](FieldBoard& f, std::vector<Items::ItemList>& all) {
    auto* lm = Core::LevelManager::THIS.get();
    if (lm && !lm->combineManager) lm->combineManager = &SharedManager();
    CombineManager& cm = lm ? lm->CombineManager() : SharedManager();
    std::vector<Combine*> found;
    auto combines = cm.GetCombines(f, found);
    all.clear();
    for (Combine* c : found) all.push_back(c->items);
    std::vector<Items::ItemList> out;
    for (Combine* c : combines) out.push_back(c->items);
    return out;
  };
}

}  // namespace Quillet::Scripts::System::Combiner
