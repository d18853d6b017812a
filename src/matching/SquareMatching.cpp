// The local match search around one cell: a flood fill over cross neighbours.
#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "turn/LevelManager.h"
#include "matching/Combine.h"

#include <algorithm>

namespace Quillet::Scripts::Blocks {

using System::Combiner::FindSeparating;

// Fills outward from this cell through FindMoreMatches. Each collected item enters
// countedSquaresGlobal before the size test, so a pair searched with matches = 3 is recorded there
// although the result is empty.
std::vector<Items::Item*> Square::FindMatchesAround(FindSeparating separating, int matches,
                                                    std::unordered_set<Items::Item*>& countedSquaresGlobal) {
  // Must come first, as color() is read from the item below; the set stays untouched on this exit.
  if (!item || !item->Combinable) return {};
  std::vector<Items::Item*> collected;
  FindMoreMatches(item->color(), collected, separating, countedSquaresGlobal);
  for (Items::Item* i : collected) countedSquaresGlobal.insert(i);
  if (int(collected.size()) < matches) return {};
  return collected;  // each item is collected once
}

// The threshold counts connected items, not a straight line: three in an L pass matches = 3.
std::vector<Items::Item*> Square::FindMatchesAround(FindSeparating separating, int matches) {
  if (!item || !item->Combinable) return {};
  std::vector<Items::Item*> collected;
  std::unordered_set<Items::Item*> unused;  // FindMoreMatches only passes it on
  FindMoreMatches(item->color(), collected, separating, unused);
  if (int(collected.size()) < matches) return {};
  return collected;
}

// Depth-first: countedSquares is both the result and the visited list, so an item has to be
// appended before its neighbours are asked, or two equal neighbours would call each other
// endlessly.
std::vector<Items::Item*>& Square::FindMoreMatches(int color, std::vector<Items::Item*>& countedSquares,
                                                   FindSeparating separating,
                                                   std::unordered_set<Items::Item*>& countedSquaresGlobal) {
  // A refused item ends only this branch; cells behind it can still be reached another way round.
  Items::Item* it = item;
  if (!it || it->destroying || it->falling || it->color() != color) return countedSquares;
  if (std::find(countedSquares.begin(), countedSquares.end(), it) != countedSquares.end()) return countedSquares;
  if (it->currentType == ItemsTypes::MULTICOLOR || it->currentType == ItemsTypes::INGREDIENT || !it->Combinable)
    return countedSquares;
  // A reshuffle of falling items only looks at the items that have just entered.
  auto* lm = Core::LevelManager::THIS.get();
  // An older item also blocks the path here, so new items on either side of it are not joined
  // through it.
  if (lm && lm->onlyFalling && !it->JustCreatedItem()) return countedSquares;
  countedSquares.push_back(it);
  for (Square* n : {GetNeighborTop(true, false), GetNeighborBottom(true, false), GetNeighborLeft(true, false),
                    GetNeighborRight(true, false)})
    if (n) n->FindMoreMatches(color, countedSquares, separating, countedSquaresGlobal);
  return countedSquares;
}

}  // namespace Quillet::Scripts::Blocks
