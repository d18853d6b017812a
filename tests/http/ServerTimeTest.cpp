// The economy's clock: what it makes of each answer of the time service (and of no
// answer), when it fetches, how it reports, and the date-time texts it reads.
#include "economy/ServerTime.h"
#include "http/HttpTestSupport.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

using http_test::ClosedPort;
using http_test::StepUntil;
using http_test::TempDir;
using http_test::TestCertificate;
using http_test::TestServer;
using Quillet::Scripts::System::DateTime;
using Quillet::Scripts::System::ServerTime;

namespace {

// FromCivil's result is dereferenced unchecked, so pass only dates and times that exist.
DateTime At(int y, int mo, int d, int h, int mi, int s) { return *DateTime::FromCivil({y, mo, d, h, mi, s}); }

// The device's clock, within a day and a half of the service's answers below.
const DateTime kDeviceNow = At(2024, 3, 1, 20, 8, 9);

// Each test gets its own server, engine and content directory. The clock under test finds the
// server only through the settings file that UseHost writes, so a test calls Serve and UseHost
// first and MakeClock after.
class ServerTimeTest : public ::testing::Test {
 protected:
  ServerTimeTest() : cert_(dir_.path() / "certs", "trusted"), server_(cert_) {
    // Runs on one of the server's threads while Serve runs on the test's thread, hence the lock
    // around status_ and body_.
    server_.server().Get("/gettime.php", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard g(m_);
      res.status = status_;
      res.set_content(body_, "text/plain");
    });
    // Holds the answer until the gate opens or 20 seconds pass, longer than the timeouts the tests
    // set. TestServer::Stop opens the gate, so teardown does not sit out the 20 seconds.
    server_.server().Get("/slow/gettime.php", [this](const httplib::Request&, httplib::Response& res) {
      server_.gate().Wait(std::chrono::seconds(20));
      res.set_content("2024-03-01 12:34:56", "text/plain");
    });
    server_.Start();
    // A fixed device clock lets the fallback be compared for exact equality and gives the 36-hour
    // window fixed edges.
    ServerTime::SetWallClock([] { return kDeviceNow; });
    ServerTime::developmentRun = false;
    platform::Resources::SetRoot(dir_.path() / "content");
    Serve(200, "2024-03-01 12:34:56");
    UseHost(server_.base());
  }
  ~ServerTimeTest() override {
    engine_.reset();   // the clock goes before the server and the settings it used
    // The wall clock, the development flag and the resource root are static and outlive the
    // fixture, so they are put back here for the next test.
    ServerTime::SetWallClock({});
    ServerTime::developmentRun = false;
    platform::Resources::SetRoot(GD_CONTENT_DIR);
  }

  // Changes what later requests to /gettime.php get. Both values change under one lock, so no
  // answer pairs a new status with an old body.
  void Serve(int status, std::string body) {
    std::lock_guard g(m_);
    status_ = status;
    body_ = std::move(body);
  }
  // Writes the service settings the clock reads when it fetches.
  void UseHost(const std::string& url, double timeout = 5, const std::filesystem::path& ca = {}) {
    // The connect timeout follows the total but stops at 2 seconds: a timeout of 5 gives 2 and 5,
    // while 0.3 gives 0.3 for both. An empty `ca` means the fixture's own certificate, which makes
    // server_ trusted.
    nlohmann::json j = {{"timeServer", {{"url", url}, {"connectTimeout", std::min(timeout, 2.0)}, {"timeout", timeout}}},
                        {"caFile", (ca.empty() ? cert_.file() : ca).string()}};
    http_test::WriteFile(dir_.path() / "content" / "Scriptable" / "Services.json", j.dump(2));
  }

  // On an active object the fetch starts inside AddComponent, so the settings and the served
  // answer must be in place before this call.
  ServerTime* MakeClock(const std::string& name = "ServerTime") {
    return engine_->scene().CreateObject(name)->AddComponent<ServerTime>();
  }
  // Steps until the clock has reported; returns the frames it took.
  int Settle(ServerTime* clock) { return StepUntil(*engine_, [&] { return clock->dateReceived; }); }

  // The order of the members matters: cert_ writes its PEM file below dir_, and server_ is built
  // from cert_. Destruction runs the other way, so the directory goes last.
  TempDir dir_;
  TestCertificate cert_;
  TestServer server_;
  // Held by pointer so that the destructor can drop the engine, and the clocks in it, ahead of the
  // other members.
  std::unique_ptr<platform::Engine> engine_ = std::make_unique<platform::Engine>();
  platform::LogCapture log_;
  int events_ = 0;
  // The event is static, so this counts the reports of whichever clock sends them, and it is in
  // place before a test makes its first clock.
  platform::Subscription<> counting_{ServerTime::OnDateReceived, [this] { ++events_; }};
  std::mutex m_;
  int status_ = 200;
  std::string body_;
};

// One answer of the service and what the clock must make of it. An empty `logged` skips the log
// check.
struct AnswerCase {
  const char* name;
  int status;
  std::string body;
  std::optional<DateTime> serverTime;   // none: the device's clock
  std::string timeText;                 // kept when the answer was used
  std::string logged;                   // a part of the line saying why the answer was not used
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
  // raw bytes of the struct.
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

// ServerTimeTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ServerTimeAnswerTest : public ServerTimeTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ServerTimeAnswerTest, TakesAReadableAnswerAndElseTheDeviceClock) {
  const auto& c = GetParam();
  Serve(c.status, c.body);
  ServerTime* clock = MakeClock();
  EXPECT_TRUE(clock->fetching());
  // Stops at the first frame on which the fetch is over, which is what lets the checks below see
  // the gap between answer and report.
  StepUntil(*engine_, [&] { return !clock->fetching(); });
  // The answer is in; the report waits one frame.
  EXPECT_FALSE(clock->dateReceived);
  EXPECT_EQ(events_, 0);
  engine_->Step(1.f / 60.f);
  EXPECT_TRUE(clock->dateReceived);
  EXPECT_EQ(events_, 1);

  EXPECT_EQ(clock->serverTime, c.serverTime.value_or(kDeviceNow)) << clock->serverTime.ToString();
  EXPECT_EQ(clock->source(), c.serverTime ? ServerTime::Source::Service : ServerTime::Source::LocalClock);
  EXPECT_EQ(clock->TimeText, c.timeText);
  if (!c.logged.empty()) EXPECT_TRUE(log_.Contains(c.logged)) << "expected a log line with: " << c.logged;
  // A refused answer is not asked for again either.
  EXPECT_EQ(server_.requests(), 1);
}

// The window cases follow from kDeviceNow, 2024-03-01 20:08:09. Adding 36 hours gives 2024-03-03
// 08:08:09, taking them off gives 2024-02-29 08:08:09 (a leap year). Both edges are accepted and
// one second beyond either is refused. A used answer keeps its text as sent, less the line end,
// while serverTime is in UTC: 12:34:56+02:00 becomes 10:34:56.
INSTANTIATE_TEST_SUITE_P(
    Answers, ServerTimeAnswerTest,
    ::testing::Values(
        AnswerCase{"Plain", 200, "2024-03-01 12:34:56", At(2024, 3, 1, 12, 34, 56), "2024-03-01 12:34:56", ""},
        AnswerCase{"IsoWithOffsetAndLineEnd", 200, "2024-03-01T12:34:56+02:00\n", At(2024, 3, 1, 10, 34, 56),
                   "2024-03-01T12:34:56+02:00", ""},
        AnswerCase{"IsoUtc", 200, "2024-03-01T23:59:59Z", At(2024, 3, 1, 23, 59, 59), "2024-03-01T23:59:59Z", ""},
        AnswerCase{"Empty", 200, "", std::nullopt, "", "the time service sent an empty answer; using the local clock"},
        AnswerCase{"OnlySpaces", 200, " \r\n", std::nullopt, "", "empty answer"},
        AnswerCase{"Garbage", 200, "<html>Service Unavailable</html>", std::nullopt, "",
                   "not a date-time: '<html>Service Unavailable</html>'"},
        AnswerCase{"ErrorStatus", 500, "2024-03-01 12:34:56", std::nullopt, "", "answered status 500"},
        // Believed only within 36 hours of the device clock, either way.
        AnswerCase{"FarFuture", 200, "9999-12-31 23:59:59", std::nullopt, "",
                   "answer 9999-12-31 23:59:59 is more than 36 hours from the device clock"},
        AnswerCase{"AtTheWindowAhead", 200, "2024-03-03 08:08:09", At(2024, 3, 3, 8, 8, 9), "2024-03-03 08:08:09", ""},
        AnswerCase{"JustBeyondTheWindowAhead", 200, "2024-03-03 08:08:10", std::nullopt, "", "more than 36 hours"},
        AnswerCase{"AtTheWindowBehind", 200, "2024-02-29 08:08:09", At(2024, 2, 29, 8, 8, 9), "2024-02-29 08:08:09", ""},
        AnswerCase{"JustBeyondTheWindowBehind", 200, "2024-02-29 08:08:08", std::nullopt, "", "more than 36 hours"},
        AnswerCase{"Huge", 200, std::string(100000, '9'), std::nullopt, "", "not a date-time: '9999"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTimeTest, AHangingServiceTimesOutWhileFramesKeepRunning) {
  // The clock adds /gettime.php to the configured address, so this reaches the handler that waits
  // on the gate.
  UseHost(server_.base() + "/slow", 0.3);
  ServerTime* clock = MakeClock();
  int framesWhileFetching = 0;
  // The predicate is called before each step, so it also serves to count the frames on which the
  // fetch was still open.
  StepUntil(*engine_, [&] {
    if (clock->fetching()) ++framesWhileFetching;
    return clock->dateReceived;
  });
  ASSERT_TRUE(clock->dateReceived);
  EXPECT_GT(framesWhileFetching, 1);
  EXPECT_EQ(clock->serverTime, kDeviceNow);
  EXPECT_TRUE(log_.Contains("the time service did not answer in time"));
  EXPECT_EQ(events_, 1);
}

// The cases share one server and one engine, so each must leave no clock, event count or log line
// behind for the next.
TEST_F(ServerTimeTest, NetworkFaultsMeanTheDeviceClockAfterOneRequest) {
  TestCertificate stranger(dir_.path() / "certs", "stranger");
  http_test::SilentListener silent;
  http_test::ServeFaults(server_);
  struct Case {
    const char* name;
    std::string url;
    std::filesystem::path ca;
    const char* logged;
    int requests;  // that reach the test's server
  };
  // The first three cases expect no request because the connection or the TLS handshake fails
  // before any HTTP is sent. The last two are served by the prefix handlers, for example
  // /cut/gettime.php by the pattern /cut/.*.
  const Case cases[] = {
      {"server down", "https://127.0.0.1:" + std::to_string(ClosedPort()), {}, "could not be reached", 0},
      {"certificate not trusted", server_.base(), stranger.file(), "could not be reached", 0},
      {"never answers", silent.base(), {}, "did not answer in time", 0},
      // The part that came is a readable time, but a cut-off answer is not believed.
      {"closes mid-answer", server_.base() + "/cut", {}, "could not be reached", 1},
      {"an endless answer", server_.base() + "/endless", {}, "larger than 1048576 bytes", 1},
  };
  int before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseHost(c.url, 0.8, c.ca);
    // Several cases expect the same text, so a line left from an earlier case would let a later
    // one pass.
    log_.Clear();
    ServerTime* clock = MakeClock();
    int framesWaiting = 0;
    StepUntil(*engine_, [&] {
      if (clock->fetching()) ++framesWaiting;
      return clock->dateReceived;
    });
    ASSERT_TRUE(clock->dateReceived);
    EXPECT_EQ(clock->serverTime, kDeviceNow);
    EXPECT_EQ(clock->source(), ServerTime::Source::LocalClock);
    EXPECT_TRUE(log_.Contains(c.logged)) << "expected a log line with: " << c.logged;
    EXPECT_GE(framesWaiting, 1);
    // One second of game time, in which a retry would show up as a further request or event.
    for (int i = 0; i < 60; ++i) engine_->Step(1.f / 60.f);
    EXPECT_EQ(server_.requests(), before + c.requests) << "one request, no retry";
    EXPECT_EQ(events_, 1);
    events_ = 0;
    // The server's counter is never reset, so the next case is measured from here.
    before = server_.requests();
    // A clock made while another is alive removes its own object, so this one has to be gone
    // before the next case.
    platform::Destroy(&clock->gameObject());
    engine_->Step(1.f / 60.f);
  }
}

TEST_F(ServerTimeTest, WithoutAHostItUsesTheDeviceClockAndSendsNothing) {
  UseHost("");
  ServerTime* clock = MakeClock();
  // Nothing is fetched, yet the report still does not come from inside the creating call.
  EXPECT_FALSE(clock->fetching());
  EXPECT_FALSE(clock->dateReceived);
  engine_->Step(1.f / 60.f);   // the frame it was made in
  engine_->Step(1.f / 60.f);
  EXPECT_TRUE(clock->dateReceived);
  EXPECT_EQ(clock->serverTime, kDeviceNow);
  EXPECT_TRUE(log_.Contains("no time host configured"));
  EXPECT_EQ(server_.requests(), 0);
  // With no host the client may never have been created, which is just as good as one with nothing
  // pending.
  auto* http = engine_->Find<platform::HttpClient>();
  EXPECT_TRUE(http == nullptr || http->PendingCount() == 0);
}

TEST_F(ServerTimeTest, FetchesAtCreationOnEachActivationAndOnRequest) {
  ServerTime* clock = MakeClock();
  Settle(clock);
  EXPECT_EQ(events_, 1);

  clock->gameObject().SetActive(false);
  // A different time, so the second report can be told from a repeat of the first. It is still
  // within 36 hours of kDeviceNow, or the clock would refuse it.
  Serve(200, "2024-03-02 03:04:05");
  clock->gameObject().SetActive(true);
  StepUntil(*engine_, [&] { return events_ == 2; });
  EXPECT_EQ(clock->serverTime, At(2024, 3, 2, 3, 4, 5));

  // Two requests in a row: the first is dropped, one report comes.
  Serve(200, "2024-03-01 00:00:00");
  clock->GetServerTime();
  clock->GetServerTime();
  StepUntil(*engine_, [&] { return events_ == 3 && !clock->fetching(); });
  // Extra frames in which a report from the dropped request would raise the count to 4.
  engine_->RunFrames(3);
  EXPECT_EQ(events_, 3);
  EXPECT_EQ(clock->serverTime, At(2024, 3, 1, 0, 0, 0));
  EXPECT_EQ(clock->TimeText, "2024-03-01 00:00:00");
  // Creation and activation send one request each. The dropped one may or may not have reached the
  // server before it was cancelled, so the total is 3 or 4.
  EXPECT_LE(server_.requests(), 4);
  EXPECT_GE(server_.requests(), 3);
}

TEST_F(ServerTimeTest, ASecondClockRemovesItsOwnObject) {
  ServerTime* first = MakeClock("First");
  platform::Ref<platform::GameObject> second(engine_->scene().CreateObject("Second"));
  second->AddComponent<ServerTime>();
  // No frame has been stepped: the second object is gone by the time AddComponent returns, and the
  // Ref tests false.
  EXPECT_FALSE(second);
  EXPECT_EQ(ServerTime::THIS.get(), first);
  Settle(first);
  EXPECT_EQ(events_, 1);
  EXPECT_EQ(server_.requests(), 1);
}

TEST_F(ServerTimeTest, TestDateOverridesOnlyInADevelopmentRun) {
  struct Case {
    bool development;
    std::string testDate;
    DateTime expected;
    ServerTime::Source source;
  };
  // The 2020 date lies years outside the 36-hour window and is still taken in a development run,
  // so the window does not apply to TestDate. Text that cannot be read, or none, leaves the
  // service's answer in force.
  const Case cases[] = {
      {false, "2020-02-29 10:00:00", At(2024, 3, 1, 12, 34, 56), ServerTime::Source::Service},
      {true, "2020-02-29 10:00:00", At(2020, 2, 29, 10, 0, 0), ServerTime::Source::TestDate},
      {true, "next tuesday", At(2024, 3, 1, 12, 34, 56), ServerTime::Source::Service},
      {true, "", At(2024, 3, 1, 12, 34, 56), ServerTime::Source::Service},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.testDate + (c.development ? " (development)" : ""));
    ServerTime::developmentRun = c.development;
    auto* go = engine_->scene().CreateObject("Clock");
    go->SetActive(false);   // TestDate is scene data, set before the clock first fetches
    auto* clock = go->AddComponent<ServerTime>();
    clock->TestDate = c.testDate;
    go->SetActive(true);
    Settle(clock);
    EXPECT_EQ(clock->serverTime, c.expected) << clock->serverTime.ToString();
    EXPECT_EQ(clock->source(), c.source);
    // The next case needs this clock gone, or its own would be removed as a second one.
    platform::Destroy(go);
    engine_->Step(1.f / 60.f);
  }
  EXPECT_TRUE(log_.Contains("TestDate 'next tuesday' is not a date-time; ignored"));
}

TEST(DateTime, ReadsTheServiceFormatsAndRefusesAnythingElse) {
  // An offset is subtracted to reach UTC and may carry across a day or a year: 23:30 at -0130 on
  // 31 December is 01:00 on 1 January. Fractions of a second are dropped, and a byte order mark
  // and outer white space are skipped.
  const std::pair<const char*, DateTime> good[] = {
      {"2024-03-01 12:34:56", At(2024, 3, 1, 12, 34, 56)},
      {"2024-03-01T12:34:56", At(2024, 3, 1, 12, 34, 56)},
      {"2024-03-01T12:34:56Z", At(2024, 3, 1, 12, 34, 56)},
      {"2024-03-01T12:34:56.789Z", At(2024, 3, 1, 12, 34, 56)},
      {"2024-03-01T00:30:00+01:00", At(2024, 2, 29, 23, 30, 0)},
      {"2024-12-31T23:30:00-0130", At(2025, 1, 1, 1, 0, 0)},
      {"2024-03-01 12:34:56+05", At(2024, 3, 1, 7, 34, 56)},
      {"\xEF\xBB\xBF 2024-03-01 12:34:56 \r\n", At(2024, 3, 1, 12, 34, 56)},
      {"0001-01-01 00:00:00", DateTime::MinValue()},
      {"9999-12-31 23:59:59", At(9999, 12, 31, 23, 59, 59)},
  };
  for (const auto& [text, expected] : good) {
    auto t = DateTime::Parse(text);
    ASSERT_TRUE(t) << text;
    EXPECT_EQ(*t, expected) << text << " read as " << t->ToString();
  }
  // Besides malformed texts, these hold days that do not exist (29 February 2023), fields one past
  // their range (hour 24, second 60), and a time whose offset would take it below MinValue: 00:30
  // at +01:00 on the first day.
  const char* bad[] = {"", "garbage", "2024-03-01", "12:34:56", "2024-02-30 00:00:00", "2023-02-29 00:00:00",
                       "2024-13-01 00:00:00", "2024-03-01 24:00:00", "2024-03-01 12:60:00", "2024-03-01 12:34:60",
                       "2024-3-1 12:34:56", "2024/03/01 12:34:56", "2024-03-01 12:34:56 junk", "2024-03-01 12:34:56+",
                       "2024-03-01 12:34:56+25:00", "2024-03-01 12:34:56.", "0000-01-01 00:00:00",
                       "0001-01-01 00:30:00+01:00", "2024-03-01  12:34:56", "1712345678"};
  for (const char* text : bad) EXPECT_FALSE(DateTime::Parse(text)) << text;
}

TEST(DateTime, TextsReadBackAndDifferencesAreSeconds) {
  const DateTime t = At(2024, 2, 29, 23, 59, 58);
  EXPECT_EQ(t.ToString(), "2024-02-29 23:59:58");
  EXPECT_EQ(t.ToIso8601(), "2024-02-29T23:59:58Z");
  EXPECT_EQ(DateTime::Parse(t.ToString()), t);
  EXPECT_EQ(DateTime::Parse(t.ToIso8601()), t);
  EXPECT_EQ(DateTime().ToString(), "0001-01-01 00:00:00");
  EXPECT_TRUE(DateTime::Parse(DateTime::MinValue().ToString())->IsMinValue());
  // Three seconds from 23:59:58 cross the end of the leap day.
  EXPECT_EQ(t.AddSeconds(3).ToString(), "2024-03-01 00:00:01");
  // Two seconds to midnight plus 40 minutes make 2402; swapping the arguments flips the sign.
  EXPECT_EQ(DateTime::SecondsBetween(t, At(2024, 3, 1, 0, 40, 0)), 40 * 60 + 2);
  EXPECT_EQ(DateTime::SecondsBetween(At(2024, 3, 1, 0, 40, 0), t), -(40 * 60 + 2));
  const auto now = std::chrono::system_clock::now();
  // DateTime holds whole seconds, so the system time is floored before it is compared.
  EXPECT_EQ(DateTime::FromTimePoint(now).time(), std::chrono::floor<std::chrono::seconds>(now));
}

}  // namespace
