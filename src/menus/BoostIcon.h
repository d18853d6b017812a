#pragma once
// turn interface stable
// An in-game booster button: its booster kind and whether it is locked (another booster
// is armed). The level controller arms it through ActivatedBoost.
#include "level/GameTypes.h"
#include "platform/GameObject.h"

namespace Quillet::Scripts::Menus {

class BoostIcon : public platform::Component {
 public:
  BoostType type = BoostType::None;
  bool locked = false;

  void Configure(platform::Settings& s) override;
  void Lock() { locked = true; }
  void UnLock() { locked = false; }
};

}  // namespace Quillet::Scripts::Menus
