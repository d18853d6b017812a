/*
 * Looks for a swap of two neighbours that would create a wanted bonus kind. IsItemPredicted has
 * PridictCombines try the horizontal pairs of the field, then the vertical ones if that found
 * nothing. Each try exchanges two colours, asks the match finder for combinations and puts the
 * colours back. A hit is also published through the static tipItem and vDirection.
 */
#include "matching/BonusItemPrediction.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "turn/LevelManager.h"
#include "matching/CombineManager.h"
#include "platform/Log.h"

namespace Quillet::Scripts::System::Combiner {

std::array<ItemTemplate, 25> BonusItemPrediction::strippedCombine{};
Items::Item* BonusItemPrediction::tipItem = nullptr;
platform::Vector3 BonusItemPrediction::vDirection{};

namespace {
bool IsStriped(ItemsTypes t) { return t == ItemsTypes::VERTICAL_STRIPED || t == ItemsTypes::HORIZONTAL_STRIPED; }

// Prefers the running level's matcher; without a level manager, one local instance is built on
// first use and kept.
CombineManager& Finder() {
  if (auto* lm = Core::LevelManager::THIS.get()) return lm->Matcher();
  static CombineManager own;
  return own;
}
}  // namespace

bool BonusItemPrediction::GetConditionByType(const Combine& x, ItemsTypes itemType) {
  if (IsStriped(itemType)) return IsStriped(x.nextType);
  return x.nextType == itemType;
}

std::vector<Items::Item*> BonusItemPrediction::IsItemPredicted(ItemsTypes itemType) {
  platform::Log::Info("prediction bonus..");
  auto* lm = Core::LevelManager::THIS.get();
  Level::FieldBoard* field = lm ? lm->field() : nullptr;
  if (!field) return {};
  std::vector<Items::Item*> found = PridictCombines(*field, true, itemType);
  return found.empty() ? PridictCombines(*field, false, itemType) : found;
}

std::vector<Items::Item*> BonusItemPrediction::PridictCombines(Level::FieldBoard& field, bool right,
                                                                ItemsTypes itemType) {
  CombineManager& finder = Finder();
  for (Blocks::Square* sq : field.squaresArray) {
    if (!sq) continue;
    Items::Item* a = sq->item;
    Blocks::Square* next = right ? sq->GetNeighborRight(true, false) : sq->GetNeighborBottom(true, false);
    Items::Item* b = next ? next->item : nullptr;
    if (!a || !b || a->destroying || b->destroying) continue;
    const int ca = a->color(), cb = b->color();
    // Only the colours trade places; the items stay on their squares. Both colours must be back
    // before the loop moves on or returns, or the field would stay changed.
    a->color(cb);
    b->color(ca);
    std::vector<Combine*> all;
    std::vector<Combine*> combines = finder.GetCombines(field, all, itemType);
    a->color(ca);
    b->color(cb);
    Combine* hit = nullptr;
    for (Combine* c : combines)
      if (c && GetConditionByType(*c, itemType)) {
        hit = c;
        break;
      }
    if (!hit) continue;
    // The colours are restored by now. With a red and b blue, a red hit used b's square, so a is
    // the item to move.
    Items::Item* moved = a->color() == hit->color ? a : b;
    Items::Item* other = moved == a ? b : a;
    const platform::Vector3 d = other->transform().position() - moved->transform().position();
    const float len = d.magnitude();
    tipItem = moved;
    vDirection = len > 1e-6f ? d * (1.f / len) : platform::Vector3{};
    std::vector<Items::Item*> out = hit->items;
    out.push_back(a);
    out.push_back(b);
    return out;
  }
  return {};
}

}  // namespace Quillet::Scripts::System::Combiner
