#pragma once
// The blast of a booster used on an item (the bomb, the area explosion): the level
// controller clones the booster's template where the item stands and hands it the item's
// cell; on its first frame it destroys what stands on the cells around (`radius` 0: the
// cell alone; 1: the 3 x 3 block) — each item scored and reported, each empty cell's block
// hit — starts the turn loop, and goes a moment later. The blast costs no move.
//
// Template settings: "radius" (cells around the cell), "seconds" (how long it is shown).
#include "platform/GameObject.h"

namespace Quillet::Scripts::Blocks { class Square; }

namespace Quillet::Scripts::Items {

class BoostExplosion : public platform::Component {
 public:
  int radius = 1;
  float seconds = 0.5f;
  platform::Ref<Blocks::Square> square;

  void Configure(platform::Settings& s) override;
  void Start() override;
};

}  // namespace Quillet::Scripts::Items
