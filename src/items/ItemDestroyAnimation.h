#pragma once
// turn interface stable
// The package's explosion sequence (component on package items).
// Template setting: "explosionEffect" (template path of the explosion-around effect).
#include "platform/GameObject.h"
#include "platform/Routine.h"

#include <string>

namespace Quillet::Scripts::Items {

class Item;

class ItemDestroyAnimation : public platform::Component {
 public:
  Item* item = nullptr;
  // An explosion sequence is running.
  bool started = false;
  std::string explosionEffect = "Effects/ExplosionAround";

  void Configure(platform::Settings& s) override;
  void Start() override;
  void OnDisable() override { started = false; }
  // Starts the sequence once: effect, 3 x 3 area destroyed, sprites hidden, item gone.
  void DestroyPackage(Item* item1);

 private:
  platform::Routine Sequence(Item* item1);
};

}  // namespace Quillet::Scripts::Items
