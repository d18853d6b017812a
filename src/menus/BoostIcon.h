#pragma once
// An in-game booster button's kind. Whether a kind is armed or locked is the level
// controller's (ActivatedBoost, BoostLocked); the button only shows it.
#include "level/GameTypes.h"
#include "platform/GameObject.h"

namespace Quillet::Scripts::Menus {

class BoostIcon : public platform::Component {
 public:
  BoostType type = BoostType::None;

  void Configure(platform::Settings& s) override;
};

}  // namespace Quillet::Scripts::Menus
