#pragma once
// The calendar clock the economy trusts (lives refill, bonus wheel, daily reward).
//
// This is the wall clock, a service of its own: play never reads it, and it has nothing
// to do with the game clock (platform::Time), which the frame loop advances.
//
// ServerTime asks the time service ("/gettime.php" of the time host in
// Scriptable/Services) when it is created, each time it becomes active, and on
// GetServerTime(). Whatever happens, it ends the same way one frame after the answer:
// dateReceived = true and OnDateReceived is raised. Only a 2xx answer whose body is a
// date-time counts; anything else (no host configured, no connection, a time-out, an
// error status, an empty or unreadable body) falls back to the local clock, and the log
// says why. serverTime is not advanced between fetches.
#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Http.h"
#include "platform/Object.h"

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform { class ContentErrors; }

namespace Quillet::Scripts::System {

// A calendar time in UTC, to the second, from 0001-01-01 00:00:00 to 9999-12-31 23:59:59.
// A default-made DateTime is the smallest value.
class DateTime {
 public:
  using Clock = std::chrono::system_clock;

  struct Civil {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  };

  DateTime();
  explicit DateTime(std::chrono::sys_seconds t) : t_(t) {}
  static DateTime FromTimePoint(Clock::time_point t);
  // Null when a field is out of range (month 13, 30 February, hour 24, ...).
  static std::optional<DateTime> FromCivil(const Civil& c);
  static DateTime MinValue() { return DateTime(); }

  // Reads "yyyy-MM-dd HH:mm:ss" and ISO 8601 "yyyy-MM-ddTHH:mm:ss", each optionally with
  // a fraction of a second (dropped) and a zone: "Z" or an offset "+hh:mm", "-hhmm",
  // "+hh". Without a zone the text is UTC. Spaces and line ends around the text are
  // ignored; anything else makes it unreadable (null).
  static std::optional<DateTime> Parse(std::string_view text);

  // "yyyy-MM-dd HH:mm:ss" in UTC; Parse reads it back to the same value.
  std::string ToString() const;
  // "yyyy-MM-ddTHH:mm:ssZ".
  std::string ToIso8601() const;

  Civil ToCivil() const;
  std::chrono::sys_seconds time() const { return t_; }
  Clock::time_point timePoint() const { return Clock::time_point(t_); }
  bool IsMinValue() const { return *this == MinValue(); }
  DateTime AddSeconds(int64_t seconds) const { return DateTime(t_ + std::chrono::seconds(seconds)); }
  // Seconds from `from` to `to` (negative when `to` is earlier).
  static int64_t SecondsBetween(const DateTime& from, const DateTime& to) { return (to.t_ - from.t_).count(); }

  friend bool operator==(const DateTime&, const DateTime&) = default;
  friend auto operator<=>(const DateTime&, const DateTime&) = default;

 private:
  std::chrono::sys_seconds t_;
};

class ServerTime : public platform::Component {
 public:
  static constexpr std::string_view kPath = "/gettime.php";

  // The controller made first that still exists; a second one removes its own object.
  static platform::Ref<ServerTime> THIS;
  // Raised one frame after each fetch has ended, on the main thread.
  static platform::Event<> OnDateReceived;

  // The device's clock. Tests put a fake one in; an empty function means the system
  // clock again.
  using WallClock = std::function<DateTime()>;
  static void SetWallClock(WallClock clock);
  // An answer of the time service is believed only this close to the device clock.
  static constexpr int64_t kMaxServiceOffsetSeconds = 36 * 3600;
  static DateTime LocalNow();

  // Whether TestDate applies: off in a player's build. It starts on when the game is
  // built with GD_DEVELOPMENT_BUILD; the command line (or a test) may switch it.
  static bool developmentRun;

  // What the last fetch ended with.
  enum class Source { None, Service, LocalClock, TestDate };

  // The time of the last fetch (the smallest value before the first one has ended).
  DateTime serverTime;
  bool dateReceived = false;
  // The service's last accepted answer, without surrounding spaces.
  std::string TimeText;
  // Development override: a date-time text in Parse's formats; empty is off.
  std::string TestDate;

  void Configure(platform::Settings& s) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Fetches the time again; a fetch under way is dropped in favour of the new one.
  void GetServerTime();
  // The time now by this clock: the last fetch plus the device time that has passed since
  // (never less than the fetch). serverTime itself stays as fetched; the economy stores
  // and compares this, so a long session does not count as time away.
  DateTime Now() const;

  Source source() const { return source_; }
  bool fetching() const { return request_ != 0; }

 private:
  void OnAnswer(const platform::HttpResponse& r);
  void Settle(DateTime t, Source source);
  void CancelFetch();
  static platform::Routine ReportAfterFrame(platform::Ref<ServerTime> self);

  platform::HttpRequestId request_ = 0;
  platform::RoutineHandle report_;
  DateTime settledAt_;  // the device time when serverTime was set
  Source source_ = Source::None;
};

// The content check of the service settings record, when there is one (levels check).
void CheckServiceSettings(platform::ContentErrors& errs);

}  // namespace Quillet::Scripts::System
