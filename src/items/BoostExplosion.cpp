/*
 * Carries out a booster's blast in two passes over a square of cells, clipped by what the field
 * returns. Start needs `square` set beforehand; without it or its field, only the timed removal at
 * the end happens.
 */
#include "items/BoostExplosion.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "items/ItemTurnLink.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Template.h"

namespace Quillet::Scripts::Items {

void BoostExplosion::Configure(platform::Settings& s) {
  int r = radius;
  if (s.Read("radius", r)) {
    if (r < 0 || r > 4) s.Fail("radius", "expected 0 to 4 cells");
    else radius = r;
  }
  float t = seconds;
  if (s.Read("seconds", t)) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(t >= 0)) s.Fail("seconds", "expected a time of 0 or more");
    else seconds = t;
  }
}

void BoostExplosion::Start() {
  Blocks::Square* centre = square.get();
  Level::FieldBoard* f = centre ? centre->field : nullptr;
  if (f) {
    std::vector<Item*> hit;
    // Items are gathered before any is destroyed, so one item's destruction cannot change which
    // others are hit. A cell whose item is already being destroyed is skipped entirely, its block
    // included.
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        Blocks::Square* sq = f->GetSquare(centre->col + dx, centre->row + dy, true);
        if (!sq || sq->IsNone()) continue;
        if (Item* it = sq->item; it && !it->destroying) hit.push_back(it);
        else if (!sq->item) sq->DestroyBlock(true);
      }
    for (Item* it : hit) it->DestroyItem(true, true, nullptr, false);
    turn::FindMatches();
  }
  platform::Destroy(&gameObject(), seconds);
}

}  // namespace Quillet::Scripts::Items
