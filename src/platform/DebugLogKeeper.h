#pragma once
// Where the game hands its diagnostic lines ("Add to pipeline ...", falls, bonus
// combinations, the bot's reasoning). By design the log operation does nothing: callers
// build the texts, nobody prints them. Tests can switch on a recorder to read them; it is
// off by default, and then Log costs one relaxed atomic load.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class DebugLogKind { Falling, Destroying, Bonus, Matching, AI, Targets, Other };

std::string_view DebugLogKindName(DebugLogKind kind);

class DebugLogKeeper {
 public:
  struct Entry {
    DebugLogKind kind;
    std::string text;
  };

  static void Log(DebugLogKind kind, std::string_view text) {
    if (recording_.load(std::memory_order_relaxed)) Record(kind, text);
  }

  // Test aid: while on, every Log is kept (up to `limit` entries, the oldest dropped).
  static void StartRecording(size_t limit = 100000);
  static void StopRecording();
  static bool recording() { return recording_.load(std::memory_order_relaxed); }
  static std::vector<Entry> Recorded();
  static std::vector<std::string> Recorded(DebugLogKind kind);
  static void Clear();

  // Records for as long as it lives (and clears what was recorded before).
  class Recorder {
   public:
    explicit Recorder(size_t limit = 100000) { StartRecording(limit); }
    ~Recorder() { StopRecording(); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    std::vector<Entry> entries() const { return Recorded(); }
    std::vector<std::string> texts(DebugLogKind kind) const { return Recorded(kind); }
  };

 private:
  static void Record(DebugLogKind kind, std::string_view text);
  static std::atomic<bool> recording_;
};

}  // namespace platform
