#pragma once
// target interface stable
// The collect flight: a short-lived scene object that carries a copy of a collected
// thing's picture along a curve to its goal icon, spinning and shrinking, and then runs
// its callback. The turn end waits until no flight is in the air.
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quillet::Scripts::System {

class AnimateItems : public platform::Component {
 public:
  std::function<void()> callBack;

  ~AnimateItems() override;
  void OnDestroy() override;

  // Starts a flight of a copy of `obj`'s picture from its world position to `pos`,
  // at `scale`. `sprite`: the picture to show (none: taken from `obj` — its colour
  // component's sprite renderer, its own, or its first child's). Returns the flight (null
  // when there is no scene or no object).
  static AnimateItems* InitAnimation(platform::GameObject* obj, platform::Vector2 pos, platform::Vector2 scale,
                                     std::function<void()> callBack,
                                     std::optional<std::string> sprite = std::nullopt);

  // The flights in the air now, oldest first.
  static std::vector<platform::Ref<platform::GameObject>> Flights();
  static bool AnyInTheAir();

 private:
  platform::Routine Fly(platform::Vector2 pos, platform::Vector2 scale);
  bool listed_ = false;
};

}  // namespace Quillet::Scripts::System
