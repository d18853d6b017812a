#include "platform/Engine.h"

#include "platform/Log.h"
#include "platform/Template.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {
Engine* g_current = nullptr;
}

size_t Engine::NewModuleSlot() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

Engine::Engine() : previous_(g_current) {
  g_current = this;
  RegisterEngineComponents();
}

Engine::~Engine() {
  // Objects and routines go first, while this engine is still the current one.
  scheduler_.StopEverything();
  scene_.DestroyAll();
  scheduler_.StopEverything();
  moduleSlots_.fill(nullptr);  // a module's teardown that asks for another finds it as listed
  modules_.clear();
  moduleIndex_.clear();
  g_current = previous_;
}

Engine& Engine::Current() {
  assert(g_current && "no engine");
  return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

double Engine::SecondsUntilNextWake() const {
  const double due = scheduler_.NextTimedWake();
  if (!std::isfinite(due) || time_.timeScale <= 0) return std::numeric_limits<double>::infinity();
  return std::max(0.0, (due - time_.time) / double(time_.timeScale));
}

void Engine::Step(float realDelta) {
  Engine* outer = g_current;
  g_current = this;
  realDelta = std::clamp(realDelta, 0.f, time_.maximumDeltaTime);
  const float dt = realDelta * time_.timeScale;
  ++time_.frameCount;
  time_.unscaledDeltaTime = realDelta;
  time_.unscaledTime += realDelta;

  // Components that became ready since the last frame start before its first step.
  scene_.RunStarts();
  // 1. Fixed steps, at the game time each one stands for.
  fixedAccumulator_ += dt;
  const double frameStart = time_.time;
  while (fixedAccumulator_ + 1e-9 >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.time = time_.fixedTime;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.inFixedStep = true;
    scene_.RunFixedUpdate();
    scheduler_.ProcessFixedStep();
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnFixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }
  time_.time = frameStart + dt;
  time_.deltaTime = dt;

  // Modules are stepped by index: one made while another steps joins at once.
  // 2. Input.
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnInput();
  // 3. Start and Update, then the tweens.
  scene_.RunStarts();
  scene_.RunUpdate();
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnUpdate(dt);
  // 4. Routines waiting on the frame, seconds and wait objects; timed callbacks.
  scheduler_.ProcessFrame();
  // 5. LateUpdate.
  scene_.RunLateUpdate();
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnLateUpdate();
  // 6. Drawing.
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnRender();
  // 7. End of frame.
  scheduler_.ProcessEndOfFrame();
  // 8. Removal of what was destroyed.
  scene_.FlushDestroyed();
  g_current = outer;
}

void Engine::RunFrames(int frames, float frameTime) {
  for (int i = 0; i < frames; ++i) Step(frameTime);
}

void Engine::RunSeconds(float seconds, float frameTime) {
  const double end = time_.time + seconds;
  while (time_.time + 1e-9 < end) Step(frameTime);
}

bool Engine::RunUntil(const std::function<bool()>& pred, float maxSeconds, float frameTime) {
  const double end = time_.time + maxSeconds;
  while (!pred()) {
    if (time_.time >= end) return false;
    Step(frameTime);
  }
  return true;
}

void Engine::LoadScene(std::string name) {
  scene_.Load(std::move(name));
  for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnSceneLoad();
}

}  // namespace platform
