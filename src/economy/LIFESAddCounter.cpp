/*
 * Runs the shared life refill from a screen label. Each frame, once the clock has reported its
 * time and lives are below the cap, the economy controller first settles the time spent away, then
 * counts its timer down, and the label is rewritten from the result. Timer, lives and exit time
 * are static fields of InitScript, so the component itself holds little more than the startTimer
 * gate. Activation and resume close that gate, which forces a new elapsed-time check before
 * counting goes on. A second component repeats the finished label inside a longer phrase.
 */
#include "economy/LIFESAddCounter.h"

#include "economy/InitScript.h"
#include "economy/ServerTime.h"
#include "localisation/LocalizationManager.h"
#include "platform/Engine.h"
#include "platform/Template.h"

#include <cmath>
#include <cstdio>

namespace Quillet::Scripts::GUI {

using Core::InitScript;

float LIFESAddCounter::TimeLeft = 0;

// Fractions are floored, so 125.9 gives "02:05". Without hours the minutes run on past 59: 3725
// gives "62:05", against "01:02:05" with hours.
std::string LIFESAddCounter::Format(float secondsLeft, bool withHours) {
  const float t = secondsLeft > 0 ? secondsLeft : 0;  // a timer that ran below zero reads 00:00
  if (!withHours) {
    const float minutes = std::floor(t / 60);
    const float seconds = std::floor(t - minutes * 60);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", int(minutes), int(seconds));
    return buf;
  }
  const float hours = std::floor(t / 3600);
  const float minutes = std::floor((t - hours * 3600) / 60);
  const float seconds = std::floor(t - hours * 3600 - minutes * 60);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(hours), int(minutes), int(seconds));
  return buf;
}

Localization::LocalText LIFESAddCounter::Label(float secondsLeft, bool withHours, int lives, int cap) {
  if (lives < cap) return Localization::LocalText{Format(secondsLeft, withHours)};
  return Localization::Tr(Localization::TextId::Full);
}

void LIFESAddCounter::Awake() {
  if (!text) text = gameObject().GetComponent<platform::TextLabel>();
  // OnPause and OnQuit are static and not tied to this object's life, so the handlers test the
  // reference before use.
  platform::Ref<LIFESAddCounter> self(this);
  pause_ = InitScript::OnPause.Subscribe([self](bool paused) {
    if (self) self->OnApplicationPause(paused);
  });
  quit_ = InitScript::OnQuit.Subscribe([self] {
    if (self) self->OnApplicationQuit();
  });
}

void LIFESAddCounter::Start() {
  if (InitScript* s = InitScript::Instance.get()) TotalTimeForRestLife = s->RefillPeriod();
}

void LIFESAddCounter::OnEnable() { startTimer = false; }

void LIFESAddCounter::OnDestroy() {
  InitScript::OnPause.Unsubscribe(pause_);
  InitScript::OnQuit.Unsubscribe(quit_);
}

void LIFESAddCounter::OnApplicationPause(bool paused) {
  if (paused)
    InitScript::DateOfExit = InitScript::NowText();
  else
    startTimer = false;
}

void LIFESAddCounter::OnApplicationQuit() { InitScript::DateOfExit = InitScript::NowText(); }

void LIFESAddCounter::Update() {
  InitScript* economy = InitScript::Instance.get();
  if (!economy) return;
  const System::ServerTime* clock = System::ServerTime::THIS.get();
  if (!startTimer && clock && clock->dateReceived && InitScript::lifes < economy->CapOfLife) {
    // On false the gate stays shut, and the check runs again next frame if lives are still below
    // the cap.
    if (economy->CheckPassedTime()) startTimer = true;
  }
  if (startTimer) economy->TimeCount(platform::Time::deltaTime());
  if (text && gameObject().activeInHierarchy())
    Localization::Show(*text, Label(InitScript::RestLifeTimer, economy->TotalTimeForRestLifeHours > 0,
                                    InitScript::lifes, economy->CapOfLife));
}

void LifeTimerDouble::Update() {
  if (!text) text = gameObject().GetComponent<platform::TextLabel>();
  if (!counter) counter = scene().FindObjectOfType<LIFESAddCounter>();
  if (!text || !counter || !counter->text) return;
  const Localization::LocalText timer{counter->text->text, counter->text->textIds};
  Localization::Show(*text, Localization::Tr(Localization::TextId::NextLifeIn, timer));
}

}  // namespace Quillet::Scripts::GUI
