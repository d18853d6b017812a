/*
 * Passes formatted lines to spdlog's default logger and lets a capture listen in as an extra sink.
 * The logger adds lines while readers copy or scan them under the same lock.
 */
#include "platform/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace platform {

namespace Log {
bool ShouldLog(Level level) { return spdlog::should_log(spdlog::level::level_enum(int(level))); }
// The text goes in as an argument of "{}", so braces inside it are printed and not parsed as a
// format.
void Write(Level level, std::string_view text) { spdlog::log(spdlog::level::level_enum(int(level)), "{}", text); }
}  // namespace Log

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
  std::vector<Line> lines;
  // base_sink's own mutex covers sink_it_, but the readers below do not take that one, so this
  // mutex guards lines.
  std::mutex read;
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::lock_guard g(read);
    lines.push_back({Log::Level(int(msg.level)), std::string(msg.payload.data(), msg.payload.size())});
  }
  void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  spdlog::default_logger()->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
  auto& sinks = spdlog::default_logger()->sinks();
  // Removes by pointer, so overlapping captures can end in any order.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<LogCapture::Line> LogCapture::lines() const {
  std::lock_guard g(sink_->read);
  return sink_->lines;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

size_t LogCapture::Count(std::string_view text) const {
  std::lock_guard g(sink_->read);
  return size_t(std::count_if(sink_->lines.begin(), sink_->lines.end(),
                              [&](const Line& l) { return l.text.find(text) != std::string::npos; }));
}

void LogCapture::Clear() {
  std::lock_guard g(sink_->read);
  sink_->lines.clear();
}

}  // namespace platform
