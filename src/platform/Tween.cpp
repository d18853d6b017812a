/*
 * Animates transforms, colours and floats, and runs delayed calls and sequences, from one pool of
 * reusable slots. The makers acquire a slot, fill it in and return a handle of slot and
 * generation. OnUpdate advances the running top-level tweens and passes them to Apply, which
 * captures the start value once the delay is over, sets the eased value and runs the callbacks;
 * for a sequence, SeqAt brings the members to the sequence's time. Callbacks may kill or make
 * tweens, so freed slots wait in pendingFree until the outermost Busy guard ends, and tween data
 * is looked up again after user code has run.
 */
#include "platform/Tween.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Render.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

// Only the input is clamped. The back and elastic curves overshoot, so the result can lie below 0
// or above 1 on the way, and whoever interpolates with it must expect that.
float EaseValue(Ease ease, float t) {
  using E = tweeny::easing;
  t = Clamp01(t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return E::quadraticIn.run(t, 0.f, 1.f);
    case Ease::OutQuad: return E::quadraticOut.run(t, 0.f, 1.f);
    case Ease::InOutQuad: return E::quadraticInOut.run(t, 0.f, 1.f);
    case Ease::InCubic: return E::cubicIn.run(t, 0.f, 1.f);
    case Ease::OutCubic: return E::cubicOut.run(t, 0.f, 1.f);
    case Ease::InOutCubic: return E::cubicInOut.run(t, 0.f, 1.f);
    case Ease::InBack: return E::backIn.run(t, 0.f, 1.f);
    case Ease::OutBack: return E::backOut.run(t, 0.f, 1.f);
    case Ease::InOutBack: return E::backInOut.run(t, 0.f, 1.f);
    case Ease::OutBounce: return E::bounceOut.run(t, 0.f, 1.f);
    case Ease::InSine: return E::sinusoidalIn.run(t, 0.f, 1.f);
    case Ease::OutSine: return E::sinusoidalOut.run(t, 0.f, 1.f);
    case Ease::InOutSine: return E::sinusoidalInOut.run(t, 0.f, 1.f);
    case Ease::OutElastic: return E::elasticOut.run(t, 0.f, 1.f);
  }
  // Reached for a value that is not one of the enumerators; it then runs linearly.
  return t;
}

namespace tween_detail {

enum class Kind : uint8_t { Move, MoveLocal, Scale, Rotate, RotateLocal, ColorTo, Fade, Follow, Float, Call, Seq };

constexpr uint32_t kChunk = 128;
// Stands for no slot, no parent, or a sequence entry that is a callback. It is above any slot
// number in use, so Impl::get answers null for it.
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

struct Id {
  uint32_t slot = kNone;
  uint32_t gen = 0;
};

// One entry of a sequence: a member tween, or a callback when child.slot is kNone.
struct SeqItem {
  Id child;
  float at = 0;
  std::function<void()> call;
  bool fired = false;
};

struct Data {
  // Raised by Free, so that handles and ids from an earlier use of the slot no longer match it. It
  // must survive Prepare for that reason.
  uint32_t gen = 1;
  bool used = false;
  Kind kind = Kind::Call;

  // The target: identity for Kill/Pause by object, and its life, so that the tween dies
  // with it. The transform and the colour live inside the target (or its component).
  const GameObject* target = nullptr;
  std::shared_ptr<LifeToken> targetLife;
  Transform* transform = nullptr;
  Color* color = nullptr;
  std::shared_ptr<LifeToken> componentLife;
  Ref<GameObject> follow;

  Vector3 from{}, to{};
  Color fromC{}, toC{};
  float fromF = 0, toF = 0;

  // In seconds. elapsed counts from the making of the tween, delay included, and is advanced by
  // OnUpdate for top-level tweens; members get their time from the sequence instead.
  float duration = 0, delay = 0, elapsed = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  bool unscaled = false, paused = false, started = false;

  uint32_t parent = kNone;     // the sequence that owns this tween
  bool doneInParent = false;   // finished its part of the owning sequence's current loop
  std::vector<SeqItem> items;  // sorted by `at`, insertion order among equals
  // seqEnd is the length of one loop and the place where Append puts the next tween; lastAppendAt
  // is the start of the last appended one, where Join puts its tween.
  float seqEnd = 0, lastAppendAt = 0;
  // The loop the members of a sequence are in now. Apply compares it with the loop the time calls
  // for and plays the ones in between.
  int cycle = 0;

  std::function<void()> onUpdate, onComplete;
  std::function<void(float)> onValue;

  // Scalars back to their defaults; callbacks and items were cleared on recycling, and
  // the items vector keeps its capacity.
  void Prepare(Kind k, float dur) {
    kind = k;
    target = nullptr;
    transform = nullptr;
    color = nullptr;
    from = to = {};
    fromC = toC = {};
    fromF = toF = 0;
    duration = std::max(0.f, dur);
    delay = elapsed = 0;
    loops = 1;
    loopType = LoopType::Restart;
    ease = Ease::OutQuad;
    unscaled = paused = started = false;
    parent = kNone;
    doneInParent = false;
    seqEnd = lastAppendAt = 0;
    cycle = 0;
  }
};

// A delay of 0.5 s and three loops of 2 s make a TotalTime of 6.5 s.
float CycleLength(const Data& d) { return d.kind == Kind::Seq ? d.seqEnd : d.duration; }
// The whole run, delay included; endless loops count once (for a sequence member).
float TotalTime(const Data& d) { return d.delay + CycleLength(d) * float(std::max(d.loops, 1)); }

Color LerpColor(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace tween_detail

using namespace tween_detail;

struct Tweens::Impl {
  std::vector<std::unique_ptr<Data[]>> chunks;  // fixed-size blocks: entries never move
  uint32_t slotCount = 0;
  std::vector<uint32_t> freeSlots;
  std::vector<Id> active;          // top-level tweens in start order; stale ids skipped
  std::vector<uint32_t> pendingFree;
  size_t liveTop = 0;              // running top-level tweens (not sequence members)
  int busy = 0;                    // >0 while user code may be running inside us

  // Slots freed while callbacks may be running keep their callbacks until nothing runs,
  // so a tween may kill itself (and its closure) from inside its own callback.
  struct Busy {
    Impl& m;
    explicit Busy(Impl& i) : m(i) { ++m.busy; }
    // Guards nest, as Apply calls itself for members and callbacks call back in; the slots are
    // recycled when the outermost one ends.
    ~Busy() {
      if (--m.busy == 0 && !m.pendingFree.empty()) m.Recycle();
    }
  };

  // Slot 300 is entry 44 of block 2. The slot number is not checked here; use get for an id that
  // may be stale.
  Data& at(uint32_t s) { return chunks[s / kChunk][s % kChunk]; }
  Data* get(Id id) {
    if (id.slot >= slotCount) return nullptr;
    Data& d = at(id.slot);
    return d.used && d.gen == id.gen ? &d : nullptr;
  }

  // Grows by whole blocks: the 800 asked for at construction become 7 blocks of 128, or 896 slots.
  // The new slots are pushed from the highest down, so that the lowest is handed out first.
  void Grow(size_t n) {
    while (slotCount < n) {
      chunks.push_back(std::make_unique<Data[]>(kChunk));
      freeSlots.reserve(slotCount + kChunk);
      for (uint32_t i = kChunk; i-- > 0;) freeSlots.push_back(slotCount + i);
      slotCount += kChunk;
    }
    active.reserve(slotCount);
    pendingFree.reserve(slotCount);
  }

  Id Acquire(Kind k, float duration) {
    if (freeSlots.empty()) {
      Log::Debug("tweens: more than {} at once, growing", slotCount);
      Grow(slotCount + kChunk);
    }
    uint32_t s = freeSlots.back();
    freeSlots.pop_back();
    Data& d = at(s);
    d.used = true;
    d.Prepare(k, duration);
    Id id{s, d.gen};
    // Every new tween starts at the top level, even one meant for a sequence; Adopt takes it out
    // of the count later and OnUpdate drops its id from active.
    active.push_back(id);
    ++liveTop;
    return id;
  }

  void Recycle() {
    // Keeps busy above zero while closures are destroyed. A destructor that kills another tween
    // then only appends to pendingFree and does not start a second Recycle inside this one.
    Busy b(*this);
    // Indexed: destroying a closure may free more tweens, which appends here.
    for (size_t i = 0; i < pendingFree.size(); ++i) {
      Data& d = at(pendingFree[i]);
      d.onUpdate = nullptr;
      d.onComplete = nullptr;
      d.onValue = nullptr;
      d.items.clear();
      freeSlots.push_back(pendingFree[i]);
    }
    pendingFree.clear();
  }

  // Ends a tween without running its onComplete. The id stops matching at once, while the slot
  // stays out of freeSlots until Recycle, so no new tween can take it over while one of its
  // callbacks is still on the stack. A stale id is ignored, which makes freeing twice harmless.
  void Free(Id id) {
    Data* d = get(id);
    if (!d) return;
    Busy b(*this);
    d->used = false;
    ++d->gen;
    // Adopt already took members out of liveTop, so they must not be counted down again here.
    if (d->parent == kNone) --liveTop;
    d->targetLife.reset();
    d->componentLife.reset();
    d->follow.reset();
    if (d->kind == Kind::Seq)
      for (const SeqItem& it : d->items)
        if (it.child.slot != kNone) Free(it.child);
    pendingFree.push_back(id.slot);
  }

  // A missing token means the tween is not tied to anything. Colour tweens carry two tokens,
  // because a component can go while its object lives on, and the colour pointer points into the
  // component.
  static bool TargetDead(const Data& d) {
    return (d.targetLife && !d.targetLife->alive) || (d.componentLife && !d.componentLife->alive);
  }

  // Reads the value the tween starts from; false when there is nothing to tween any more.
  static bool Capture(Data& d) {
    switch (d.kind) {
      case Kind::Move: d.from = d.transform->position(); break;
      case Kind::MoveLocal: d.from = d.transform->localPosition(); break;
      case Kind::Scale: d.from = d.transform->localScale(); break;
      case Kind::Rotate: d.from.z = d.transform->rotation(); break;
      case Kind::RotateLocal: d.from.z = d.transform->localRotation(); break;
      case Kind::ColorTo: d.fromC = *d.color; break;
      // The end colour is built here and not when the tween is made, so the fade keeps the red,
      // green and blue the target has at the start. Later steps write all four channels, so
      // changes made to the colour during the fade are overwritten.
      case Kind::Fade: d.fromC = *d.color; d.toC = d.fromC; d.toC.a = d.toF; break;
      case Kind::Follow:
        if (!d.follow) return false;
        d.from = d.transform->position();
        break;
      case Kind::Float: case Kind::Call: case Kind::Seq: break;
    }
    return true;
  }

  // Sets the value at eased progress e; false when a followed target has died.
  static bool SetValue(Data& d, float e) {
    switch (d.kind) {
      case Kind::Move: d.transform->SetPosition(Vector3::Lerp(d.from, d.to, e)); break;
      case Kind::MoveLocal: d.transform->SetLocalPosition(Vector3::Lerp(d.from, d.to, e)); break;
      case Kind::Scale: d.transform->SetLocalScale(Vector3::Lerp(d.from, d.to, e)); break;
      // Angles are interpolated as plain numbers, not along the shorter way round: from 350 to 10
      // the half-way value is 180.
      case Kind::Rotate: d.transform->SetRotation(d.from.z + (d.to.z - d.from.z) * e); break;
      case Kind::RotateLocal: d.transform->SetLocalRotation(d.from.z + (d.to.z - d.from.z) * e); break;
      case Kind::ColorTo: case Kind::Fade: *d.color = LerpColor(d.fromC, d.toC, e); break;
      case Kind::Follow:
        if (!d.follow) return false;
        // Aims at where the followed object is now, not where it was at the start, so at progress
        // 1 the transform lands on it even if it has moved.
        d.transform->SetPosition(Vector3::Lerp(d.from, d.follow->transform().position(), e));
        break;
      case Kind::Float:
        if (d.onValue) d.onValue(d.fromF + (d.toF - d.fromF) * e);
        break;
      case Kind::Call: case Kind::Seq: break;
    }
    return true;
  }

  // Brings a tween to `time` seconds after it was made (delay included); with forceEnd, to
  // its end whatever the time. Returns whether it is still running afterwards.
  bool Apply(Id id, float time, bool forceEnd) {
    Busy b(*this);
    Data* d = get(id);
    if (!d) return false;
    // A tween whose target is gone ends silently, without its onComplete. This must come before
    // anything touches the transform or colour pointers, which die with the target.
    if (TargetDead(*d)) { Free(id); return false; }
    // Returning before Capture means the start value is read when the delay is over, so changes
    // made to the target during the delay count.
    if (!forceEnd && time < d->delay) return true;
    if (!d->started) {
      d->started = true;
      if (!Capture(*d)) { Free(id); return false; }
    }

    const float len = CycleLength(*d);
    const float run = std::max(0.f, time - d->delay);
    // With a length of 0 there is nothing to divide by, so the tween goes straight to its end,
    // even when it was set to loop endlessly.
    bool finished = forceEnd || len <= 0;
    // With a delay of 0.5, a length of 2 and three loops, time 5 gives run 4.5, loop 2 and local
    // 0.5. At 6.5 the quotient is 3, which ends the tween: the loop is set back to 2 and local to
    // the full length.
    int cycle = len > 0 ? int(std::floor(run / len)) : 0;
    if (!finished && d->loops >= 0 && cycle >= d->loops) finished = true;
    float local;
    if (finished) {
      if (d->loops > 0) cycle = d->loops - 1;
      local = len;
    } else {
      local = run - float(cycle) * len;
    }

    if (d->kind == Kind::Seq) {
      // Finish every loop the step ran past before starting the next one.
      while (d->cycle < cycle) {
        if (!SeqAt(id, len)) return false;
        d = get(id);
        ResetLoop(*d);
        ++d->cycle;
      }
      if (!SeqAt(id, local)) return false;
      d = get(id);
    } else {
      float p = len > 0 ? local / len : 1.f;
      // Odd loops run backwards. A yoyo of two loops therefore ends with p at 0, on its start
      // value; one of three ends on its target.
      if (d->loopType == LoopType::Yoyo && cycle % 2 == 1) p = 1 - p;
      // False here means that the followed object has died; the tween ends without its onComplete.
      if (!SetValue(*d, EaseValue(d->ease, p))) { Free(id); return false; }
      if (!(d = get(id))) return false;  // the value callback ended it
    }

    if (d->onUpdate) {
      d->onUpdate();
      if (!(d = get(id))) return false;
    }
    if (!finished) return true;

    if (d->parent != kNone) {
      // A member stays allocated until its sequence ends, so a restart loop can replay it.
      d->doneInParent = true;
      if (d->onComplete) d->onComplete();
      return false;
    }
    // The callback is taken out and the tween freed before it runs, so inside it the tween already
    // counts as ended: its handle is inactive, and killing with complete cannot run the callback a
    // second time.
    auto done = std::move(d->onComplete);
    Free(id);
    if (done) done();
    return false;
  }

  // Brings a sequence's members and callbacks to local time t of the current loop.
  bool SeqAt(Id seq, float t) {
    // The sequence is looked up again on every pass, and its items are reached by index, because a
    // callback or a member's onComplete may end the sequence or add items and so move the array.
    // Items are sorted by time, so the first one not yet due ends the loop.
    for (size_t k = 0;; ++k) {
      Data* s = get(seq);
      if (!s) return false;
      if (k >= s->items.size() || t < s->items[k].at) break;
      SeqItem& it = s->items[k];
      if (it.child.slot == kNone) {
        if (!it.fired) {
          it.fired = true;
          if (it.call) {
            auto call = it.call;  // the callback may add to this sequence's items
            call();
          }
        }
        continue;
      }
      const Id child = it.child;
      const float childTime = t - it.at;
      Data* c = get(child);
      // A member that was killed on its own is passed over; the sequence goes on and keeps its
      // length.
      if (!c || c->doneInParent) continue;
      const float total = TotalTime(*c);
      // A member that starts at 1 s and lasts 0.5 s gets time 0.2 when the sequence is at 1.2. At
      // 1.7 its time is held to 0.5 and its end is forced, so it reaches its end value however far
      // the frame ran past it.
      Apply(child, std::min(childTime, total), childTime >= total);
    }
    return get(seq) != nullptr;
  }

  // Makes callbacks and members ready to play again, nested sequences included. started is left
  // alone, so members repeat from the value they captured the first time and not from where the
  // last loop left the target.
  void ResetLoop(Data& s) {
    for (SeqItem& it : s.items) {
      it.fired = false;
      if (Data* c = get(it.child)) {
        c->doneInParent = false;
        if (c->kind == Kind::Seq) { c->cycle = 0; ResetLoop(*c); }
      }
    }
  }

  void Complete(Id id) {
    if (Data* d = get(id)) Apply(id, TotalTime(*d), true);
  }

  // Top-level tweens on go (sequence members only when includeMembers).
  template <class Fn>
  int ForTarget(const GameObject* go, bool includeMembers, Fn fn) {
    // Walks all slots, not the active list, since members may have left that list. Only top-level
    // tweens are counted in the result, even when fn also gets the members.
    int n = 0;
    for (uint32_t s = 0; s < slotCount; ++s) {
      Data& d = at(s);
      if (!d.used || d.target != go) continue;
      if (d.parent != kNone && !includeMembers) continue;
      if (d.parent == kNone) ++n;
      fn(Id{s, d.gen}, d);
    }
    return n;
  }
};

// ---- Module ----------------------------------------------------------------------------

Tweens::Tweens() : impl_(std::make_unique<Impl>()) { SetCapacity(800); }

Tweens::~Tweens() {
  life_->alive = false;  // handles turn inert before the callbacks go
}

Tweens& Tweens::Instance() { return Engine::Current().Get<Tweens>(); }

void Tweens::SetCapacity(size_t n) { impl_->Grow(n); }
size_t Tweens::capacity() const { return impl_->slotCount; }

size_t Tweens::ActiveCount() const { return impl_->liveTop; }

void Tweens::OnUpdate(float dt) {
  Impl& m = *impl_;
  Engine* e = Engine::CurrentOrNull();
  // Without a current engine the unscaled tweens advance by dt as well.
  const float unscaledDt = e ? e->time().unscaledDeltaTime : dt;
  Impl::Busy b(m);
  // Tweens made during this loop are appended and wait for the next frame.
  const size_t n = m.active.size();
  for (size_t i = 0; i < n; ++i) {
    const Id id = m.active[i];
    Data* d = m.get(id);
    if (!d || d->parent != kNone || d->paused) continue;
    d->elapsed += d->unscaled ? unscaledDt : dt;
    m.Apply(id, d->elapsed, false);
  }
  // Drops the ids of ended tweens and of those a sequence has taken in. The generation is compared
  // too, so an old id goes even when its slot has a new tween.
  std::erase_if(m.active, [&](const Id& id) {
    const Data* d = m.get(id);
    return !d || d->parent != kNone;
  });
}

// ---- Making tweens ---------------------------------------------------------------------

namespace {
// Does no generation check, so it is meant for ids that were acquired just before.
Data& Made(Tweens& m, Id id) { return m.impl().at(id.slot); }

void TargetOn(Data& d, Transform& t) {
  d.transform = &t;
  d.target = &t.gameObject();
  d.targetLife = t.gameObject().life();
}
}  // namespace

#define GD_TWEEN_HANDLE(m, id) Tween(&(m), (m).life_, (id).slot, (id).gen)

Tween Tween::Move(Transform& t, Vector3 to, float duration) {
  Tweens& m = Tweens::Instance();
  Id id = m.impl().Acquire(Kind::Move, duration);
  Data& d = Made(m, id);
  TargetOn(d, t);
  d.to = to;
  return GD_TWEEN_HANDLE(m, id);
}

Tween Tween::MoveLocal(Transform& t, Vector3 to, float duration) {
  Tween tw = Move(t, to, duration);
  // The kind can be changed afterwards because Move reads nothing from the transform; Capture does
  // so at the first step, by the kind it then finds. The makers below that start from Move rely on
  // this too.
  Made(*tw.module_, {tw.slot_, tw.generation_}).kind = Kind::MoveLocal;
  return tw;
}

Tween Tween::Scale(Transform& t, Vector3 to, float duration) {
  Tween tw = Move(t, to, duration);
  Made(*tw.module_, {tw.slot_, tw.generation_}).kind = Kind::Scale;
  return tw;
}

Tween Tween::Scale(Transform& t, float to, float duration) { return Scale(t, Vector3{to, to, to}, duration); }

Tween Tween::Rotate(Transform& t, float zDegrees, float duration) {
  Tween tw = Move(t, Vector3{0, 0, zDegrees}, duration);
  Made(*tw.module_, {tw.slot_, tw.generation_}).kind = Kind::Rotate;
  return tw;
}

Tween Tween::RotateLocal(Transform& t, float zDegrees, float duration) {
  Tween tw = Move(t, Vector3{0, 0, zDegrees}, duration);
  Made(*tw.module_, {tw.slot_, tw.generation_}).kind = Kind::RotateLocal;
  return tw;
}

namespace {
void ColorTween(Tweens& m, Id id, Component& c, platform::Color* field) {
  Data& d = Made(m, id);
  d.target = &c.gameObject();
  d.targetLife = c.gameObject().life();
  d.componentLife = c.life();
  d.color = field;
}
}  // namespace

Tween Tween::Color(SpriteRenderer& r, platform::Color to, float duration) {
  Tweens& m = Tweens::Instance();
  Id id = m.impl().Acquire(Kind::ColorTo, duration);
  ColorTween(m, id, r, &r.color);
  Made(m, id).toC = to;
  return GD_TWEEN_HANDLE(m, id);
}

Tween Tween::Color(TextLabel& l, platform::Color to, float duration) {
  Tweens& m = Tweens::Instance();
  Id id = m.impl().Acquire(Kind::ColorTo, duration);
  ColorTween(m, id, l, &l.color);
  Made(m, id).toC = to;
  return GD_TWEEN_HANDLE(m, id);
}

Tween Tween::Fade(SpriteRenderer& r, float alpha, float duration) {
  Tweens& m = Tweens::Instance();
  Id id = m.impl().Acquire(Kind::Fade, duration);
  ColorTween(m, id, r, &r.color);
  Made(m, id).toF = alpha;
  return GD_TWEEN_HANDLE(m, id);
}

Tween Tween::Follow(Transform& t, Ref<GameObject> target, float duration) {
  Tween tw = Move(t, {}, duration);
  Data& d = Made(*tw.module_, {tw.slot_, tw.generation_});
  d.kind = Kind::Follow;
  d.follow = std::move(target);
  return tw;
}

Tween Tween::DelayedCall(float delay, std::function<void()> fn) {
  Tweens& m = Tweens::Instance();
  // The delay is stored as the duration of a tween that sets no value, so the call is that tween's
  // onComplete. Killing it without complete drops the call.
  Id id = m.impl().Acquire(Kind::Call, delay);
  Made(m, id).onComplete = std::move(fn);
  return GD_TWEEN_HANDLE(m, id);
}

Tween Tween::Float(float from, float to, float duration, std::function<void(float)> onValue) {
  Tweens& m = Tweens::Instance();
  Id id = m.impl().Acquire(Kind::Float, duration);
  Data& d = Made(m, id);
  d.fromF = from;
  d.toF = to;
  d.onValue = std::move(onValue);
  return GD_TWEEN_HANDLE(m, id);
}

Sequence Sequence::Create() {
  Tweens& m = Tweens::Instance();
  Id id = m.impl().Acquire(Kind::Seq, 0);
  return Sequence(GD_TWEEN_HANDLE(m, id));
}

#undef GD_TWEEN_HANDLE

// ---- By object -------------------------------------------------------------------------

namespace {
Tweens* CurrentModule() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->Find<Tweens>() : nullptr;
}
}  // namespace

int Tween::Kill(const GameObject* go, bool complete) {
  Tweens* m = CurrentModule();
  if (!m || !go) return 0;
  Tweens::Impl& im = m->impl();
  // Held over the whole scan, so that closures are destroyed, and their destructors run, after
  // ForTarget is through with the slots.
  Tweens::Impl::Busy b(im);
  if (!complete) return im.ForTarget(go, true, [&](Id id, Data&) { im.Free(id); });
  std::vector<Id> ids;  // completion callbacks may change the pool: collect first
  int n = im.ForTarget(go, true, [&](Id id, Data& d) {
    if (d.parent == kNone) ids.push_back(id);
    else im.Free(id);
  });
  for (const Id& id : ids) im.Complete(id);
  return n;
}

// Works on top-level tweens, with a sequence standing for its members. A paused tween gains no
// elapsed time, so Play goes on from the same point.
int Tween::Pause(const GameObject* go) {
  Tweens* m = CurrentModule();
  if (!m || !go) return 0;
  return m->impl().ForTarget(go, false, [](Id, Data& d) { d.paused = true; });
}

int Tween::Play(const GameObject* go) {
  Tweens* m = CurrentModule();
  if (!m || !go) return 0;
  return m->impl().ForTarget(go, false, [](Id, Data& d) { d.paused = false; });
}

bool Tween::IsTweening(const GameObject* go) {
  Tweens* m = CurrentModule();
  if (!m || !go) return false;
  return m->impl().ForTarget(go, false, [](Id, Data&) {}) > 0;
}

void Tween::KillAll(bool complete) {
  Tweens* m = CurrentModule();
  if (!m) return;
  Tweens::Impl& im = m->impl();
  Tweens::Impl::Busy b(im);
  // Copied first, because completing runs callbacks that may append to active. Tweens they start
  // are not in the copy and survive; ids that a callback has ended meanwhile are ignored.
  std::vector<Id> ids;
  for (const Id& id : im.active)
    if (Data* d = im.get(id); d && d->parent == kNone) ids.push_back(id);
  for (const Id& id : ids) {
    if (complete) im.Complete(id);
    else im.Free(id);
  }
}

// ---- Handle ----------------------------------------------------------------------------

Tweens* Tween::module() const { return moduleLife_ && moduleLife_->alive ? module_ : nullptr; }

namespace {
// Null when the module is gone or the tween has ended, so the setters below do nothing on an old
// handle and can still be chained.
Data* DataOf(Tweens* m, uint32_t slot, uint32_t gen) { return m ? m->impl().get({slot, gen}) : nullptr; }
}  // namespace

#define GD_TWEEN_DATA DataOf(module(), slot_, generation_)

Tween& Tween::SetEase(Ease e) {
  if (Data* d = GD_TWEEN_DATA) d->ease = e;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (Data* d = GD_TWEEN_DATA) d->delay = std::max(0.f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (Data* d = GD_TWEEN_DATA) {
    // Any negative count becomes -1, endless; 0 becomes 1.
    d->loops = loops < 0 ? -1 : std::max(loops, 1);
    // Sequences restart whatever was asked, since SeqAt plays members forwards.
    d->loopType = d->kind == Kind::Seq ? LoopType::Restart : type;
  }
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (Data* d = GD_TWEEN_DATA) d->unscaled = unscaled;
  return *this;
}

// Ties the tween to the life of go and lets the calls by object find it. Float tweens and delayed
// calls have no target until this is called.
Tween& Tween::SetTarget(GameObject& go) {
  if (Data* d = GD_TWEEN_DATA) {
    d->target = &go;
    d->targetLife = go.life();
  }
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (Data* d = GD_TWEEN_DATA) d->onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (Data* d = GD_TWEEN_DATA) d->onComplete = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  if (!GD_TWEEN_DATA) return;
  Tweens::Impl& im = module_->impl();
  if (complete) im.Complete({slot_, generation_});
  else im.Free({slot_, generation_});
}

void Tween::Pause() {
  if (Data* d = GD_TWEEN_DATA) d->paused = true;
}

void Tween::Play() {
  if (Data* d = GD_TWEEN_DATA) d->paused = false;
}

bool Tween::IsActive() const {
  const Data* d = GD_TWEEN_DATA;
  // A member that has finished its part counts as inactive although its slot is kept, and as
  // active again once its sequence starts another loop.
  return d && !d->doneInParent;
}

bool Tween::IsPlaying() const {
  const Data* d = GD_TWEEN_DATA;
  return d && !d->doneInParent && !d->paused;
}

// Leaves the delay out. A tween of 0.5 s with three loops answers 1.5, an endless one -1, and an
// ended one 0.
float Tween::Duration(bool includeLoops) const {
  const Data* d = GD_TWEEN_DATA;
  if (!d) return 0;
  if (!includeLoops) return CycleLength(*d);
  return d->loops < 0 ? -1.f : CycleLength(*d) * float(d->loops);
}

float Tween::Elapsed() const {
  const Data* d = GD_TWEEN_DATA;
  return d ? d->elapsed : 0;
}

TweenWait Tween::WaitForCompletion() const { return TweenWait{*this}; }

// ---- Sequence --------------------------------------------------------------------------

namespace {
// Takes `child` into the sequence at time `at`; false when either has ended or it is
// already someone's member.
bool Adopt(Tweens* m, uint32_t seqSlot, uint32_t seqGen, uint32_t childSlot, uint32_t childGen, float at) {
  Data* s = DataOf(m, seqSlot, seqGen);
  Data* c = DataOf(m, childSlot, childGen);
  if (!s || !c) {
    Log::Warn("tween sequence: adding an ended tween (or to an ended sequence) is ignored");
    return false;
  }
  if (c == s || c->parent != kNone) {
    Log::Warn("tween sequence: the tween already belongs to a sequence");
    return false;
  }
  if (c->loops < 0) {
    Log::Warn("tween sequence: a member cannot loop for ever; it plays once");
    c->loops = 1;
  }
  // From here on OnUpdate passes the tween by and SeqAt drives it, so the member's own paused and
  // unscaled settings have no effect on its progress.
  c->parent = seqSlot;
  c->elapsed = 0;
  --m->impl().liveTop;
  // Worked out once, so set a member's delay and loops, and fill a nested sequence, before adding
  // it; later changes do not move seqEnd.
  const float total = TotalTime(*c);
  SeqItem item;
  item.child = {childSlot, childGen};
  item.at = at;
  auto pos = std::upper_bound(s->items.begin(), s->items.end(), at,
                              [](float t, const SeqItem& it) { return t < it.at; });
  s->items.insert(pos, std::move(item));
  s->seqEnd = std::max(s->seqEnd, at + total);
  // The sequence takes over the first target a member brings, unless it has one. It then dies with
  // that object and is found by Kill and Pause on it.
  if (!s->targetLife && c->targetLife) {
    s->target = c->target;
    s->targetLife = c->targetLife;
  }
  return true;
}
}  // namespace

Sequence& Sequence::Append(Tween t) {
  if (Data* s = GD_TWEEN_DATA) {
    // Read before Adopt moves seqEnd. Appending 1 s and then 0.5 s starts the second at 1; a Join
    // of 2 s also starts at 1 and moves the end to 3, where the next Append begins.
    const float at = s->seqEnd;
    if (Adopt(module(), slot_, generation_, t.slot_, t.generation_, at)) s->lastAppendAt = at;
  }
  return *this;
}

Sequence& Sequence::Join(Tween t) {
  if (Data* s = GD_TWEEN_DATA) Adopt(module(), slot_, generation_, t.slot_, t.generation_, s->lastAppendAt);
  return *this;
}

Sequence& Sequence::Insert(float atTime, Tween t) {
  if (GD_TWEEN_DATA) Adopt(module(), slot_, generation_, t.slot_, t.generation_, std::max(0.f, atTime));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // Leaves lastAppendAt alone, so a Join after an interval still starts together with the last
  // appended tween.
  if (Data* s = GD_TWEEN_DATA) s->seqEnd += std::max(0.f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (Data* s = GD_TWEEN_DATA) InsertCallback(s->seqEnd, std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> fn) {
  if (Data* s = GD_TWEEN_DATA) {
    atTime = std::max(0.f, atTime);
    SeqItem item;
    item.at = atTime;
    item.call = std::move(fn);
    // Goes behind items of the same time, so callbacks set for one moment run in the order they
    // were added.
    auto pos = std::upper_bound(s->items.begin(), s->items.end(), atTime,
                                [](float t, const SeqItem& it) { return t < it.at; });
    s->items.insert(pos, std::move(item));
    // A callback past the end lengthens the loop, so that the sequence gets as far as its time.
    // SeqAt runs items due exactly at the end as well.
    s->seqEnd = std::max(s->seqEnd, atTime);
  }
  return *this;
}

#undef GD_TWEEN_DATA

}  // namespace platform
