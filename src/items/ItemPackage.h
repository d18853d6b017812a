#pragma once
// interface stable
// The item kind PACKAGE. Destroyed, it blows up the 3 x 3 block around its square (the
// explosion sequence of ItemDestroyAnimation, with a fall blocker while it runs).
// Swapped with another package both go off; with a striped or multicolour item the
// partner resolves the pair.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemPackage : public ItemKind, public ILongDestroyable {
 public:
  // Order among long destructions (template setting "priority").
  int priority = 0;
  // Template setting "canBeStarted"; the explosion sequence sets it while it runs.
  bool canBeStarted = false;

  ItemPackage();
  void Destroy(Item* item1, Item* item2) override;
  void Check(Item* item1, Item* item2) override;
  void Configure(platform::Settings& s) override;

  void SecondPartDestroyAnimation(std::function<void()> callback) override { secondPart_ = std::move(callback); }
  bool CanBeStarted() const override { return canBeStarted; }
  bool IsAnimationFinished() const override { return animationFinished; }
  int GetPriority() const override { return priority; }

 private:
  std::function<void()> secondPart_;
};

}  // namespace Quillet::Scripts::Items
