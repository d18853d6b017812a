#pragma once
// The lives counter on screen: runs the life refill countdown of the economy controller
// and fills its label with the time to the next life ("02:05", "01:02:05" when the refill
// period has hours) or the language's "Full".
//
// The countdown starts only after the clock (ServerTime) has received its time and the
// elapsed-time check ran (InitScript::CheckPassedTime); it is off again after every
// activation and every resume of the application.
#include "localisation/Texts.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Render.h"

#include <cstdint>
#include <string>

namespace Quillet::Scripts::GUI {

class LIFESAddCounter : public platform::Component {
 public:
  // The label it fills (a TextLabel on the same object when not set).
  platform::Ref<platform::TextLabel> text;
  static float TimeLeft;
  float TotalTimeForRestLife = 1200;
  bool startTimer = false;

  // The label text for `secondsLeft` with `lives` of `cap`; hours shown when `withHours`.
  static std::string Format(float secondsLeft, bool withHours);
  static Localization::LocalText Label(float secondsLeft, bool withHours, int lives, int cap);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Update() override;
  // Resuming clears startTimer; pausing notes the exit time (not stored).
  void OnApplicationPause(bool paused);
  void OnApplicationQuit();

 private:
  uint64_t pause_ = 0, quit_ = 0;
};

// "+1 " + the translation of key 0 ("life after ") + " " + the lives counter's text.
class LifeTimerDouble : public platform::Component {
 public:
  platform::Ref<platform::TextLabel> text;        // its own label (same object when not set)
  platform::Ref<LIFESAddCounter> counter;         // the timer whose label it repeats (found when not set)
  void Update() override;
};

}  // namespace Quillet::Scripts::GUI
