#include "items/GameBlocker.h"

#include "level/LevelManager.h"
#include "platform/Scene.h"

#include <algorithm>

namespace Quillet::Scripts::Items {

GD_REGISTER_COMPONENT(GameBlocker);

void GameBlocker::Start() {
  auto* lm = Core::LevelManager::THIS.get();
  if (!lm || joined_) return;
  lm->_stopFall.push_back(this);
  joined_ = true;
}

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
