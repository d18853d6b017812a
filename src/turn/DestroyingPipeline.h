#pragma once
// turn interface stable
// The destroying pipeline: a queue of item groups destroyed one group after another, in
// the order they were added, with optional waits around each group and each item. A
// group counts as finished when every item's destruction has been started.
#include "turn/Waits.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Routine.h"

#include <deque>
#include <functional>
#include <vector>

namespace Quillet::Scripts::Items {

class Item;

struct DestroyBunch {
  std::vector<platform::Ref<Item>> items;
  std::function<void()> callback;
  Delays delays;
};

class DestroyingPipeline : public platform::Component {
 public:
  static platform::Ref<DestroyingPipeline> THIS;
  std::deque<DestroyBunch> pipeline;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Appends a group (a copy of items).
  void DestroyItems(const std::vector<Item*>& items, Delays delays = {}, std::function<void()> callback = {});
  // The pipeline in the scene, made on the level controller's object when there is none.
  static DestroyingPipeline* Get();

 private:
  platform::Routine Run();
};

}  // namespace Quillet::Scripts::Items
