#pragma once
// The engine: one world stepped frame by frame.
//
// A frame, in this order:
//  0. Start of components that became ready since the last frame;
//  1. fixed steps while the accumulated time allows (0.02 s each): FixedUpdate of every
//     active component, then routines waiting for the next fixed step, then the physics
//     bodies (modules' OnFixedStep);
//  2. input is sampled (modules' OnInput);
//  3. Start of components that have not started, then Update; then modules' OnUpdate
//     (tweens);
//  4. routines waiting for the next frame, for seconds that have run out and on wait
//     objects whose condition is over; then timed callbacks that are due;
//  5. LateUpdate, then modules' OnLateUpdate;
//  6. the picture is drawn (modules' OnRender; nothing headless);
//  7. routines waiting for the end of the frame;
//  8. objects destroyed during the frame are removed.
#include "platform/Scene.h"
#include "platform/Scheduler.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <unordered_map>
#include <vector>

namespace platform {

struct TimeState {
  double time = 0;              // game time at the start of this frame (scaled)
  double unscaledTime = 0;
  double fixedTime = 0;
  float deltaTime = 0;          // scaled; inside fixed steps it is fixedDeltaTime
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.f / 3.f;
  float timeScale = 1;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

// A part of the engine stepped at fixed points of the frame (physics, input, tweens, ...).
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void OnFixedStep(float /*dt*/) {}
  virtual void OnInput() {}
  virtual void OnUpdate(float /*dt*/) {}
  virtual void OnLateUpdate() {}
  virtual void OnRender() {}
  virtual void OnSceneLoad() {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine game code runs under (the last one made that still exists).
  static Engine& Current();
  static Engine* CurrentOrNull();

  Scene& scene() { return scene_; }
  Scheduler& scheduler() { return scheduler_; }
  TimeState& time() { return time_; }

  // One frame of `realDelta` seconds (clamped to maximumDeltaTime, then scaled).
  void Step(float realDelta);
  // Real seconds until the next routine or timed callback is due (0 when overdue,
  // infinity when nothing waits on time or the clock is stopped).
  double SecondsUntilNextWake() const;
  // Headless: advances a virtual clock by `frameTime` per frame.
  void RunFrames(int frames, float frameTime = 1.f / 60.f);
  void RunSeconds(float seconds, float frameTime = 1.f / 60.f);
  // Steps until pred() is true or maxSeconds of game time pass; tells which.
  bool RunUntil(const std::function<bool()>& pred, float maxSeconds, float frameTime = 1.f / 60.f);

  // A module of type M, made on first use and stepped from then on. Looked up often
  // (every input or physics query asks for its module): a slot per type once found, else
  // a short list compared by the type's identity (its address, or its name when the
  // address differs, as it may across libraries).
  template <class M> M& Get() {
    if (M* m = Find<M>()) return *m;
    modules_.push_back(std::make_unique<M>());
    moduleIndex_.emplace_back(&typeid(M), modules_.back().get());
    return static_cast<M&>(*modules_.back());
  }
  template <class M> M* Find() {
    // Each module type asked for has a slot of its own once found (a module lives as long
    // as its engine); a type numbered past the slots is looked up in the list each time.
    static const size_t slot = NewModuleSlot();
    if (slot < kModuleSlots && moduleSlots_[slot]) return static_cast<M*>(moduleSlots_[slot]);
    M* found = nullptr;
    const std::type_info* t = &typeid(M);
    for (const auto& [type, module] : moduleIndex_)
      if (type == t || *type == *t) { found = static_cast<M*>(module); break; }
    if (found && slot < kModuleSlots) moduleSlots_[slot] = found;
    return found;
  }
  void LoadScene(std::string name);

 private:
  Scene scene_;
  Scheduler scheduler_;
  TimeState time_;
  double fixedAccumulator_ = 0;
  Engine* previous_ = nullptr;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  std::vector<std::pair<const std::type_info*, EngineModule*>> moduleIndex_;
  static constexpr size_t kModuleSlots = 64;
  static size_t NewModuleSlot();
  std::array<EngineModule*, kModuleSlots> moduleSlots_{};
};

// The engine's clock, as game code reads it.
namespace Time {
inline float time() { return float(Engine::Current().time().time); }
inline double timeAsDouble() { return Engine::Current().time().time; }
inline float deltaTime() { return Engine::Current().time().deltaTime; }
inline float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
inline float fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
inline uint64_t frameCount() { return Engine::Current().time().frameCount; }
inline float timeScale() { return Engine::Current().time().timeScale; }
inline void SetTimeScale(float s) { Engine::Current().time().timeScale = s < 0 ? 0 : s; }
}  // namespace Time

// Free forms used throughout game code.
inline RoutineHandle StartRoutine(Component& owner, Routine r, std::string name = {}) {
  return owner.StartRoutine(std::move(r), std::move(name));
}
inline void Destroy(GameObject* go, float delay = 0) { if (go) go->scene().Destroy(go, delay); }
inline void Destroy(Component* c) { if (c) c->scene().Destroy(c); }

}  // namespace platform
