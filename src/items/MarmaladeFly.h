#pragma once
// A marmalade's fly: a child of the marmalade item that, once launched, flies out over the
// field, chooses a target (a block the level asks to clear, a spiral, or failing that any
// item that can be destroyed), claims it so that no other fly takes it, follows it and
// lands: the target is destroyed or, when the fly carries a bonus kind, turned into that
// kind and fired. The turn loop waits for flies in the air (ILongDestroyable).
//
// Template settings: "explosion" (effect template cloned where the fly lands),
// "startDirection" ([x, y, z], the first leg of the launch), "animationTime" (seconds per
// launch leg), "priority", "originSortingOrder". A child "Particles" is the trail.
#include "items/ItemInterfaces.h"
#include "level/GameTypes.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Template.h"

#include <functional>
#include <memory>
#include <vector>

namespace Quillet::Scripts::Items {

class Item;
class ItemMarmalade;

class MarmaladeFly : public platform::Component, public ILongDestroyable {
 public:
  std::shared_ptr<const platform::Template> explosionTemplate;
  platform::Ref<platform::GameObject> particles;
  std::function<void()> callback;
  bool reachedTarget = false;
  int priority = 1;
  bool canBeStarted = false;
  ItemsTypes nextItemType = ItemsTypes::NONE;
  bool setJelly = false;
  std::vector<platform::Vector2Int> targets;   // preset target cells (column, row)
  float animationTime = 1.5f;
  int originSortingOrder = 2;
  platform::Vector3 startDirection{0, -0.6f, 0};
  platform::Ref<ItemMarmalade> thisItem;

  void Configure(platform::Settings& s) override;
  void Awake() override;
  void KeptHandles(platform::HandleList& out) const override {
    platform::Keep(out, particles);
    platform::Keep(out, thisItem);
    platform::Keep(out, target_);
  }
  void OnEnable() override;
  void OnDisable() override;

  // The launch flight (`v` is not used), then StartFly.
  void SetDirection(platform::Vector3 v);
  void StartFly();
  platform::Routine FindTargetLoop();
  void FindTarget();
  void CheckTargetUpdate();
  void ReachItem();
  void DestroyMarmalade();
  // The ready-item test: explodable, not falling, not being destroyed, not just made.
  static bool ArgItems(const Item* i);

  // The chosen target (an item or a cell), or null.
  IMarmaladeTargetable* TargetItem() const;

  void SecondPartDestroyAnimation(std::function<void()> cb) override { callback = std::move(cb); }
  bool CanBeStarted() const override { return canBeStarted; }
  bool IsAnimationFinished() const override { return reachedTarget; }
  int GetPriority() const override { return priority; }

 private:
  void SetTarget(IMarmaladeTargetable* t);
  void Forget();
  void ClearMark();
  platform::Ref<platform::Component> target_;   // the Item or Square behind TargetItem()
  int follows_ = 0;                              // counts the follows started and given up
  platform::Vector3 pos_{}, scale_{1, 1, 1};
  float rot_ = 0;
};

namespace MarmaladeUtils {
// The candidates a fly may take: unmarked or marked by this fly, not its own marmalade, and
// with no item or an item not being destroyed.
std::vector<IMarmaladeTargetable*> MarmaladeCondition(const std::vector<IMarmaladeTargetable*>& candidates,
                                                      const platform::GameObject* fly, const ItemMarmalade* own);
}  // namespace MarmaladeUtils

}  // namespace Quillet::Scripts::Items
