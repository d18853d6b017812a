/*
 * Parses and prints UTC date-times to the second, and keeps one clock that takes its time from a
 * web service or, failing that, from the device. Activation starts a fetch; its answer, or any
 * failure, ends in Settle, which stores the time together with the device time of that moment.
 * Now() then adds the device time passed since. Listeners hear of the result through
 * OnDateReceived on a later frame, even when no request was sent. Deactivation drops both the
 * request and a report still waiting.
 */
#include "economy/ServerTime.h"

#include "level/ContentCheck.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Template.h"

#include <cstdio>

namespace Quillet::Scripts::System {

namespace chr = std::chrono;

// ---------------------------------------------------------------------------------------
// DateTime

namespace {

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

chr::sys_seconds MinSeconds() { return chr::sys_days(chr::year(kMinYear) / 1 / 1); }
chr::sys_seconds MaxSeconds() {
  return chr::sys_days(chr::year(kMaxYear) / 12 / 31) + chr::hours(23) + chr::minutes(59) + chr::seconds(59);
}

std::string_view TrimmedView(std::string_view s) {
  // The UTF-8 byte order mark is cut only at the very start, before the blanks are trimmed.
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (s.substr(0, bom.size()) == bom) s.remove_prefix(bom.size());
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// A text fit for one log line: at most `max` characters, control characters shown as '?'.
std::string ForLog(std::string_view s, size_t max = 64) {
  std::string out;
  // The cast matters where char is signed: bytes of multi-byte UTF-8 letters would be negative,
  // compare below the blank and turn into '?'.
  for (char c : s.substr(0, max)) out += (static_cast<unsigned char>(c) < ' ' || c == 0x7f) ? '?' : c;
  if (s.size() > max) out += "...";
  return out;
}

}  // namespace

DateTime::DateTime() : t_(MinSeconds()) {}

DateTime DateTime::FromTimePoint(Clock::time_point t) {
  // Flooring, unlike a plain cast, also rounds times before 1970 to the earlier second. The clamp
  // keeps the year within four digits, which ToString and ToIso8601 rely on.
  return DateTime(std::clamp(chr::floor<chr::seconds>(t), MinSeconds(), MaxSeconds()));
}

std::optional<DateTime> DateTime::FromCivil(const Civil& c) {
  if (c.year < kMinYear || c.year > kMaxYear) return std::nullopt;
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31) return std::nullopt;
  if (c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59) return std::nullopt;
  const chr::year_month_day ymd{chr::year(c.year), chr::month(unsigned(c.month)), chr::day(unsigned(c.day))};
  // The range checks above let through days a month lacks; this one turns down 2023-02-29 but
  // takes 2024-02-29.
  if (!ymd.ok()) return std::nullopt;
  return DateTime(chr::sys_days(ymd) + chr::hours(c.hour) + chr::minutes(c.minute) + chr::seconds(c.second));
}

DateTime::Civil DateTime::ToCivil() const {
  // Flooring to the day leaves a remainder of 0 to 86399 seconds even before 1970, where
  // truncation would give a negative time of day.
  const auto day = chr::floor<chr::days>(t_);
  const chr::year_month_day ymd(day);
  const chr::hh_mm_ss hms(t_ - day);
  return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), int(hms.hours().count()),
          int(hms.minutes().count()), int(hms.seconds().count())};
}

// Reads "2024-05-01 10:00:00" or the same with 'T', then an optional fraction and an optional
// zone. Without a zone the text counts as UTC. The whole text must be used up, so trailing
// characters make it fail.
std::optional<DateTime> DateTime::Parse(std::string_view text) {
  const std::string_view s = TrimmedView(text);
  size_t i = 0;
  // Reads exactly n digits. On failure neither the position nor the output changes.
  auto digits = [&](size_t n, int& out) {
    if (i + n > s.size()) return false;
    int v = 0;
    for (size_t k = 0; k < n; ++k) {
      const char c = s[i + k];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    out = v;
    i += n;
    return true;
  };
  auto take = [&](char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  };

  Civil c;
  if (!digits(4, c.year) || !take('-') || !digits(2, c.month) || !take('-') || !digits(2, c.day)) return std::nullopt;
  if (!take(' ') && !take('T')) return std::nullopt;
  if (!digits(2, c.hour) || !take(':') || !digits(2, c.minute) || !take(':') || !digits(2, c.second)) return std::nullopt;
  // The fraction is checked and dropped, not rounded; a dot without a digit after it is refused.
  if (take('.')) {
    const size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start) return std::nullopt;
  }
  int offsetMinutes = 0;
  if (i < s.size()) {
    if (take('Z') || take('z')) {
    } else if (s[i] == '+' || s[i] == '-') {
      const int sign = s[i] == '-' ? -1 : 1;
      ++i;
      int oh = 0, om = 0;
      if (!digits(2, oh)) return std::nullopt;
      // Offsets may read "+05:30", "+0530" or "+05"; after a colon the minutes are required.
      if (take(':')) {
        if (!digits(2, om)) return std::nullopt;
      } else if (i < s.size() && !digits(2, om)) {
        return std::nullopt;
      }
      if (oh > 23 || om > 59) return std::nullopt;
      // The sign covers the minutes too: "-05:30" gives -330, so 10:00 there becomes 15:30 UTC.
      offsetMinutes = sign * (oh * 60 + om);
    } else {
      return std::nullopt;
    }
  }
  if (i != s.size()) return std::nullopt;
  auto local = FromCivil(c);
  if (!local) return std::nullopt;
  // The text is the zone's wall time: UTC = wall time - offset.
  const chr::sys_seconds utc = local->t_ - chr::minutes(offsetMinutes);
  // The shift can leave the range although the wall time was valid: 0001-01-01 00:30:00+01:00
  // would fall before year 1.
  if (utc < MinSeconds() || utc > MaxSeconds()) return std::nullopt;
  return DateTime(utc);
}

std::string DateTime::ToString() const {
  const Civil c = ToCivil();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  return buf;
}

std::string DateTime::ToIso8601() const {
  std::string s = ToString();
  // Index 10 is the blank between date and time, as the date takes exactly ten characters.
  s[10] = 'T';
  return s + "Z";
}

// ---------------------------------------------------------------------------------------
// ServerTime

platform::Ref<ServerTime> ServerTime::THIS;
platform::Event<> ServerTime::OnDateReceived;
#ifdef GD_DEVELOPMENT_BUILD
bool ServerTime::developmentRun = true;
#else
bool ServerTime::developmentRun = false;
#endif

namespace {
// A function-local static is built on first use, so the order in which files initialise their
// globals doesn't matter.
ServerTime::WallClock& TheWallClock() {
  static ServerTime::WallClock clock;
  return clock;
}
}  // namespace

void ServerTime::SetWallClock(WallClock clock) { TheWallClock() = std::move(clock); }

DateTime ServerTime::LocalNow() {
  const auto& clock = TheWallClock();
  return clock ? clock() : DateTime::FromTimePoint(DateTime::Clock::now());
}

void ServerTime::Configure(platform::Settings& s) { s.Read("TestDate", TestDate); }

void ServerTime::Awake() {
  if (THIS && THIS.get() != this) {
    // The clock lives across scenes; the copy a newly loaded scene brings goes.
    platform::Destroy(&gameObject());
    return;
  }
  THIS = this;
  scene().DontDestroyOnLoad(&gameObject());
}

void ServerTime::OnEnable() { GetServerTime(); }

void ServerTime::OnDisable() { CancelFetch(); }

void ServerTime::OnDestroy() {
  CancelFetch();
  // A duplicate destroyed by Awake gets here too; the test keeps it from clearing the reference to
  // the clock that stays.
  if (THIS.get() == this) THIS.reset();
}

void ServerTime::CancelFetch() {
  if (request_ != 0) {
    // Find, not Get: this also runs while the engine takes the world down.
    if (auto* engine = platform::Engine::CurrentOrNull())
      if (auto* http = engine->Find<platform::HttpClient>()) http->Cancel(request_);
    request_ = 0;
  }
  report_.Stop();
  report_ = {};
}

void ServerTime::GetServerTime() {
  if (!IsAlive() || !gameObject().activeInHierarchy()) {
    platform::Log::Warn("ServerTime: GetServerTime on an inactive clock ignored; it fetches when it becomes active");
    return;
  }
  // Drops an earlier request and its waiting report, so that one fetch at most is under way.
  CancelFetch();
  const platform::ServiceSettings settings = platform::ServiceSettings::Load();
  if (!settings.timeServer.enabled()) {
    platform::Log::Info("ServerTime: no time host configured; using the local clock");
    Settle(LocalNow(), Source::LocalClock);
    return;
  }
  platform::HttpRequest q;
  q.url = settings.timeServer.UrlFor(kPath);
  q.timeouts = settings.timeServer.timeouts();
  q.caFile = settings.ResolvedCaFile();
  platform::Ref<ServerTime> self(this);
  request_ = platform::HttpClient::Current().Send(
      std::move(q),
      [self](const platform::HttpResponse& r) {
        if (self) self->OnAnswer(r);
      },
      life());
}

void ServerTime::OnAnswer(const platform::HttpResponse& r) {
  // The request is finished; clearing its id first keeps a later CancelFetch from cancelling it.
  request_ = 0;
  const std::string_view text = TrimmedView(r.body);
  std::string why;
  // The order goes from transport to status to body, so the body is parsed only after a 2xx answer
  // and the log names the earliest cause.
  if (r.timedOut) {
    why = "the time service did not answer in time (" + r.error + ")";
  } else if (!r.error.empty()) {
    why = "the time service could not be reached: " + r.error;
  } else if (r.status < 200 || r.status >= 300) {
    why = "the time service answered status " + std::to_string(r.status);
  } else if (text.empty()) {
    why = "the time service sent an empty answer";
  } else if (auto t = DateTime::Parse(text)) {
    // The service keeps a player from winding the device clock on; an answer far from the
    // device clock is a broken or hostile server, and believing it would store a date the
    // daily reward and the lives' timer never get past.
    const int64_t off = DateTime::SecondsBetween(LocalNow(), *t);
    // Both signs are tested, so a service time too far ahead and one too far behind are refused
    // alike.
    if (off > kMaxServiceOffsetSeconds || off < -kMaxServiceOffsetSeconds) {
      why = "the time service's answer " + t->ToString() + " is more than " +
            std::to_string(kMaxServiceOffsetSeconds / 3600) + " hours from the device clock (" + LocalNow().ToString() + ")";
    } else {
      TimeText = std::string(text);
      Settle(*t, Source::Service);
      return;
    }
  } else {
    why = "the time service sent a text that is not a date-time: '" + ForLog(text) + "'";
  }
  platform::Log::Warn("ServerTime: {}; using the local clock", why);
  Settle(LocalNow(), Source::LocalClock);
}

// Waiting a frame means that even a local-clock result settled inside OnEnable is reported after
// that call has returned. The clock may be gone by then, hence the test on resuming.
platform::Routine ServerTime::ReportAfterFrame(platform::Ref<ServerTime> self) {
  co_await platform::NextFrame{};
  if (!self) co_return;
  self->report_ = {};   // a listener that fetches again must not stop this routine under it
  self->dateReceived = true;
  OnDateReceived.Raise();
}

DateTime ServerTime::Now() const {
  // With serverTime 15:00:00 settled at device time 12:00:00, a device time of 12:00:40 gives
  // 15:00:40. A device clock set back behind the settling moment gives plain serverTime, never an
  // earlier time.
  const int64_t since = DateTime::SecondsBetween(settledAt_, LocalNow());
  return since > 0 ? serverTime.AddSeconds(since) : serverTime;
}

void ServerTime::Settle(DateTime t, Source source) {
  serverTime = t;
  settledAt_ = LocalNow();
  source_ = source;
  // A test date replaces the time from either source, but only in a development run. settledAt_
  // stays the device time, so Now() moves on from the test date as well.
  if (!TestDate.empty() && developmentRun) {
    if (auto d = DateTime::Parse(TestDate)) {
      serverTime = *d;
      source_ = Source::TestDate;
      platform::Log::Info("ServerTime: TestDate {} in use", d->ToString());
    } else {
      platform::Log::Warn("ServerTime: TestDate '{}' is not a date-time; ignored", ForLog(TestDate));
    }
  }
  // A report still waiting from an earlier result is stopped, so two quick settlings raise the
  // event once, with the later time in place.
  report_.Stop();
  report_ = StartRoutine(ReportAfterFrame(platform::Ref<ServerTime>(this)), "ServerTime.ReportAfterFrame");
}

// ---------------------------------------------------------------------------------------
// The record is optional (without it every service is off), so only a file that is there
// is checked.
void CheckServiceSettings(platform::ContentErrors& errs) {
  if (platform::Resources::Exists(platform::ServiceSettings::kResourcePath)) platform::ServiceSettings::Validate(errs);
}

}  // namespace Quillet::Scripts::System

