#pragma once
// Logging: spdlog behind short names, plus a capture that tests use to read what the
// game logged. Failures in game code are logged, never thrown across it. The text is
// formatted here (fmt, checked when compiled) and handed to spdlog in Log.cpp, so the
// files that log do not all parse spdlog.
#include <fmt/core.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace Log {
// As spdlog numbers its levels.
enum class Level : int { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4, Critical = 5, Off = 6 };
// Whether the default logger writes lines of that level (so nothing is formatted for one
// that it drops).
bool ShouldLog(Level level);
void Write(Level level, std::string_view text);

template <class... A> void Info(fmt::format_string<A...> f, A&&... a) {
  if (ShouldLog(Level::Info)) Write(Level::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Warn(fmt::format_string<A...> f, A&&... a) {
  if (ShouldLog(Level::Warn)) Write(Level::Warn, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Error(fmt::format_string<A...> f, A&&... a) {
  if (ShouldLog(Level::Error)) Write(Level::Error, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Debug(fmt::format_string<A...> f, A&&... a) {
  if (ShouldLog(Level::Debug)) Write(Level::Debug, fmt::format(f, std::forward<A>(a)...));
}
}  // namespace Log

// While alive, collects every line logged through the default logger (level, text).
class LogCapture {
 public:
  struct Line { Log::Level level; std::string text; };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<Line> lines() const;
  bool Contains(std::string_view text) const;      // any line containing text
  size_t Count(std::string_view text) const;
  void Clear();
 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace platform
