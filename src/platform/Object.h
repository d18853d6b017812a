#pragma once
// Base of everything the scene owns, and the handles that refer to it.
//
// An object's memory stays valid until the end of the frame in which it was destroyed,
// but its handles turn empty the moment it is destroyed, so "still exists" is `if (ref)`.
//
// Each life of an object has its own token. An object the pool takes back and hands out
// again starts a new life (Renew): handles, routines, timed calls and tweens tied to the
// old life read as gone, exactly as if the old object had been destroyed.
#include <cassert>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct LifeToken {
  bool alive = true;
};

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // Read from the object itself (the frame walk asks it of every component it passes);
  // it always equals the present token's flag, which only these two change.
  bool IsAlive() const { return alive_; }
  const std::shared_ptr<LifeToken>& life() const { return life_; }

 protected:
  void MarkDead() {
    life_->alive = false;
    alive_ = false;
  }
  // Ends this life and starts another: whatever holds the old token sees a dead object.
  void Renew() {
    life_->alive = false;
    life_ = std::make_shared<LifeToken>();
    alive_ = true;
  }

 private:
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  bool alive_ = true;
};

// A handle to a scene object or component that becomes empty when its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* p) : ptr_(p), life_(p ? p->life() : nullptr) {}  // NOLINT: handles are made from pointers freely
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.get()), life_(o.get() ? o.get()->life() : nullptr) {}  // NOLINT

  explicit operator bool() const { return ptr_ && life_->alive; }
  T* get() const { return (ptr_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const {
    assert(*this && "dereferencing an empty handle");
    return ptr_;
  }
  T& operator*() const { return *operator->(); }
  void reset() { ptr_ = nullptr; life_.reset(); }

  // Identity comparison: two empty handles are equal, whatever they once pointed at.
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  template <class U>
  Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(get())); }

  // The life this handle holds (null when empty or gone), for counting who holds a life.
  const LifeToken* token() const { return (ptr_ && life_->alive) ? life_.get() : nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

// The lives a component holds through its handles, as it lists them (Component::KeptHandles).
using HandleList = std::vector<const LifeToken*>;
template <class T>
void Keep(HandleList& out, const Ref<T>& r) {
  if (const LifeToken* t = r.token()) out.push_back(t);
}

}  // namespace platform
