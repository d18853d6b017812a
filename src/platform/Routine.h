#pragma once
// Stepped routines: C++20 coroutines that run across frames.
//
//   Routine Blink(Ref<Item> item) {
//     while (item) { item->Toggle(); co_await Seconds{0.5f}; }
//   }
//   StartRoutine(component, Blink(item));
//
// A routine is started on a component and owned by the scheduler. Starting it runs it at
// once up to its first co_await. It suspends on Seconds, NextFrame, EndOfFrame,
// NextFixedStep, Until, While, any wait object (a class with bool KeepWaiting()), a
// started routine's handle, or another Routine, which then runs to its end first.
// Deactivating or destroying the owner's object ends the routine: its frames are
// destroyed without being resumed. Hold no reference across a co_await to anything that
// may be destroyed meanwhile; use handles and check them after every suspension.
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace platform {

class Scheduler;
struct RoutineTask;

struct Seconds { float seconds; };
struct NextFrame {};
struct EndOfFrame {};
struct NextFixedStep {};
// Resumes once pred() is true (checked once per frame).
struct Until { std::function<bool()> pred; };
// Resumes once pred() is false (checked once per frame).
struct While { std::function<bool()> pred; };

template <class T>
concept WaitObject = requires(T& w) {
  { w.KeepWaiting() } -> std::convertible_to<bool>;
};

class RoutineHandle;

namespace detail {
enum class WaitKind { Frame, Seconds, Predicate, EndOfFrame, FixedStep };

// What a suspended routine waits for; lives in the suspended frame.
struct WaitRecord {
  WaitKind kind = WaitKind::Frame;
  double until = 0;                      // Seconds: the game time to resume at
  std::function<bool()> keepWaiting;     // Predicate
};

void Park(RoutineTask* task, std::coroutine_handle<> h, WaitRecord* record);
}  // namespace detail

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  template <class Wait>
  struct WaitAwaiter {
    detail::WaitRecord record;
    RoutineTask* task;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { detail::Park(task, h, &record); }
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineTask* task = nullptr;          // the started routine this frame runs under
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if any

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    WaitAwaiter<Seconds> await_transform(const Seconds& s);
    WaitAwaiter<NextFrame> await_transform(NextFrame);
    WaitAwaiter<EndOfFrame> await_transform(EndOfFrame);
    WaitAwaiter<NextFixedStep> await_transform(NextFixedStep);
    WaitAwaiter<Until> await_transform(const Until& u);
    WaitAwaiter<While> await_transform(const While& w);
    WaitAwaiter<RoutineHandle> await_transform(const RoutineHandle& other);
    template <WaitObject W>
    WaitAwaiter<W> await_transform(W w) {
      auto held = std::make_shared<W>(std::move(w));
      return {{detail::WaitKind::Predicate, 0, [held] { return bool(held->KeepWaiting()); }}, task};
    }
    template <WaitObject W>
    WaitAwaiter<W> await_transform(std::shared_ptr<W> held) {
      return {{detail::WaitKind::Predicate, 0, [held] { return bool(held->KeepWaiting()); }}, task};
    }
    // A nested routine runs to its end before this one goes on.
    struct NestedAwaiter {
      Handle child;
      bool await_ready() const noexcept { return !child || child.done(); }
      std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        child.promise().task = parent.promise().task;
        child.promise().continuation = parent;
        return child;
      }
      void await_resume() const noexcept {}
    };
    NestedAwaiter await_transform(Routine&& r) { return {r.h_}; }
    NestedAwaiter await_transform(Routine& r) { return {r.h_}; }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { Reset(); h_ = std::exchange(o.h_, {}); }
    return *this;
  }
  ~Routine() { Reset(); }

  bool valid() const { return bool(h_); }
  bool done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }
  // Destroys the frame (and, through it, every nested routine it was awaiting).
  void Reset();

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

// Refers to a started routine; empty once it has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineTask> t) : task_(std::move(t)) {}
  bool Running() const;
  explicit operator bool() const { return Running(); }
  void Stop();
  const std::weak_ptr<RoutineTask>& task() const { return task_; }
 private:
  std::weak_ptr<RoutineTask> task_;
};

}  // namespace platform
