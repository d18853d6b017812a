#include "platform/Scheduler.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

#include <algorithm>
#include <limits>

namespace platform {

// ---- Routine ---------------------------------------------------------------------------

void Routine::Reset() {
  // The one place frames are destroyed: the owner of a routine object (the scheduler for
  // a started routine, the awaiting frame for a nested one) drops it.
  if (h_) {
    // The member is emptied before the frame is destroyed, so a destructor inside the frame that
    // gets back to this object finds nothing left to destroy.
    auto h = std::exchange(h_, {});
    h.destroy();
  }
}

// A nested routine hands control straight to the frame awaiting it. A root has no continuation, so
// the no-op handle returns control to the resume call in Scheduler::Resume.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto next = h.promise().continuation;
  return next ? next : std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown exception";
  try {
    // Runs while the exception is still being handled, so a bare rethrow recovers its type.
    // Nothing is passed on: the coroutine goes to its final suspension after the log line.
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  if (task)
    Log::Error("routine '{}' of '{}' ended by an exception: {}", task->name, task->ownerName, what);
  else
    Log::Error("routine ended by an exception: {}", what);
}

Routine::WaitAwaiter<Seconds> Routine::promise_type::await_transform(const Seconds& s) {
  // The deadline is absolute game time: awaiting 2.5 seconds at time 10 stores 12.5, which
  // ProcessFrame compares with the clock.
  return {{detail::WaitKind::Seconds, Time::timeAsDouble() + double(s.seconds), {}}, task};
}
Routine::WaitAwaiter<NextFrame> Routine::promise_type::await_transform(NextFrame) {
  return {{detail::WaitKind::Frame, 0, {}}, task};
}
Routine::WaitAwaiter<EndOfFrame> Routine::promise_type::await_transform(EndOfFrame) {
  return {{detail::WaitKind::EndOfFrame, 0, {}}, task};
}
Routine::WaitAwaiter<NextFixedStep> Routine::promise_type::await_transform(NextFixedStep) {
  return {{detail::WaitKind::FixedStep, 0, {}}, task};
}
Routine::WaitAwaiter<Until> Routine::promise_type::await_transform(const Until& u) {
  // A predicate record answers "keep waiting?", so the Until condition is negated here while While
  // passes its own unchanged.
  return {{detail::WaitKind::Predicate, 0, [p = u.pred] { return !p(); }}, task};
}
Routine::WaitAwaiter<While> Routine::promise_type::await_transform(const While& w) {
  return {{detail::WaitKind::Predicate, 0, w.pred}, task};
}
Routine::WaitAwaiter<RoutineHandle> Routine::promise_type::await_transform(const RoutineHandle& other) {
  // Polls the other routine through a copied weak handle, which does not keep it alive; a handle
  // whose task is gone reads as not running and ends the wait.
  return {{detail::WaitKind::Predicate, 0, [other] { return other.Running(); }}, task};
}

bool RoutineHandle::Running() const {
  auto t = task_.lock();
  return t && !t->finished && !t->killed;
}

void RoutineHandle::Stop() {
  if (auto t = task_.lock(); t && t->scheduler) t->scheduler->Stop(*this);
}

void detail::Park(RoutineTask* task, std::coroutine_handle<> h, WaitRecord* record) {
  if (!task || !task->scheduler) {
    Log::Error("a routine that was not started suspended; it will never resume");
    return;
  }
  task->scheduler->Park(task, h, record);
}

// ---- Scheduler -------------------------------------------------------------------------

Scheduler::~Scheduler() { StopEverything(); }

void Scheduler::StopEverything() {
  auto drop = [this](std::vector<std::shared_ptr<RoutineTask>>& v) {
    // Lists are moved to locals first, because killing a task destroys its frame, and destructors
    // there may call back into the scheduler.
    auto copy = std::move(v);
    v.clear();
    for (auto& t : copy) Kill(t.get());
  };
  drop(frameWaits_);
  drop(endWaits_);
  drop(fixedWaits_);
  timers_.clear();
  auto owners = std::move(ownerTasks_);
  ownerTasks_.clear();
  // Reaches owned tasks that sit in no wait list, such as one running now. Those already finished
  // above are ignored by Kill.
  for (auto& [owner, tasks] : owners)
    for (auto& w : tasks)
      if (auto t = w.lock()) Kill(t.get());
}

RoutineHandle Scheduler::Start(Component* owner, Routine r, std::string name) {
  if (!r.valid()) return {};
  auto task = std::make_shared<RoutineTask>();
  task->root = std::move(r);
  task->name = name.empty() ? "routine" : std::move(name);
  task->owner = owner;
  if (owner) {
    task->ownerLife = owner->life();
    task->ownerName = owner->gameObject().name;
  }
  task->scheduler = this;
  // Must be set before the first resume: the await_transform overloads copy this pointer into
  // their awaiters.
  task->root.handle().promise().task = task.get();
  task->parked = task->root.handle();
  ++live_;
  if (owner) {
    auto& list = ownerTasks_[owner];
    // From eight entries on, expired and finished ones are pruned before adding, so an owner that
    // keeps starting short routines doesn't grow its list without end.
    if (list.size() >= 8)
      std::erase_if(list, [](const std::weak_ptr<RoutineTask>& w) {
        auto t = w.lock();
        return !t || t->finished;
      });
    list.push_back(task);
  }
  RoutineHandle handle{task};
  // Kept alive by this local until it parks somewhere or finishes.
  Resume(task.get());
  return handle;
}

// Every caller holds the task (its start's local, a pass's list) until this returns, so it
// stays alive through the resume without another count taken here.
void Scheduler::Resume(RoutineTask* task) {
  auto h = std::exchange(task->parked, {});
  task->record = nullptr;
  task->running = true;
  h.resume();
  task->running = false;
  if (task->killed || task->root.done()) Finish(task);
}

void Scheduler::Finish(RoutineTask* task) {
  if (task->finished) return;
  task->finished = true;
  task->parked = {};
  task->record = nullptr;
  --live_;
  task->root.Reset();
  task->ownerLife.reset();  // an ended routine holds nothing of its owner's life
}

void Scheduler::Kill(RoutineTask* task) {
  if (task->finished) return;
  task->killed = true;
  // A routine that is running right now (it deactivated its own object, say) is ended
  // when it next suspends; its frame cannot be destroyed under its feet.
  if (!task->running) Finish(task);
}

void Scheduler::Stop(const RoutineHandle& h) {
  if (auto t = h.task().lock()) Kill(t.get());
}

void Scheduler::StopAll(Component* owner) {
  auto it = ownerTasks_.find(owner);
  if (it == ownerTasks_.end()) return;
  // The list leaves the map before any Kill, so a destructor that starts or stops routines of this
  // owner cannot disturb the loop.
  auto tasks = std::move(it->second);
  ownerTasks_.erase(it);
  for (auto& w : tasks)
    if (auto t = w.lock()) Kill(t.get());
}

void Scheduler::Park(RoutineTask* task, std::coroutine_handle<> h, detail::WaitRecord* record) {
  if (task->killed || task->finished) return;
  task->parked = h;
  task->record = record;
  auto& time = Engine::Current().time();
  task->parkFrame = time.frameCount;
  task->parkFixedStep = fixedStep_;
  task->parkKind = record->kind;
  task->parkUntil = record->until;
  auto self = task->shared_from_this();
  switch (record->kind) {
    case detail::WaitKind::EndOfFrame: endWaits_.push_back(std::move(self)); break;
    case detail::WaitKind::FixedStep: fixedWaits_.push_back(std::move(self)); break;
    default: frameWaits_.push_back(std::move(self)); break;
  }
}

void Scheduler::ProcessFixedStep() {
  ++fixedStep_;
  if (fixedWaits_.empty()) return;
  std::vector<std::shared_ptr<RoutineTask>> batch = TakeSpare(spareFixed_);
  batch.swap(fixedWaits_);
  for (auto& t : batch) {
    if (t->finished) continue;
    if (t->parkFixedStep >= fixedStep_) { fixedWaits_.push_back(t); continue; }
    Resume(t.get());
  }
  GiveBack(spareFixed_, batch);
}

// The lists a pass walks are kept with their memory from frame to frame: a pass takes
// one (empty, its room kept) and gives it back emptied. A pass run inside another (a
// routine that steps the engine) finds none kept and makes its own.
std::vector<std::shared_ptr<RoutineTask>> Scheduler::TakeSpare(std::vector<std::shared_ptr<RoutineTask>>& spare) {
  std::vector<std::shared_ptr<RoutineTask>> v = std::move(spare);
  spare.clear();
  v.clear();
  return v;
}

void Scheduler::GiveBack(std::vector<std::shared_ptr<RoutineTask>>& spare, std::vector<std::shared_ptr<RoutineTask>>& v) {
  v.clear();  // the tasks are let go here, where the pass's own list used to end
  if (v.capacity() > spare.capacity()) spare.swap(v);
}

// Frame and predicate waits are not counted. The timer map is sorted by due time, so its first
// entry is enough.
double Scheduler::NextTimedWake() const {
  double due = std::numeric_limits<double>::infinity();
  for (const auto& t : frameWaits_)
    if (!t->finished && t->record && t->record->kind == detail::WaitKind::Seconds) due = std::min(due, t->record->until);
  if (!timers_.empty()) due = std::min(due, timers_.begin()->first.first);
  return due;
}

void Scheduler::ProcessFrame() {
  auto& time = Engine::Current().time();
  const uint64_t frame = time.frameCount;
  const double now = time.time;
  if (!frameWaits_.empty()) {
    std::vector<std::shared_ptr<RoutineTask>> batch = TakeSpare(spareFrame_);
    batch.swap(frameWaits_);
    // The routines still waiting are closed up at the front of the pass's list in their
    // order; the ones resumed or ended gather behind them until the pass is over.
    size_t kept = 0;
    for (size_t i = 0; i < batch.size(); ++i) {
      RoutineTask* t = batch[i].get();
      if (t->finished) continue;
      bool ready = false;
      if (t->parkFrame < frame && t->record) {
        switch (t->parkKind) {
          case detail::WaitKind::Frame: ready = true; break;
          case detail::WaitKind::Seconds: ready = now >= t->parkUntil - 1e-6; break;
          case detail::WaitKind::Predicate: ready = !t->record->keepWaiting(); break;
          default: ready = true; break;
        }
      }
      if (t->finished) continue;  // the predicate may have ended it
      if (ready) {
        Resume(t);
      } else {
        if (kept != i) batch[kept].swap(batch[i]);
        ++kept;
      }
    }
    batch.resize(kept);
    // Routines still waiting keep their place ahead of the ones that parked meanwhile.
    batch.insert(batch.end(), std::make_move_iterator(frameWaits_.begin()), std::make_move_iterator(frameWaits_.end()));
    frameWaits_.swap(batch);
    GiveBack(spareFrame_, batch);
  }
  while (!timers_.empty() && timers_.begin()->first.first <= now + 1e-9) {
    auto node = timers_.extract(timers_.begin());
    Timer& t = node.mapped();
    if (t.hasOwner && (!t.owner || !t.owner->alive)) continue;
    t.fn();
  }
}

void Scheduler::ProcessEndOfFrame() {
  if (endWaits_.empty()) return;
  std::vector<std::shared_ptr<RoutineTask>> batch = TakeSpare(spareEnd_);
  batch.swap(endWaits_);
  for (auto& t : batch)
    if (!t->finished) Resume(t.get());
  GiveBack(spareEnd_, batch);
}

void Scheduler::Invoke(float delay, std::function<void()> fn, std::shared_ptr<LifeToken> owner) {
  double due = Engine::Current().time().time + std::max(0.f, delay);
  // Read before owner is moved into the timer. Negative delays count as zero, and the sequence
  // number makes timers with equal due times fire in the order they were added.
  bool hasOwner = bool(owner);
  timers_.emplace(std::make_pair(due, ++timerSeq_), Timer{std::move(fn), std::move(owner), hasOwner});
}

void Scheduler::CancelInvokes(const std::shared_ptr<LifeToken>& owner) {
  // Matches by token identity, so an empty owner cancels the timers that were added without one.
  for (auto it = timers_.begin(); it != timers_.end();)
    it = (it->second.owner == owner) ? timers_.erase(it) : std::next(it);
}

size_t Scheduler::RunningCount() const { return live_; }

}  // namespace platform
