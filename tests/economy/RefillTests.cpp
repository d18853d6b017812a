// The life refill: time away, the countdown, the labels, and a clock that cannot be asked.
#include "economy/EconomyFixture.h"
#include "http/HttpTestSupport.h"
#include "localisation/LocalizationManager.h"

#include <nlohmann/json.hpp>

namespace economy_test {
namespace {

using Quillet::Scripts::GUI::LifeTimerDouble;

// 3 of 5 lives and a 960 s period: back within 1920 s nothing is added and the countdown
// goes on from the stored timer; later the lives are full and the timer is 0.
struct AwayCase {
  const char* name;
  int minutesAway;
  int lives;
  float timer;
  bool counting;
  const char* label;  // prefix of the counter's label
  friend void PrintTo(const AwayCase& c, std::ostream* os) { *os << c.name; }
};

class ReturningPlayer : public ::testing::TestWithParam<AwayCase> {};

TEST_P(ReturningPlayer, TimeAwayRefillsOnlyPastTheWholePeriod) {
  const AwayCase& c = GetParam();
  EconomyWorld w;
  w.Returning(0, 3, 500, "2030-05-06 12:00:00");
  w.now = At(2030, 5, 6, 12, c.minutesAway, 0);
  w.Economy();
  LIFESAddCounter* counter = w.Counter();
  ASSERT_TRUE(w.ClockReady());
  w.engine->RunFrames(3);
  EXPECT_EQ(InitScript::lifes, c.lives);
  EXPECT_EQ(PlayerPrefs::GetInt("Lifes"), c.lives);
  EXPECT_NEAR(InitScript::RestLifeTimer, c.timer, 0.1f);
  EXPECT_EQ(counter->startTimer, c.counting);
  EXPECT_EQ(counter->text->text.rfind(c.label, 0), 0u) << counter->text->text;
}

INSTANTIATE_TEST_SUITE_P(Away, ReturningPlayer,
                         ::testing::Values(AwayCase{"TenMinutes", 10, 3, 500, true, "08:19"},
                                           AwayCase{"ThirtyTwoMinutes", 32, 3, 500, true, "08:19"},
                                           AwayCase{"FortyMinutes", 40, 5, 0, false, "Full"}),
                         [](const ::testing::TestParamInfo<AwayCase>& i) { return std::string(i.param.name); });

// The clock is fetched once, at start: an hour of play later the exit stored is an hour
// later too, so the next launch does not count the session as time away.
TEST(ExitTime, ALongSessionIsNotTimeAway) {
  EconomyWorld w;
  w.Returning(0, 3, 500, "2030-05-06 11:59:00");
  InitScript* e = w.Economy();
  ASSERT_TRUE(w.ClockReady());
  w.now = At(2030, 5, 6, 13, 0, 0);
  InitScript::ApplicationPause(true);
  EXPECT_EQ(PlayerPrefs::GetString("DateOfExit"), "2030-05-06 13:00:00");
  EXPECT_EQ(ServerTime::THIS->serverTime.ToString(), "2030-05-06 12:00:00") << "the fetched time stays as fetched";
  (void)e;
}

TEST(Countdown, AddsALifeWhenItRunsOutAndRestarts) {
  EconomyWorld w;
  w.Returning(0, 3, 2.5f, w.now.ToString());
  InitScript* e = w.Economy();
  w.Counter();
  ASSERT_TRUE(w.ClockReady());
  w.engine->RunSeconds(2.f);
  EXPECT_EQ(InitScript::lifes, 4);
  EXPECT_NEAR(InitScript::RestLifeTimer, 960.f, 1.f);

  // With full lives the timer falls on; the next count-down restarts the period.
  InitScript::lifes = 5;
  InitScript::RestLifeTimer = 0.5f;
  e->TimeCount(1.f);
  EXPECT_FLOAT_EQ(InitScript::RestLifeTimer, -0.5f);
  e->TimeCount(1.f);
  EXPECT_FLOAT_EQ(InitScript::RestLifeTimer, 959.f);
  e->ResetTimer();
  EXPECT_FLOAT_EQ(InitScript::RestLifeTimer, 960.f);
}

TEST(Countdown, OffAfterResumeUntilTheCheckRanAgain) {
  EconomyWorld w;
  w.Returning(0, 3, 500, w.now.ToString());
  w.Economy();
  LIFESAddCounter* counter = w.Counter();
  ASSERT_TRUE(w.ClockReady());
  w.engine->RunFrames(2);
  ASSERT_TRUE(counter->startTimer);
  w.now = At(2030, 5, 6, 12, 5, 0);
  InitScript::ApplicationPause(true);
  EXPECT_EQ(InitScript::DateOfExit, "2030-05-06 12:05:00") << "the last fetch plus the time since";
  InitScript::ApplicationPause(false);
  EXPECT_FALSE(counter->startTimer);
  w.engine->RunFrames(1);
  EXPECT_TRUE(counter->startTimer);
}

struct LabelCase {
  float seconds;
  bool hours;
  int lives;
  const char* text;
};

TEST(Labels, TimeLeftOrFull) {
  for (const LabelCase& c : {LabelCase{3725, true, 3, "01:02:05"}, LabelCase{125, false, 3, "02:05"},
                             LabelCase{125.9f, false, 4, "02:05"}, LabelCase{3725, false, 4, "62:05"},
                             LabelCase{-3, false, 4, "00:00"}, LabelCase{125, false, 5, "Full"}})
    EXPECT_EQ(LIFESAddCounter::Label(c.seconds, c.hours, c.lives, 5).text, c.text) << c.seconds;
}

TEST(Labels, DoubleLabelRepeatsTheTimer) {
  EconomyWorld w;
  w.Returning(0, 3, 125.5f, w.now.ToString());
  w.Economy([](InitScript& e) { e.TotalTimeForRestLifeHours = 0; });
  w.Counter();
  platform::GameObject* go = w.engine->scene().CreateObject("LifeTimerDouble");
  auto* label = go->AddComponent<platform::TextLabel>();
  go->AddComponent<LifeTimerDouble>();
  auto& dic = Quillet::Scripts::Localization::LocalizationManager::_dic;
  const auto saved = dic;
  dic = {{1, "Play"}};  // a table without key 0: the English file's text is used
  w.engine->RunFrames(1);
  EXPECT_EQ(label->text, "+1 life in 02:05");
  dic = {{0, "{0} until the next life"}};  // the language puts the timer where it wants it
  w.engine->RunFrames(1);
  EXPECT_EQ(label->text.rfind("02:0", 0), 0u) << label->text;
  EXPECT_NE(label->text.find(" until the next life"), std::string::npos) << label->text;
  dic = saved;
}

// A time service that answers garbage, or does not answer: the local clock is used, and
// until the clock has a time the countdown waits and the label shows the stored timer.
struct ClockCase {
  const char* name;
  const char* path;
  double timeout;
  bool hangs;
  friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
};

class BadTimeService : public ::testing::TestWithParam<ClockCase> {
 protected:
  BadTimeService() : cert_(dir_.path() / "certs", "trusted"), server_(cert_) {
    server_.server().Get("/garbage/gettime.php", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>tomorrow, perhaps</html>", "text/html");
    });
    server_.server().Get("/hang/gettime.php", [this](const httplib::Request&, httplib::Response& res) {
      server_.gate().Wait(std::chrono::seconds(20));
      res.set_content("2024-03-01 12:34:56", "text/plain");
    });
    server_.Start();
  }
  http_test::TempDir dir_;
  http_test::TestCertificate cert_;
  http_test::TestServer server_;
};

TEST_P(BadTimeService, RefillRunsOnTheLocalClock) {
  const ClockCase& c = GetParam();
  EconomyWorld w;
  const auto content = dir_.path() / "content";
  nlohmann::json j = {{"timeServer", {{"url", server_.base() + c.path}, {"connectTimeout", 1}, {"timeout", c.timeout}}},
                      {"caFile", cert_.file().string()}};
  http_test::WriteFile(content / "Scriptable" / "Services.json", j.dump(2));
  platform::Resources::SetRoot(content);

  w.Returning(0, 3, 500, "2030-05-06 12:00:00");
  w.now = At(2030, 5, 6, 12, 40, 0);
  w.Economy();
  LIFESAddCounter* counter = w.Counter();
  w.engine->RunFrames(2);
  if (c.hangs) {
    EXPECT_FALSE(ServerTime::THIS->dateReceived);
    EXPECT_FALSE(counter->startTimer) << "no clock time yet";
    EXPECT_EQ(counter->text->text, "08:20") << "the stored timer is shown";
    EXPECT_EQ(InitScript::lifes, 3);
  }

  http_test::StepUntil(*w.engine, [] { return ServerTime::THIS->dateReceived; });
  ASSERT_TRUE(ServerTime::THIS->dateReceived);
  EXPECT_EQ(ServerTime::THIS->source(), ServerTime::Source::LocalClock);
  w.engine->RunFrames(2);
  EXPECT_EQ(InitScript::lifes, 5) << "40 minutes away on the local clock";
  // (This content folder has no language files: the label has the text "Full" stands for.)
  EXPECT_EQ(counter->text->textIds, std::vector<int>{int(Quillet::Scripts::Localization::TextId::Full)});
  w.engine.reset();  // the clock's request goes before the server
}

INSTANTIATE_TEST_SUITE_P(Answers, BadTimeService,
                         ::testing::Values(ClockCase{"Garbage", "/garbage", 5, false},
                                           ClockCase{"Hangs", "/hang", 1, true}),
                         [](const ::testing::TestParamInfo<ClockCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace economy_test
