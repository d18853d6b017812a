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
// The one name whose clones are handed out again as they are, not built anew.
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

void ObjectPooler::LookForUnreachable() {
  lookedInFrame_ = platform::Time::frameCount();
  outOfReach_.clear();
  std::vector<platform::GameObject*> roots;
  std::unordered_set<const platform::GameObject*> seen;
  for (auto& [name, list] : free_) {
    // Gone, turned on again by someone else, or listed twice: waiting here once or not at all.
    std::erase_if(list, [&seen](const platform::Ref<PoolBehaviour>& p) {
      return !p || p->gameObject().activeSelf() || !seen.insert(&p->gameObject()).second;
    });
    for (const auto& p : list) roots.push_back(&p->gameObject());
  }
  if (roots.empty()) return;
  const std::vector<bool> free =
      scene().Unreachable(roots, [](const platform::Component& c) { return platform::ComponentCast<PoolBehaviour>(&c) != nullptr; });
  for (size_t i = 0; i < roots.size(); ++i)
    if (free[i]) outOfReach_.insert(roots[i]);
}

namespace {
// Nothing but the object itself holds any life in the tree: no handle, routine, timed
// call or tween (the pool's own marker aside).
bool HeldByNothing(const platform::GameObject& g) {
  if (!g.IsAlive() || g.life().use_count() > 1) return false;
  for (const auto& c : g.components())
    if (c->IsAlive() && c->life().use_count() > 1 && !platform::ComponentCast<PoolBehaviour>(c.get())) return false;
  for (const platform::GameObject* child : g.transform().children())
    if (child->IsAlive() && !HeldByNothing(*child)) return false;
  return true;
}
}  // namespace

platform::GameObject* ObjectPooler::TakeFree(const std::string& name) {
  auto it = free_.find(name);
  if (it == free_.end() || it->second.empty()) return nullptr;
  auto& list = it->second;
  auto take = [&](std::deque<platform::Ref<PoolBehaviour>>::iterator p) {
    platform::GameObject* g = &(*p)->gameObject();
    list.erase(p);
    outOfReach_.erase(g);
    dirty_ = true;  // its entry in pooledObjects reads as gone once it is built again
    return g;
  };
  // Most clones put back are held by nothing at all; the oldest such is taken. One still
  // held goes to the back, so that a request looks at a few clones, not at every one a
  // long turn still holds.
  constexpr size_t kLookAt = 16;
  for (size_t looked = 0; looked < kLookAt && looked < list.size(); ++looked) {
    auto p = list.begin();
    if (!*p || (*p)->gameObject().activeSelf()) {
      list.pop_front();
      continue;
    }
    if (HeldByNothing((*p)->gameObject())) return take(p);
    list.push_back(std::move(*p));
    list.pop_front();
  }
  // Otherwise one that only other put-back clones hold (a swapped pair naming each
  // other): that look goes over all of them, so it is made at most twice a second.
  const uint64_t frame = platform::Time::frameCount();
  if (lookedInFrame_ == ~uint64_t(0) || frame >= lookedInFrame_ + kFramesBetweenLooks) LookForUnreachable();
  for (auto p = list.begin(); p != list.end(); ++p)
    if (*p && outOfReach_.count(&(*p)->gameObject()) && !(*p)->gameObject().activeSelf()) return take(p);
  return nullptr;
}

platform::GameObject* ObjectPooler::CreatePooledObject(const ObjectPoolItem& entry) { return Make(entry, true); }

platform::GameObject* ObjectPooler::Make(const ObjectPoolItem& entry, bool mayMakeNew) {
  if (!entry.objectToPool) return nullptr;
  platform::GameObject* obj = nullptr;
  // A clone put back earlier and out of everyone's reach is built again as a new one.
  while (!obj)
    if (platform::GameObject* old = TakeFree(entry.objectToPool->name())) {
      obj = scene().InstantiateInto(*old, *entry.objectToPool);
      if (!obj) platform::Destroy(old);  // it lost its template's shape
    } else {
      obj = mayMakeNew ? scene().Instantiate(*entry.objectToPool) : nullptr;
      if (!obj) return nullptr;
    }
  obj->transform().SetParent(GroupFor(entry.poolName.empty() ? rootPoolName : entry.poolName), true);
  auto* pb = obj->AddComponent<PoolBehaviour>();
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
  // "Ingredient1" clones are taken again as they are; reusable_ holds exactly those, in
  // pool order, so scanning it is scanning the pool.
  if (tag == kReusedName)
    for (const auto& p : reusable_) {
      if (!p) continue;
      platform::GameObject& g = p->gameObject();
      if (g.activeSelf() && !canBeActive) continue;
      auto* item = g.GetComponent<Item>();
      if (!item || item->canBePooled) {
        found = &g;
        break;
      }
    }
  if (!found) {
    LoadSettings();
    // A put-back clone is handed out whether or not its entry may make more.
    for (const auto& entry : itemsToPool)
      if (entry.objectToPool && entry.objectToPool->name() == tag && (found = Make(entry, entry.shouldExpand))) break;
  }
  if (!found) return nullptr;
  found->SetActive(active);
  if (PoolLog()) platform::DebugLogKeeper::Log(platform::DebugLogKind::Other, found->name + " unpooled");
  return found;
}

void ObjectPooler::PutBack(platform::GameObject* obj) {
  if (!obj) return;
  const bool wasOn = obj->activeSelf();
  obj->SetActive(false);
  if (auto* pb = obj->GetComponent<PoolBehaviour>(); wasOn && pb && pb->pooler_ == this && pb->name != kReusedName) {
    auto& list = free_[pb->name];
    list.emplace_back(pb);
    // More waiting than a kind is ever needed at once: the oldest that nothing holds goes.
    if (list.size() > kKeepPerKind)
      for (auto p = list.begin(); p != list.end(); ++p)
        if (*p && !(*p)->gameObject().activeSelf() && HeldByNothing((*p)->gameObject())) {
          platform::Destroy(&(*p)->gameObject());
          list.erase(p);
          break;
        }
  }
  if (obj->GetComponent<Item>() && obj->transform().childCount() > 0)
    obj->transform().GetChild(0)->SetLocalScale({1, 1, 1});
  if (PoolLog()) platform::DebugLogKeeper::Log(platform::DebugLogKind::Other, obj->name + " pooled");
}

}  // namespace Quillet::Scripts::Items
