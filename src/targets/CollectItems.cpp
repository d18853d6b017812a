/*
 * Turns the sub-targets' counts into one `amount` still needed, then takes off one for each live,
 * colourable item whose colour a sub-target still wants. The reached tests read only `amount`, so
 * they do not wait for a flight to land. GetCount serves the icons and reads the sub-target
 * counts, which lag behind until landing.
 */
#include "targets/CollectItems.h"

#include "items/IColorableComponent.h"
#include "items/Item.h"
#include "targets/AnimateItems.h"
#include "targets/TargetGUI.h"
#include "level/TargetKinds.h"

namespace Quillet::Scripts::TargetScripts {

void CollectItems::InitTarget() {
  for (const auto& sub : subTargetContainers)
    if (sub) amount += sub->count;
}

int CollectItems::GetCount(const std::string& spriteName) {
  for (const auto& sub : subTargetContainers)
    if (sub && !sub->extraObject.empty() && sub->IconSprite() == spriteName) return sub->count;
  return CountTarget();
}

void CollectItems::FulfillTarget(std::span<Items::Item* const> items) {
  for (const auto& sub : subTargetContainers) {
    if (!sub) continue;
    for (Items::Item* item : items) {
      if (!item || !item->IsAlive() || !item->colorableComponent) continue;
      // preCount caps the collection: with preCount 2 and three matching items, the first two
      // lower `amount` and fly, and the third is skipped.
      if (sub->color != item->colorableComponent->color || sub->preCount <= 0) continue;
      amount -= 1;
      sub->preCount -= 1;
      const platform::Vector3 scale = item->transform().localScale();
      // Held weakly, so a flight that lands after the sub-target is gone changes nothing.
      std::weak_ptr<TargetSystem::SubTargetContainer> counted = sub;
      System::AnimateItems::InitAnimation(&item->gameObject(), TargetSystem::TargetGUI::GetTargetGUIPosition(sub->color),
                                          {scale.x, scale.y}, [counted] {
                                            if (auto s = counted.lock()) s->changeCount(-1);
                                          });
    }
  }
}

}  // namespace Quillet::Scripts::TargetScripts
