#pragma once
// turn interface stable
// The game's wait objects: a routine suspends on one with `co_await wait;` and resumes
// at the first check (once per frame) where KeepWaiting() is false. Make them as named
// objects before the co_await, never as braced temporaries inside it.
#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Object.h"

#include <functional>
#include <memory>
#include <vector>

namespace Quillet::Scripts::Items {

class Item;

// A wait object made with no arguments, as a class: Delays make a fresh one per use.
using WaitFactory = std::function<std::function<bool()>()>;

template <class W>
WaitFactory WaitOf() {
  return [] {
    auto w = std::make_shared<W>();
    return std::function<bool()>([w] { return bool(w->KeepWaiting()); });
  };
}

// Optional waits around a pipeline group and around each of its items.
struct Delays {
  WaitFactory before, beforeevery, afterevery, after;
};

}  // namespace Quillet::Scripts::Items

namespace Quillet::Scripts::System {

using Items::Delays;
using Items::Item;

// Hands the items to the destroying pipeline; over once the pipeline has finished them.
class WaitWhileDestroyPipeline {
 public:
  WaitWhileDestroyPipeline(const std::vector<Item*>& destroyItems, Delays delays = {});
  bool KeepWaiting() const { return !*currentDestroyFinished; }
  std::shared_ptr<bool> currentDestroyFinished = std::make_shared<bool>(false);
};

// Over when no item of the current field is being destroyed; after 1 s, items still
// destroying are restarted at every check.
class WaitWhileDestroying {
 public:
  WaitWhileDestroying();
  bool KeepWaiting();
  float startTime = 0;
  std::vector<platform::Ref<Item>> items;
};

// Over when no item of the current field (as made) is falling.
class WaitWhileFall {
 public:
  WaitWhileFall();
  bool KeepWaiting() const;
  std::vector<platform::Ref<Item>> items;
};

// Runs side falls and refills the free entry cells until nothing falls.
class WaitWhileFallSide {
 public:
  WaitWhileFallSide();
  bool KeepWaiting();
  std::vector<platform::Ref<Item>> items;

 private:
  void SideFallPass();
};

// Over when every collect flight that existed when made is gone.
class WaitWhileCollect {
 public:
  WaitWhileCollect();
  bool KeepWaiting() const;
  std::vector<platform::Ref<platform::GameObject>> items;
};

// Over when every entry of the list is gone (an empty list: at once).
class WaitForListNull {
 public:
  explicit WaitForListNull(std::vector<platform::Ref<platform::GameObject>> items_) : items(std::move(items_)) {}
  bool KeepWaiting() const;
  std::vector<platform::Ref<platform::GameObject>> items;
};

// Over after the next OnTurnEnd.
class WaitForNextMove {
 public:
  WaitForNextMove();
  bool KeepWaiting();
  std::shared_ptr<bool> nextMove = std::make_shared<bool>(false);
 private:
  platform::GameStateEvents::Token token_ = 0;
  bool subscribed_ = false;
};

// Over after the next OnSublevelChanged.
class WaitForSubLevelChange {
 public:
  WaitForSubLevelChange();
  bool KeepWaiting();
  std::shared_ptr<bool> nextMove = std::make_shared<bool>(false);
 private:
  platform::GameStateEvents::Token token_ = 0;
  bool subscribed_ = false;
};

// Over at its first check.
class WaitForSecCustom {
 public:
  bool KeepWaiting() const { return !stopWait; }
  bool stopWait = true;
};

}  // namespace Quillet::Scripts::System
