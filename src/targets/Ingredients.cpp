/*
 * Collects ingredients by comparing sprites: the live items on the bottom row are matched against
 * each sub-target's icon. A counted match lowers `amount` and the sub-target's preCount and raises
 * the counter of the field in play, all at once; the sub-target's count follows when the flight
 * lands. The whole target is judged by `amount`, a single field by its own counter.
 */
#include "targets/Ingredients.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "turn/LevelManager.h"
#include "platform/Render.h"
#include "targets/AnimateItems.h"
#include "targets/BlockTarget.h"
#include "targets/TargetGUI.h"
#include "level/TargetKinds.h"

#include <memory>

namespace Quillet::Scripts::TargetScripts {

void Ingredients::ResetFieldCounters() {
  const Core::LevelManager* lm = Core::LevelManager::THIS.get();
  fulledCountPerLevel.assign(lm ? lm->fieldBoards.size() : 0, 0);
}

void Ingredients::InitTarget() {
  for (const auto& sub : subTargetContainers)
    if (sub) amount += sub->count;
  // The total is fixed here, before any collection lowers `amount`: sub-targets of 2 and 3 add 5
  // to it, and GetDestinationCount keeps reporting the sum.
  destAmount = amount;
  ResetFieldCounters();
}

int Ingredients::GetCount(const std::string& spriteName) {
  for (const auto& sub : subTargetContainers)
    if (sub && !sub->extraObject.empty() && sub->IconSprite() == spriteName) return sub->count;
  return 0;
}

bool Ingredients::IsTargetReachedSublevel() {
  const int f = BlockCounts::CurrentFieldIndex();
  // No field in play, or no counter for it yet, reads as not reached instead of indexing outside
  // the vector.
  if (f < 0 || size_t(f) >= fulledCountPerLevel.size()) return false;
  return fulledCountPerLevel[size_t(f)] >= GetDestinationCountSublevel();
}

void Ingredients::CheckTargetItemsAfterDestroy() {
  // The fields may not have existed yet when the target was initialised.
  if (fulledCountPerLevel.empty()) ResetFieldCounters();
  Level::FieldBoard* field = BlockCounts::CurrentField();
  if (!field) return;
  const std::vector<Blocks::Square*> bottom = field->GetBottomRow();
  for (const auto& sub : subTargetContainers) {
    if (!sub) continue;
    const std::string icon = sub->IconSprite();
    for (Blocks::Square* cell : bottom) {
      Items::Item* item = cell ? cell->item : nullptr;
      if (!item || !item->IsAlive()) continue;
      const auto& renderers = item->sprRenderer();
      const std::string name = renderers.empty() || !renderers.front() ? std::string() : renderers.front()->sprite;
      if (name != icon) continue;
      if (sub->preCount > 0) {
        const int f = BlockCounts::CurrentFieldIndex();
        // The guard covers the per-field counter alone; `amount` and preCount still fall when this
        // field has no counter.
        if (f >= 0 && size_t(f) < fulledCountPerLevel.size()) fulledCountPerLevel[size_t(f)] += 1;
        amount -= 1;
        sub->preCount -= 1;
        const platform::Vector3 scale = item->transform().localScale();
        std::weak_ptr<TargetSystem::SubTargetContainer> counted = sub;
        // The flight is given the item's own object, so it starts before DestroyBehaviour takes
        // the item away.
        System::AnimateItems::InitAnimation(&item->gameObject(), TargetSystem::TargetGUI::GetTargetGUIPosition(name),
                                            {scale.x, scale.y}, [counted] {
                                              if (auto s = counted.lock()) s->changeCount(-1);
                                            });
      }
      // Counted or not (its sub-target is complete), the ingredient leaves the field.
      item->DestroyBehaviour();
    }
  }
}

}  // namespace Quillet::Scripts::TargetScripts
