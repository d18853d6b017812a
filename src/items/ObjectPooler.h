#pragma once
// interface stable
// The object pool: items and effects are scene objects cloned from templates and kept
// (inactive) under grouping objects.
//
// The reuse rule is deliberately narrow: only clones named "Ingredient1" are ever handed
// out again; a request for any other name makes a new clone from the settings (when its
// entry may expand), even while inactive clones of that name wait in the pool. Put-back
// objects of other names therefore stay in the pool, inactive, for the rest of the scene:
// the pool grows by one object per item ever generated.
#include "items/PoolSettings.h"
#include "platform/GameObject.h"
#include "platform/Object.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

  // Number of pooled objects (live entries) named `name`.
  size_t CountPooled(std::string_view name) const;

 private:
  friend class PoolBehaviour;
  void DropNullEntries();
  platform::Transform* GroupFor(const std::string& poolName);

  // The entries that may be handed out again, in pool order (the "Ingredient1" clones).
  std::vector<platform::Ref<PoolBehaviour>> reusable_;
  std::unordered_map<std::string, platform::Ref<platform::GameObject>> groups_;
  bool dirty_ = false;
};

}  // namespace Quillet::Scripts::Items
