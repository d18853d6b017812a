#pragma once
// Logging: spdlog behind three short names, plus a capture that tests use to read what
// the game logged. Failures in game code are logged, never thrown across it.
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace Log {
template <class... A> void Info(spdlog::format_string_t<A...> f, A&&... a) { spdlog::info(f, std::forward<A>(a)...); }
template <class... A> void Warn(spdlog::format_string_t<A...> f, A&&... a) { spdlog::warn(f, std::forward<A>(a)...); }
template <class... A> void Error(spdlog::format_string_t<A...> f, A&&... a) { spdlog::error(f, std::forward<A>(a)...); }
template <class... A> void Debug(spdlog::format_string_t<A...> f, A&&... a) { spdlog::debug(f, std::forward<A>(a)...); }
}  // namespace Log

// While alive, collects every line logged through the default logger (level, text).
class LogCapture {
 public:
  struct Line { spdlog::level::level_enum level; std::string text; };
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
