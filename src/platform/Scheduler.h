#pragma once
// Owns the started routines and the timed one-shot callbacks, and resumes them at their
// points of the frame (see Engine::Step for the order).
#include "platform/Object.h"
#include "platform/Routine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class Component;

struct RoutineTask : std::enable_shared_from_this<RoutineTask> {
  Routine root;
  std::string name;                       // debug name for logs
  std::string ownerName;                  // the owner's object name, for logs
  Component* owner = nullptr;
  std::shared_ptr<LifeToken> ownerLife;   // empty for routines without owner
  Scheduler* scheduler = nullptr;
  bool running = false;                   // inside a resume right now
  bool killed = false;
  bool finished = false;
  std::coroutine_handle<> parked;         // the frame to resume (the innermost awaiting one)
  detail::WaitRecord* record = nullptr;
  uint64_t parkFrame = 0;
  uint64_t parkFixedStep = 0;
  // The record's kind and wake time, copied when it parks: the frame pass reads them here
  // instead of in the suspended frame.
  detail::WaitKind parkKind = detail::WaitKind::Frame;
  double parkUntil = 0;
};

class Scheduler {
 public:
  Scheduler() = default;
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs `r` at once up to its first suspension; owner may be null (a free routine).
  RoutineHandle Start(Component* owner, Routine r, std::string name = {});
  void Stop(const RoutineHandle& h);
  // Ends every routine of the owner without resuming it.
  void StopAll(Component* owner);

  // Timed one-shot callback; skipped when `owner` has died by then.
  void Invoke(float delay, std::function<void()> fn, std::shared_ptr<LifeToken> owner = {});
  void CancelInvokes(const std::shared_ptr<LifeToken>& owner);

  // Frame points, called by the engine.
  void ProcessFixedStep();
  void ProcessFrame();
  void ProcessEndOfFrame();

  size_t RunningCount() const;
  // The game time at which the earliest routine waiting on Seconds, or the earliest timed
  // callback, is due; infinity when none is. Lets a window at rest sleep until then.
  double NextTimedWake() const;
  void Park(RoutineTask* task, std::coroutine_handle<> h, detail::WaitRecord* record);
  void StopEverything();

 private:
  // The caller holds a reference to the task through the call.
  void Resume(RoutineTask* task);
  void Finish(RoutineTask* task);
  void Kill(RoutineTask* task);

  struct Timer {
    std::function<void()> fn;
    std::shared_ptr<LifeToken> owner;
    bool hasOwner;
  };

  std::vector<std::shared_ptr<RoutineTask>> frameWaits_;
  std::vector<std::shared_ptr<RoutineTask>> endWaits_;
  std::vector<std::shared_ptr<RoutineTask>> fixedWaits_;
  // Room kept for the lists the passes walk (empty between passes).
  std::vector<std::shared_ptr<RoutineTask>> spareFrame_, spareEnd_, spareFixed_;
  static std::vector<std::shared_ptr<RoutineTask>> TakeSpare(std::vector<std::shared_ptr<RoutineTask>>& spare);
  static void GiveBack(std::vector<std::shared_ptr<RoutineTask>>& spare, std::vector<std::shared_ptr<RoutineTask>>& v);
  std::unordered_map<Component*, std::vector<std::weak_ptr<RoutineTask>>> ownerTasks_;
  std::multimap<std::pair<double, uint64_t>, Timer> timers_;
  uint64_t timerSeq_ = 0;
  uint64_t fixedStep_ = 0;
  size_t live_ = 0;
};

}  // namespace platform
