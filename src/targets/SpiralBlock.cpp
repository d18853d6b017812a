/*
 * Measures progress by the active objects in the pool's spiral group, so the reached tests never
 * read `amount`. FulfillTarget still lowers `amount` and preCount at once, and sends each spiral
 * flying to the icon; the sub-target's own count drops on landing. The icon's number comes from
 * the live count as well, whatever sprite is asked for.
 */
#include "targets/SpiralBlock.h"

#include "items/Item.h"
#include "items/ObjectPooler.h"
#include "platform/Scene.h"
#include "targets/AnimateItems.h"
#include "targets/BlockTarget.h"
#include "targets/TargetGUI.h"
#include "level/TargetKinds.h"

#include <memory>

namespace Quillet::Scripts::TargetScripts {

namespace {

// The pool's grouping object of the spirals: a child of the pool, or anywhere in the
// scene when the pool keeps its groups elsewhere.
const platform::GameObject* SpiralGroup() {
  const Items::ObjectPooler* pool = Items::ObjectPooler::Instance.get();
  if (!pool) return nullptr;
  for (const platform::GameObject* child : pool->transform().children())
    if (child && child->IsAlive() && child->name == SpiralBlock::kPoolGroup) return child;
  return pool->scene().Find(SpiralBlock::kPoolGroup, true);
}

}  // namespace

int SpiralBlock::GetDestinationCount() {
  const platform::GameObject* group = SpiralGroup();
  if (!group) return 0;
  int n = 0;
  // An inactive child is not on a field and is passed over: a group of five children with two
  // active gives 2.
  for (const platform::GameObject* child : group->transform().children())
    if (child && child->IsAlive() && child->activeSelf()) ++n;
  return n;
}

void SpiralBlock::InitTarget() { BlockCounts::SetFirstCount(*this, 2); }

void SpiralBlock::FulfillTarget(std::span<Items::Item* const> items) {
  for (const auto& sub : subTargetContainers) {
    if (!sub) continue;
    for (Items::Item* item : items) {
      if (!item || !item->IsAlive() || item->currentType != ItemsTypes::SPIRAL) continue;
      amount -= 1;
      sub->preCount -= 1;
      const platform::Vector3 scale = item->transform().localScale();
      // The callback may run after the sub-target has been released; the weak pointer then fails
      // to lock and the landing changes nothing.
      std::weak_ptr<TargetSystem::SubTargetContainer> counted = sub;
      // The icon is found by its fixed sprite name, not by the sub-target's colour.
      const platform::Vector2 icon = TargetSystem::TargetGUI::GetTargetGUIPosition(kIconSprite);
      System::AnimateItems::InitAnimation(&item->gameObject(), icon, {scale.x, scale.y}, [counted] {
        if (auto s = counted.lock()) s->changeCount(-1);
      });
    }
  }
}

}  // namespace Quillet::Scripts::TargetScripts
