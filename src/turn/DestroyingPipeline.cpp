/*
 * Destroys queued groups of items, one group at a time. DestroyItems adds a group at the back. The
 * endless Run routine, begun in Start, works on the front group: it reports the squares to the
 * level's target, starts each item's destruction between the optional waits, then removes the
 * group and calls its callback. THIS holds the instance in use, which Get returns or, if there is
 * none, creates.
 */
#include "turn/DestroyingPipeline.h"

#include "board/Square.h"
#include "items/Item.h"
#include "turn/LevelManager.h"
#include "platform/DebugLogKeeper.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

namespace Quillet::Scripts::Items {

platform::Ref<DestroyingPipeline> DestroyingPipeline::THIS;

namespace {
// Waits on a wait made from a factory (a fresh object of the wait's class).
struct MadeWait {
  // An empty function means no wait: KeepWaiting is then false at once.
  std::function<bool()> keepWaiting;
  bool KeepWaiting() const { return keepWaiting && keepWaiting(); }
};
}  // namespace

void DestroyingPipeline::Awake() {
  if (!THIS) THIS = this;
}

void DestroyingPipeline::Start() {
  if (THIS && THIS.get() != this) {
    platform::Destroy(&gameObject());
    return;
  }
  THIS = this;
  StartRoutine(Run(), "DestroyingPipeline");
}

void DestroyingPipeline::OnDestroy() {
  // A duplicate removed by Start must leave the registered instance in place.
  if (THIS.get() == this) THIS.reset();
}

DestroyingPipeline* DestroyingPipeline::Get() {
  if (DestroyingPipeline* p = THIS.get()) return p;
  Core::LevelManager* lm = Core::LevelManager::THIS.get();
  platform::GameObject* host = lm ? &lm->gameObject() : platform::Engine::Current().scene().CreateObject("DestroyingPipeline");
  return host->AddComponent<DestroyingPipeline>();
}

void DestroyingPipeline::DestroyItems(const std::vector<Item*>& items, Delays delays, std::function<void()> callback) {
  Core::LevelManager* lm = Core::LevelManager::THIS.get();
  DestroyBunch bunch;
  for (Item* it : items) {
    if (lm && lm->DebugSettings.DestroyLog && it)
      platform::DebugLogKeeper::Log(platform::DebugLogKind::Destroying, "Add to pipeline " + it->gameObject().name);
    // Null items stay in the group: Run destroys nothing for them but still makes their per-item
    // waits.
    bunch.items.emplace_back(it);
  }
  bunch.callback = std::move(callback);
  bunch.delays = std::move(delays);
  pipeline.push_back(std::move(bunch));
}

platform::Routine DestroyingPipeline::Run() {
  for (;;) {
    while (!pipeline.empty()) {
      // Copy the group out: the list may grow while this one waits.
      DestroyBunch bunch = pipeline.front();
      if (!bunch.items.empty()) {
        Core::LevelManager* lm = Core::LevelManager::THIS.get();
        if (lm && lm->levelData && lm->levelData->targetObject) {
          std::vector<Blocks::Square*> squares;
          for (auto& r : bunch.items)
            if (r && r->square) squares.push_back(r->square);
          // Reported before this group's first item is destroyed, while the items still hold their
          // squares.
          lm->levelData->targetObject->CheckSquares(std::span<Blocks::Square* const>(squares));
        }
      }
      if (bunch.delays.before) {
        MadeWait w{bunch.delays.before()};
        co_await w;
      }
      for (auto& r : bunch.items) {
        if (bunch.delays.beforeevery) {
          MadeWait w{bunch.delays.beforeevery()};
          co_await w;
        }
        // Looked up again here, as an item may be gone after the waits.
        if (Item* it = r.get()) it->DestroyItem(true, true, nullptr, false);
        if (bunch.delays.afterevery) {
          MadeWait w{bunch.delays.afterevery()};
          co_await w;
        }
      }
      if (bunch.delays.after) {
        MadeWait w{bunch.delays.after()};
        co_await w;
      }
      // Removed only after the last wait, so a group in progress still counts as queued, and
      // before the callback, which may add groups.
      pipeline.pop_front();
      if (bunch.callback) bunch.callback();
    }
    co_await platform::NextFixedStep{};
  }
}

}  // namespace Quillet::Scripts::Items
