/*
 * Keeps this component's pointer in the level controller's `_stopFall` list from Start until
 * Leave, which the idle timeout, disabling and destruction all reach.
 */
#include "items/GameBlocker.h"

#include "items/Item.h"
#include "turn/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"

#include <algorithm>

namespace Quillet::Scripts::Items {

void GameBlocker::Start() {
  auto* lm = Core::LevelManager::THIS.get();
  if (!lm || joined_) return;
  lm->_stopFall.push_back(this);
  joined_ = true;
}

void GameBlocker::Update() {
  const Item* item = GetComponent<Item>();
  if (!item || item->destroying) {
    // Only an unbroken idle stretch counts: 1.5 s idle, then one frame of destruction, starts
    // again from 0.
    idle_ = 0;
    return;
  }
  idle_ += platform::Time::deltaTime();
  if (idle_ < kIdleRelease) return;
  platform::Log::Warn("fall blocker on '{}' released: its item stayed on the field", gameObject().name);
  Leave();
  scene().Destroy(this);
}

// `joined_` makes repeated calls harmless, and the erase keeps a dangling pointer out of the list.
void GameBlocker::Leave() {
  if (!joined_) return;
  joined_ = false;
  if (auto* lm = Core::LevelManager::THIS.get()) std::erase(lm->_stopFall, this);
}

void GameBlocker::OnDisable() {
  Leave();
  scene().Destroy(this);
}

void GameBlocker::OnDestroy() { Leave(); }

}  // namespace Quillet::Scripts::Items
