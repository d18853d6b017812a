#pragma once
// turn interface stable
// The time bonus an item may carry on a time-limited level: collected with the item, it
// gives five more seconds while the game is played.
#include "platform/GameObject.h"

namespace Quillet::Scripts::Items {

class PlusFiveBonus : public platform::Component {
 public:
  // The bonus's own scene object (this component's object unless set).
  platform::GameObject* sprite = nullptr;
  bool collected = false;

  void Awake() override;
  // Detaches from the item, plays its animation, goes after 1 s; +5 to the limit while
  // the game state is Playing.
  void Destroy();
};

}  // namespace Quillet::Scripts::Items
