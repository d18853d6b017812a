#pragma once
// interface stable
// The marmalade: the bonus that does not hit its neighbours. Destroyed, it launches its
// flies (MarmaladeFly, template children), each of which seeks the most useful target on
// the field, flies to it and destroys it, or turns it into the kind that was swapped with
// the marmalade. The marmalade stays on its cell, marked destroying, until every fly has
// landed; then it leaves the field.
#include "items/ItemKind.h"

#include <vector>

namespace Quillet::Scripts::Items {

class MarmaladeFly;

class ItemMarmalade : public ItemKind {
 public:
  ItemMarmalade();

  bool noMarmaladeLaunch = false;   // set by the two-multicolour sweep: no flies
  bool destroyStarted = false;      // the flies have been launched once
  std::vector<platform::Ref<MarmaladeFly>> marmalades;

  void Awake() override;
  void KeptHandles(platform::HandleList& out) const override {
    Item::KeptHandles(out);
    for (const auto& f : marmalades) platform::Keep(out, f);
  }
  void OnDisable() override;
  void InitItem() override;
  void Check(Item* item1, Item* item2) override;
  void Destroy(Item* item1, Item* item2) override;
  // Launches every fly, carrying `itemsType` (plain, striped or package) to its target.
  void CreateMarmalade(ItemsTypes itemsType);

 private:
  platform::Routine WaitForReachTarget();
};

}  // namespace Quillet::Scripts::Items
