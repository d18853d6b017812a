/*
 * Keeps recorded diagnostic lines in one process-wide queue guarded by a mutex. Log tests the
 * atomic flag without the lock and only then calls Record, which appends under it; readers get
 * copies, which later recording does not change. Stopping leaves the entries readable until the
 * next start or clear.
 */
#include "platform/DebugLogKeeper.h"

#include <deque>
#include <mutex>

namespace platform {

namespace {
struct Store {
  std::mutex m;
  std::deque<DebugLogKeeper::Entry> entries;
  size_t limit = 0;
};
Store& TheStore() {
  static Store s;
  return s;
}
}  // namespace

std::atomic<bool> DebugLogKeeper::recording_{false};

std::string_view DebugLogKindName(DebugLogKind kind) {
  switch (kind) {
    case DebugLogKind::Falling: return "Falling";
    case DebugLogKind::Destroying: return "Destroying";
    case DebugLogKind::Bonus: return "Bonus";
    case DebugLogKind::Matching: return "Matching";
    case DebugLogKind::AI: return "AI";
    case DebugLogKind::Targets: return "Targets";
    case DebugLogKind::Other: return "Other";
  }
  return "Other";
}

void DebugLogKeeper::StartRecording(size_t limit) {
  auto& s = TheStore();
  std::lock_guard g(s.m);
  s.entries.clear();
  s.limit = limit;
  // Relaxed order is enough because the flag only gates the call to Record, while the entries and
  // the limit are guarded by the mutex.
  recording_.store(true, std::memory_order_relaxed);
}

void DebugLogKeeper::StopRecording() { recording_.store(false, std::memory_order_relaxed); }

void DebugLogKeeper::Record(DebugLogKind kind, std::string_view text) {
  auto& s = TheStore();
  std::lock_guard g(s.m);
  // A limit of 0 keeps nothing; without this return, pop_front below would run on an empty queue.
  if (s.limit == 0) return;
  if (s.entries.size() >= s.limit) s.entries.pop_front();
  s.entries.push_back({kind, std::string(text)});
}

std::vector<DebugLogKeeper::Entry> DebugLogKeeper::Recorded() {
  auto& s = TheStore();
  std::lock_guard g(s.m);
  return {s.entries.begin(), s.entries.end()};
}

std::vector<std::string> DebugLogKeeper::Recorded(DebugLogKind kind) {
  auto& s = TheStore();
  std::lock_guard g(s.m);
  std::vector<std::string> out;
  for (const auto& e : s.entries)
    if (e.kind == kind) out.push_back(e.text);
  return out;
}

void DebugLogKeeper::Clear() {
  auto& s = TheStore();
  std::lock_guard g(s.m);
  s.entries.clear();
}

}  // namespace platform
