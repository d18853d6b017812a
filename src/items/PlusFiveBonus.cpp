/*
 * Collects a time bonus once: the bonus's object leaves its item, plays its animation and raises
 * the level's limit.
 */
#include "items/PlusFiveBonus.h"

#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "platform/Animator.h"
#include "platform/Engine.h"

namespace Quillet::Scripts::Items {

void PlusFiveBonus::Awake() {
  if (!sprite) sprite = &gameObject();
}

void PlusFiveBonus::Destroy() {
  // A second call must not add another five or schedule the object's removal again.
  if (collected) return;
  collected = true;
  platform::GameObject* obj = sprite ? sprite : &gameObject();
  obj->transform().SetParent(nullptr, true);
  if (auto* a = obj->GetComponentInChildren<platform::Animator>(true)) a->SetTrigger("collect");
  platform::Destroy(obj, 1.f);
  auto* lm = Core::LevelManager::THIS.get();
  if (lm && lm->levelData && Core::LevelManager::GetGameStatus() == GameState::Playing) lm->levelData->limit += 5;
}

}  // namespace Quillet::Scripts::Items
