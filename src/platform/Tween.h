#pragma once
// Tweens: values that move over time — positions, scales, turns, colours, plain floats —
// with easing curves, delays, loops, sequences and callbacks.
//
//   Tween::Move(fly.transform(), target, 0.4f).SetEase(Ease::InOutBack).OnComplete([=] { ... });
//   Sequence s = Sequence::Create();
//   s.Append(Tween::Scale(label, 1.2f, 0.3f)).Append(Tween::Scale(label, 1.f, 0.3f));
//   co_await s.WaitForCompletion();
//
// Tweens live in the engine's `Tweens` module and are stepped once per frame after the
// components' Update, with scaled game time unless SetUnscaled. A tween starts on its first
// step after its delay: that is when it reads the value it starts from, so a leg appended
// to a sequence starts where the previous leg ended.
//
// A tween on a scene object (its target) dies quietly — no update, no completion — as soon
// as that object is destroyed; it never touches a dead transform. `Tween::Kill(go)`,
// `Tween::Pause(go)` and `Tween::Play(go)` act on every tween whose target is `go`.
// Callbacks may start and kill tweens (their own included) while the module steps; a
// tween made during a step is first stepped in the next frame.
#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class GameObject;
class SpriteRenderer;
class TextLabel;
class Transform;
class Tweens;

enum class Ease {
  Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
  InBack, OutBack, InOutBack, OutBounce, InSine, OutSine, InOutSine, OutElastic,
};
// The curve at t in 0..1: 0 at 0 and 1 at 1 (back and elastic curves overshoot between).
float EaseValue(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

struct TweenWait;

// Handle to a tween. Cheap to copy; empty (IsActive() false) once the tween has ended.
// Every setter on an ended tween does nothing.
class Tween {
 public:
  Tween() = default;

  // ---- Making tweens (on the current engine) ----
  static Tween Move(Transform& t, Vector3 to, float duration);          // world position
  static Tween MoveLocal(Transform& t, Vector3 to, float duration);
  static Tween Scale(Transform& t, Vector3 to, float duration);         // local scale
  static Tween Scale(Transform& t, float to, float duration);           // (to, to, to)
  static Tween Rotate(Transform& t, float zDegrees, float duration);    // world rotation
  static Tween RotateLocal(Transform& t, float zDegrees, float duration);
  static Tween Color(SpriteRenderer& r, platform::Color to, float duration);
  static Tween Color(TextLabel& l, platform::Color to, float duration);
  static Tween Fade(SpriteRenderer& r, float alpha, float duration);    // alpha only
  // Moves toward `target` even while it moves; lands on its position when the time is up.
  // Ends quietly (no completion) when the target dies first.
  static Tween Follow(Transform& t, Ref<GameObject> target, float duration);
  // Calls fn after `delay` seconds (as its completion); no target unless SetTarget.
  static Tween DelayedCall(float delay, std::function<void()> fn);
  // Eases a number from `from` to `to`, handing each value to onValue.
  static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);

  // ---- By scene object (the tweens' target) ----
  static int Kill(const GameObject* go, bool complete = false);  // returns how many
  static int Pause(const GameObject* go);
  static int Play(const GameObject* go);
  static bool IsTweening(const GameObject* go);
  static int Kill(const GameObject& go, bool complete = false) { return Kill(&go, complete); }
  static int Pause(const GameObject& go) { return Pause(&go); }
  static int Play(const GameObject& go) { return Play(&go); }
  static bool IsTweening(const GameObject& go) { return IsTweening(&go); }
  static void KillAll(bool complete = false);

  // ---- Settings (before the tween starts, or before it is added to a sequence) ----
  Tween& SetEase(Ease e);                       // default OutQuad
  Tween& SetDelay(float seconds);
  // loops: how many times to play, -1 for ever. Yoyo plays every other loop backwards.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUnscaled(bool unscaled = true);    // real time, ignoring the time scale
  Tween& SetTarget(GameObject& go);
  Tween& OnUpdate(std::function<void()> fn);   // after each step's value is set
  Tween& OnComplete(std::function<void()> fn); // once, when it ends by itself or Kill(true)

  // ---- Control ----
  // Ends the tween; with complete, jumps to the end value and calls the completion first.
  void Kill(bool complete = false);
  void Pause();
  void Play();
  bool IsActive() const;
  bool IsPlaying() const;                      // active and not paused
  float Duration(bool includeLoops = true) const;  // without the delay; -1 for endless loops
  float Elapsed() const;                       // seconds since it was made, delay included
  TweenWait WaitForCompletion() const;

  explicit operator bool() const { return IsActive(); }
  friend bool operator==(const Tween& a, const Tween& b) {
    return a.module_ == b.module_ && a.slot_ == b.slot_ && a.generation_ == b.generation_;
  }

 protected:
  friend class Tweens;
  friend class Sequence;
  Tween(Tweens* m, std::shared_ptr<LifeToken> life, uint32_t slot, uint32_t gen)
      : module_(m), moduleLife_(std::move(life)), slot_(slot), generation_(gen) {}
  Tweens* module() const;  // null when the module (its engine) is gone

  Tweens* module_ = nullptr;
  std::shared_ptr<LifeToken> moduleLife_;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// Wait object for routines: `co_await tween.WaitForCompletion();` resumes once the tween
// has completed or been killed (or its target has died).
struct TweenWait {
  Tween tween;
  bool KeepWaiting() const { return tween.IsActive(); }
};

// Tweens played one after another (Append) or side by side (Join, Insert), with pauses
// and callbacks between them. The sequence owns the tweens added to it: they are stepped
// by it, not on their own. Its target is the one set with SetTarget, or else that of the
// first tween added: when the target dies, the whole sequence ends quietly. Restart loops
// replay the whole sequence; Yoyo is not supported on sequences and acts as Restart.
class Sequence : public Tween {
 public:
  Sequence() = default;
  static Sequence Create();

  Sequence& Append(Tween t);                     // after everything so far
  Sequence& Join(Tween t);                       // with the last appended tween
  Sequence& Insert(float atTime, Tween t);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atTime, std::function<void()> fn);

  Sequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
  Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
  Sequence& SetUnscaled(bool unscaled = true) { Tween::SetUnscaled(unscaled); return *this; }
  Sequence& SetTarget(GameObject& go) { Tween::SetTarget(go); return *this; }
  Sequence& OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return *this; }
  Sequence& OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return *this; }

 private:
  friend class Tweens;
  explicit Sequence(const Tween& t) : Tween(t) {}
};

// The engine module that owns and steps every tween: `Engine::Current().Get<Tweens>()`.
class Tweens : public EngineModule {
 public:
  Tweens();
  ~Tweens() override;
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // The current engine's module.
  static Tweens& Instance();

  // Makes room for n tweens at once, so starting them allocates nothing more.
  void SetCapacity(size_t n);
  size_t capacity() const;
  // Tweens that are running or waiting, sequences counted once (their members not).
  size_t ActiveCount() const;

  void OnUpdate(float dt) override;

  // The pool and its stepping; defined in Tween.cpp only.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class Tween;
  friend class Sequence;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

}  // namespace platform
