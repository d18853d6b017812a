#pragma once
// Events with several listeners. Raising calls a snapshot of the listeners, so a listener
// may subscribe or unsubscribe (itself or others) while it runs; a listener removed
// during a raise is not called afterwards in that raise. Raising with no listener does
// nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;
  using Token = uint64_t;

  Token Subscribe(Callback cb) {
    Token t = ++next_;
    listeners_.push_back(std::make_shared<Entry>(Entry{t, std::move(cb), true}));
    return t;
  }
  void Unsubscribe(Token t) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if ((*it)->token == t) { (*it)->live = false; listeners_.erase(it); return; }
  }
  void Clear() {
    for (auto& e : listeners_) e->live = false;
    listeners_.clear();
  }
  size_t size() const { return listeners_.size(); }
  bool empty() const { return listeners_.empty(); }

  void operator()(Args... args) const { Raise(args...); }
  void Raise(Args... args) const {
    if (listeners_.empty()) return;
    auto snapshot = listeners_;
    for (auto& e : snapshot)
      if (e->live) e->cb(args...);
  }

 private:
  struct Entry { Token token; Callback cb; bool live; };
  std::vector<std::shared_ptr<Entry>> listeners_;
  Token next_ = 0;
};

// Unsubscribes when it goes out of scope.
template <class... Args>
class Subscription {
 public:
  Subscription() = default;
  Subscription(Event<Args...>& e, typename Event<Args...>::Callback cb) : event_(&e), token_(e.Subscribe(std::move(cb))) {}
  Subscription(Subscription&& o) noexcept : event_(std::exchange(o.event_, nullptr)), token_(o.token_) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) { Reset(); event_ = std::exchange(o.event_, nullptr); token_ = o.token_; }
    return *this;
  }
  ~Subscription() { Reset(); }
  void Reset() { if (event_) event_->Unsubscribe(token_); event_ = nullptr; }
 private:
  Event<Args...>* event_ = nullptr;
  typename Event<Args...>::Token token_ = 0;
};

// The callback type of the level controller's static events.
using GameStateEvents = Event<>;

}  // namespace platform
