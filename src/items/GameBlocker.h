#pragma once
// turn interface stable
// A fall blocker: while one exists (LevelManager::StopFall), no item falls. It joins the
// level controller's blocker list on its first frame and leaves it when its object is
// deactivated, which also removes the component.
#include "platform/GameObject.h"

namespace Quillet::Scripts::Items {

class GameBlocker : public platform::Component {
 public:
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Leave();
  bool joined_ = false;
};

}  // namespace Quillet::Scripts::Items
