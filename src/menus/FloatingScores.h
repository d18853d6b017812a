#pragma once
// The points a match or a bonus scores, shown where it scored: a number that pops up over
// the field, rises a little and fades. The labels are kept in a small pool on one scene
// object and handed out again, oldest first when all are in the air, so a big chain costs
// no more than the pool holds. Nothing here touches the game's random generator or its
// play; a headless run without screens has no pool and shows nothing.
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Render.h"

#include <vector>

namespace Quillet::Scripts::Menus {

class FloatingScores : public platform::Component {
 public:
  static platform::Ref<FloatingScores> THIS;

  static constexpr int kPoolSize = 24;
  static constexpr float kSeconds = 0.8f;   // from pop-up to gone
  static constexpr float kRise = 0.75f;     // world units it rises in that time

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Shows `value` at the world point, in the colour of item colour `color` (another value:
  // gold, as for bonuses and blocks).
  void Show(int value, platform::Vector3 at, int color);

  // The labels in the air now (tests).
  int InTheAir() const;
  // The pool's labels, in the air or resting.
  const std::vector<platform::Ref<platform::TextLabel>>& labels() const { return labels_; }

 private:
  struct Flight {
    platform::Vector3 from;
    float age = 0;
    platform::Color color;
  };
  platform::TextLabel* Take();
  std::vector<platform::Ref<platform::TextLabel>> labels_;
  std::vector<Flight> flights_;
  size_t next_ = 0;
};

}  // namespace Quillet::Scripts::Menus
