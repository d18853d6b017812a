#pragma once
// The daily reward: a calendar of seven gem rewards, one claimed a day ("LatestDay", the
// index of the last claimed day, and "DateReward", when). The map offers the window when
// a full day has passed since the last claim; claiming pays the day's gems, or ten times
// as many after a rewarded video.
//
// DayReward is one tile: its look (claimed, to claim today, ahead), the gem amount in its
// `count` label and the day's number. DailyReward lays the tiles out from the stored
// streak by the clock of ServerTime.
#include "economy/ServerTime.h"
#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Render.h"

#include <string>
#include <vector>

namespace Quillet::Scripts::GUI {

class DayReward : public platform::Component {
 public:
  platform::Ref<platform::GameObject> check;        // the tick
  platform::Ref<platform::SpriteRenderer> image;    // the tile
  std::string CurrentDay = "button_green", AheadDay = "panel_dark", PassedDay = "panel";
  platform::Ref<platform::TextLabel> count;          // the day's gem amount
  platform::Ref<platform::TextLabel> textday;
  platform::Color colorCurrent{1, 1, 1, 1}, colorPassed{0.45f, 0.4f, 0.5f, 1}, colorAhead{0.85f, 0.85f, 0.95f, 1};
  int day = 1;

  void OnEnable() override;
  void SetPassedDay();
  void SetCurrentDay();
  void SetDayAhead();
  int Gems() const;

 private:
  void Look(const std::string& sprite, platform::Color c, bool ticked);
};

class DailyReward : public platform::Component {
 public:
  std::vector<platform::Ref<DayReward>> days;   // seven, in calendar order
  platform::Ref<platform::TextLabel> description;
  int currentDay = 0;

  void OnEnable() override;
  void OnDisable() override;
  // Lays the calendar out by the clock's time (nothing without it).
  void CheckDaily();
  void Ok();
  void OkX10();

  // The index of the last claimed day that still counts: the streak restarts after the
  // last tile, and when the weekday rule says a week has turned (Sunday 0 ... Saturday 6).
  static int Streak(int latest, const System::DateTime& last, const System::DateTime& now);
  // Whether the map offers the window: never claimed, or a full day since the last claim.
  static bool OfferDue(const std::string& dateReward, const System::DateTime& now);
  static int Weekday(const System::DateTime& t);

 private:
  void Claim(int times);
  platform::Subscription<> x10_;
};

}  // namespace Quillet::Scripts::GUI
