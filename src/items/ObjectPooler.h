#pragma once
// interface stable
// The object pool: items and effects are scene objects cloned from templates and kept
// (inactive) under grouping objects.
//
// Clones named "Ingredient1" are handed out again as they are (InitItem resets them).
// A clone of any other name that was put back is built again as a new clone
// (Scene::InstantiateInto), and a request makes a brand-new clone from the settings only
// when no put-back clone of that name can be built again: so the pool holds about as
// many clones as were ever out at once. A put-back clone is built again only once
// nothing of its last life can be seen any more (Scene::Unreachable): while a routine, a
// timed call, a tween or a handle outside the put-back clones still holds it, it stays
// as it was put back, inactive, so code that kept it finds it exactly as before.
#include "items/PoolSettings.h"
#include "platform/GameObject.h"
#include "platform/Object.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Quillet::Scripts::Items {

class ObjectPooler;

// Attached to every clone: the name of the template it was made from.
class PoolBehaviour : public platform::Component {
 public:
  std::string name;
  void OnDestroy() override;

 private:
  friend class ObjectPooler;
  platform::Ref<ObjectPooler> pooler_;
};

class ObjectPooler : public platform::Component {
 public:
  // The pooler of the scene, set when it becomes active.
  static platform::Ref<ObjectPooler> Instance;

  std::string rootPoolName = "Pooled Objects";
  std::vector<platform::Ref<PoolBehaviour>> pooledObjects;
  std::vector<ObjectPoolItem> itemsToPool;
  // The settings record, loaded on first need.
  std::optional<PoolerScriptable> PoolSettings;

  void OnEnable() override;
  // Makes the up-front clones (amountToPool of each entry, minus those already there).
  void Start() override;

  // Loads the settings record into PoolSettings and itemsToPool when not loaded yet.
  void LoadSettings();
  platform::GameObject* CreatePooledObject(const ObjectPoolItem& entry);
  // A pooled object named `tag` ("Item", "PACKAGE", "Ingredient1", ...), made active as
  // `active` says; none when nothing can be handed out or made.
  platform::GameObject* GetPooledObject(std::string_view tag, bool active = true, bool canBeActive = false);
  // Deactivates the object; an item gets its animated child's scale back to 1.
  void PutBack(platform::GameObject* obj);

  // The most put-back clones of one name the pool keeps (far more than a field ever has
  // out at once); beyond it the oldest that nothing holds is destroyed.
  static constexpr size_t kKeepPerKind = 256;

  // Number of pooled objects (live entries) named `name`.
  size_t CountPooled(std::string_view name) const;

 private:
  friend class PoolBehaviour;
  void DropNullEntries();
  platform::Transform* GroupFor(const std::string& poolName);

  // The entries that may be handed out again, in pool order (the "Ingredient1" clones).
  std::vector<platform::Ref<PoolBehaviour>> reusable_;
  std::unordered_map<std::string, platform::Ref<platform::GameObject>> groups_;
  // Put-back clones by template name, oldest first ("Ingredient1" is not among them).
  // Put-back clones by template name, oldest first ("Ingredient1" is not among them).
  std::unordered_map<std::string, std::deque<platform::Ref<PoolBehaviour>>> free_;
  // The put-back clones found out of reach by the last look, and the frame it was made
  // in (a look every kFramesBetweenLooks frames at most; what is put back later waits
  // for the next).
  std::unordered_set<const platform::GameObject*> outOfReach_;
  uint64_t lookedInFrame_ = ~uint64_t(0);
  static constexpr uint64_t kFramesBetweenLooks = 30;
  platform::GameObject* TakeFree(const std::string& name);
  // A put-back clone of the entry built again, else (when mayMakeNew) a new clone.
  platform::GameObject* Make(const ObjectPoolItem& entry, bool mayMakeNew);
  void LookForUnreachable();
  bool dirty_ = false;
};

}  // namespace Quillet::Scripts::Items
