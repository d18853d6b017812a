#pragma once
// The bonus wheel on the map: a wheel of reward slots (gems or boosters) that spins on a
// 2-D body. The first spin of an allowance is free, the next ones cost gems by `spinPrice`;
// when the allowance is used up the map's wheel button is hidden until 24 hours after the
// last spin ("Spinned" counts the spins, "Spin" is when the last was).
//
// A spin: driven at `velocity` degrees a second for `stoptime` plus up to 2 seconds,
// released to slow down, read 3 seconds later: the winner is the slot highest on screen
// (ties: the rightmost); gems go through AddGems, boosters through BuyBoost at no price.
#include "economy/ServerTime.h"
#include "level/GameTypes.h"
#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Render.h"
#include "platform/Routine.h"

#include <string>
#include <vector>

namespace Quillet::Scripts::GUI::BonusSpin {

class RewardWheel : public platform::Component {
 public:
  BoostType type = BoostType::None;   // None: gems
  int count = 1;
  std::string description;            // a booster's name as shown
  void Configure(platform::Settings& s) override;
};

// The pointer above the wheel: it clicks on every peg that passes it.
class Tongue : public platform::Component {
 public:
  std::string clip = "click";
  void Configure(platform::Settings& s) override;
  void Click();
};

class BonusSpins : public platform::Component {
 public:
  platform::Ref<platform::GameObject> wheel;
  bool spin = false, stopspin = false;
  platform::Ref<platform::GameObject> coins;
  std::vector<platform::Ref<RewardWheel>> boosts;
  platform::Ref<platform::Rigidbody2D> rb;
  float velocity = -3000.f;
  float stoptime = 3.f;
  platform::Ref<platform::GameObject> rewardWindow;
  platform::Ref<platform::TextLabel> priceButton;
  std::vector<int> spinPrice{0, 10, 20};
  platform::Ref<platform::GameObject> closeButton;
  platform::Ref<platform::GameObject> spinButton;
  platform::Ref<Tongue> tongue;
  int pegs = 8;   // pegs around the rim, one between each two slots
  static platform::Event<> OnSpin;

  void OnEnable() override;
  void FixedUpdate() override;
  void BuyStartSpin();
  void StartSpin();
  // Reads the winning slot and pays it; the winner, or null.
  RewardWheel* CheckSpin();
  // The price of the next spin of the allowance (0: free).
  int NextPrice() const;
  static std::string FreeText();

 private:
  platform::Routine SpinCor();
  int lastPeg_ = 0;
};

// The map's button that opens the wheel window.
class BonusSpinButton : public platform::Component {
 public:
  platform::Ref<platform::GameObject> spin;   // the wheel window
  int allowance = 3;                           // spins before the button hides

  void Start() override;
  void OnDestroy() override;
  void OnClick();
  void OnSpin();
  void SetDate();
  // Shows or hides the button (the object this is on) and renews the allowance.
  void CheckSpin();

 private:
  platform::Subscription<> date_, spun_;
};

}  // namespace Quillet::Scripts::GUI::BonusSpin
