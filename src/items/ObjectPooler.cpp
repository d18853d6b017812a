/*
 * Stocks inactive clones of the templates in the pool settings and hands them out by template
 * name. Start fills each entry up to its amount; GetPooledObject looks for a free clone and
 * otherwise builds one if the entry may expand; PutBack only deactivates, since clones stay listed
 * while in use. A destroyed clone's PoolBehaviour sets dirty_, and DropNullEntries sweeps both
 * lists on the next Start or request.
 */
#include "items/ObjectPooler.h"

#include "items/Item.h"
#include "turn/LevelManager.h"
#include "platform/DebugLogKeeper.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>

namespace Quillet::Scripts::Items {

platform::Ref<ObjectPooler> ObjectPooler::Instance;

namespace {
// The only name whose clones are handed out again.
constexpr std::string_view kReusedName = "Ingredient1";

bool PoolLog() {
  auto lm = Core::LevelManager::THIS.get();
  return lm && lm->DebugSettings.DestroyLog;
}
}  // namespace

void PoolBehaviour::OnDestroy() {
  // Only flags the change, leaving the lists to be swept later; the pooler itself may already be
  // gone.
  if (auto p = pooler_.get()) p->dirty_ = true;
}

void ObjectPooler::OnEnable() { Instance = this; }

void ObjectPooler::LoadSettings() {
  if (PoolSettings) return;
  PoolSettings = PoolerScriptable::Load();
  if (!PoolSettings) {
    platform::Log::Error("{}: no pool settings; nothing can be pooled", PoolerScriptable::kResourcePath);
    // Empty settings stand in after a failed load, so later calls return early and the error is
    // logged once.
    PoolSettings.emplace();
  }
  itemsToPool = PoolSettings->itemsToPool;
}

void ObjectPooler::Start() {
  LoadSettings();
  DropNullEntries();
  for (const auto& entry : itemsToPool) {
    if (!entry.objectToPool) continue;
    // Clones in use count too: with 2 listed and an amount of 5, three are made.
    const size_t have = CountPooled(entry.objectToPool->name());
    for (int i = int(have); i < entry.amountToPool; ++i) CreatePooledObject(entry);
  }
}

size_t ObjectPooler::CountPooled(std::string_view name) const {
  size_t n = 0;
  for (const auto& p : pooledObjects)
    if (p && p->name == name) ++n;
  return n;
}

void ObjectPooler::DropNullEntries() {
  if (!dirty_) return;
  dirty_ = false;
  std::erase_if(pooledObjects, [](const auto& p) { return !p; });
  std::erase_if(reusable_, [](const auto& p) { return !p; });
}

platform::Transform* ObjectPooler::GroupFor(const std::string& poolName) {
  auto it = groups_.find(poolName);
  // A cached group may have been destroyed since; its null reference leads to a fresh lookup.
  if (it != groups_.end() && it->second) return &it->second->transform();
  platform::GameObject* group = scene().Find(poolName, true);
  if (!group) {
    group = scene().CreateObject(poolName);
    if (poolName != rootPoolName) group->transform().SetParent(&transform(), false);
  }
  groups_[poolName] = group;
  return &group->transform();
}

platform::GameObject* ObjectPooler::CreatePooledObject(const ObjectPoolItem& entry) {
  if (!entry.objectToPool) return nullptr;
  platform::GameObject* obj = scene().Instantiate(*entry.objectToPool);
  if (!obj) return nullptr;
  obj->transform().SetParent(GroupFor(entry.poolName.empty() ? rootPoolName : entry.poolName), true);
  auto* pb = obj->AddComponent<PoolBehaviour>();
  // Keeps the template's name, which CountPooled and the reuse check compare.
  pb->name = entry.objectToPool->name();
  pb->pooler_ = this;
  obj->SetActive(false);
  pooledObjects.emplace_back(pb);
  if (pb->name == kReusedName) reusable_.emplace_back(pb);
  return obj;
}

platform::GameObject* ObjectPooler::GetPooledObject(std::string_view tag, bool active, bool canBeActive) {
  DropNullEntries();
  platform::GameObject* found = nullptr;
  // Only "Ingredient1" clones are ever taken again; reusable_ holds exactly those, in
  // pool order, so scanning it is scanning the pool.
  if (tag == kReusedName)
    for (const auto& p : reusable_) {
      if (!p) continue;
      platform::GameObject& g = p->gameObject();
      // Being active marks a clone as taken, unless the caller accepts active ones.
      if (g.activeSelf() && !canBeActive) continue;
      auto* item = g.GetComponent<Item>();
      if (!item || item->canBePooled) {
        found = &g;
        break;
      }
    }
  if (!found) {
    // A request may come before Start, so the settings are loaded here if needed.
    LoadSettings();
    for (const auto& entry : itemsToPool)
      if (entry.objectToPool && entry.objectToPool->name() == tag && entry.shouldExpand) {
        found = CreatePooledObject(entry);
        break;
      }
  }
  if (!found) return nullptr;
  found->SetActive(active);
  if (PoolLog()) platform::DebugLogKeeper::Log(platform::DebugLogKind::Other, found->name + " unpooled");
  return found;
}

void ObjectPooler::PutBack(platform::GameObject* obj) {
  if (!obj) return;
  // Deactivation is what frees the clone for GetPooledObject.
  obj->SetActive(false);
  // Resets the first child's scale so that a shrunken or enlarged item does not reappear that way.
  if (obj->GetComponent<Item>() && obj->transform().childCount() > 0)
    obj->transform().GetChild(0)->SetLocalScale({1, 1, 1});
  if (PoolLog()) platform::DebugLogKeeper::Log(platform::DebugLogKind::Other, obj->name + " pooled");
}

}  // namespace Quillet::Scripts::Items
