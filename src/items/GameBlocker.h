#pragma once
// turn interface stable
// A fall blocker: while one exists (LevelManager::StopFall), no item falls. It joins the
// level controller's blocker list on its first frame and leaves it when its object is
// deactivated, which also removes the component.
#include "platform/GameObject.h"

namespace Quillet::Scripts::Items {

class GameBlocker : public platform::Component {
 public:
  // A blocker holds falls while its item's destruction runs. One whose item is not being
  // destroyed for this long (a combination that left it on the field) lets falls go on,
  // so that the field cannot freeze for good.
  static constexpr float kIdleRelease = 2.f;

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Leave();
  bool joined_ = false;
  float idle_ = 0;
};

}  // namespace Quillet::Scripts::Items
