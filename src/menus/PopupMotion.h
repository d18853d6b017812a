#pragma once
// Pop-ups open and close with a short motion. Opening: the pop-up grows from a little
// smaller to its size with a slight overshoot while its dim backdrop fades in. Closing: the
// pop-up is hidden at once (the game and the buttons see it closed in that very frame), and
// a picture of it, without buttons, shrinks and fades out in its place.
//
// The motion runs on unscaled time (the pause stops the game's clock) and never holds up
// input: the buttons answer from the first frame, only their pictures move, and the
// closing picture takes no presses.
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Render.h"

#include <vector>

namespace Quillet::Scripts::Menus {

class PopupMotion : public platform::Component {
 public:
  static constexpr float kOpenSeconds = 0.22f;
  static constexpr float kCloseSeconds = 0.16f;
  static constexpr float kOpenFrom = 0.82f;   // the pop-up's scale when it appears
  static constexpr float kCloseTo = 0.9f;     // its picture's scale when it is gone

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Opening: 0 when it appears, 1 once it stands at its size.
  float opened() const { return opened_; }
  // The scale the pop-up shows at `k` of its opening (0..1): grows past 1 a little, settles.
  static float OpeningScale(float k);

 private:
  void Apply();
  void LeaveAfterimage();

  float age_ = 0;
  float opened_ = 1;
  platform::Vector3 restScale_{1, 1, 1};
  float backdropAlpha_ = -1;
  platform::Ref<platform::GameObject> afterimage_;
  uint64_t afterimageFrame_ = ~uint64_t(0);
};

// The closing picture of a pop-up: copies of its pictures and texts that shrink and fade,
// then go.
class PopupAfterimage : public platform::Component {
 public:
  void Update() override;

  struct Part {
    platform::Ref<platform::SpriteRenderer> sprite;
    platform::Ref<platform::TextLabel> text;
    float alpha = 1;
    float outlineAlpha = 1;
  };
  std::vector<Part> parts;
  platform::Vector3 restScale{1, 1, 1};

 private:
  float age_ = 0;
};

}  // namespace Quillet::Scripts::Menus
