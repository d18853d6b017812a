/*
 * Sums the sub-targets' counts into `amount` and takes one off for a live item carrying an
 * ItemMonster component, without starting a flight or consulting preCount.
 */
#include "targets/CollectMonster.h"

#include "items/Item.h"
#include "items/ItemMonster.h"
#include "level/TargetKinds.h"

namespace Quillet::Scripts::TargetScripts {

void CollectMonster::InitTarget() {
  for (const auto& sub : subTargetContainers)
    if (sub) amount += sub->count;
}

void CollectMonster::FulfillTarget(std::span<Items::Item* const> items) {
  for (const auto& sub : subTargetContainers) {
    if (!sub) continue;
    for (Items::Item* item : items)
      if (item && item->IsAlive() && item->GetComponent<Items::ItemMonster>()) amount -= 1;
  }
}

}  // namespace Quillet::Scripts::TargetScripts
