#include "platform/Scene.h"
#include "platform/JsonRead.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Template.h"

#include <algorithm>

namespace platform {

Scene::~Scene() { DestroyAll(); }

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* go = objects_.back().get();
  roots_.push_back(go);
  if (parent) {
    go->transform().SetParent(parent, false);
    go->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
  }
  return go;
}

void Scene::Register(Component* c) {
  components_.push_back(c);
  for (auto& [type, list] : typeLists_)
    if (void* t = list.cast(c)) list.matches.emplace_back(c, t);
  fixedList_.push_back(c);
  updateList_.push_back(c);
  lateList_.push_back(c);
  if (building_ == 0 && c->go_->activeInHierarchy()) AwakeAndEnable(c);
}

void Scene::AwakeAndEnable(Component* c) {
  if (!c->IsAlive()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    if (!c->IsAlive() || !c->go_->activeInHierarchy()) return;  // Awake may turn things off
  }
  if (c->enabled_ && !c->enableCalled_) {
    c->enableCalled_ = true;
    c->OnEnable();
  }
  if (c->enabled_ && !c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(c);
  }
}

void Scene::ActivateTree(GameObject& root) {
  // Mark the whole subtree first so hooks see a consistent hierarchy, then run them.
  std::vector<GameObject*> turnedOn;
  auto mark = [&](auto&& self, GameObject& g, bool parentActive) -> void {
    bool now = g.activeSelf_ && parentActive && g.IsAlive();
    if (now && !g.activeInHierarchy_) turnedOn.push_back(&g);
    g.activeInHierarchy_ = now;
    for (GameObject* c : g.transform_.children_) self(self, *c, now);
  };
  GameObject* p = root.transform_.parent_;
  mark(mark, root, !p || p->activeInHierarchy());
  for (GameObject* g : turnedOn) {
    // Copy: hooks may add components.
    std::vector<Component*> comps;
    for (auto& c : g->components_) comps.push_back(c.get());
    for (Component* c : comps)
      if (g->activeInHierarchy()) AwakeAndEnable(c);
  }
}

void Scene::DeactivateTree(GameObject& root) {
  std::vector<GameObject*> turnedOff;
  auto mark = [&](auto&& self, GameObject& g) -> void {
    if (g.activeInHierarchy_) turnedOff.push_back(&g);
    g.activeInHierarchy_ = false;
    for (GameObject* c : g.transform_.children_) self(self, *c);
  };
  mark(mark, root);
  auto& scheduler = Engine::Current().scheduler();
  for (GameObject* g : turnedOff) {
    std::vector<Component*> comps;
    for (auto& c : g->components_) comps.push_back(c.get());
    for (Component* c : comps) {
      if (!c->IsAlive()) continue;
      // An inactive object runs nothing: its routines end without being resumed.
      scheduler.StopAll(c);
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
    }
  }
}

void Scene::Destroy(GameObject* go, float delay) {
  if (!go || !go->IsAlive()) return;
  if (delay > 0) {
    Ref<GameObject> ref(go);
    Engine::Current().scheduler().Invoke(delay, [ref] {
      if (GameObject* g = ref.get()) g->scene().Destroy(g);
    });
    return;
  }
  // Leave the hierarchy at once so lookups no longer find it; memory goes at frame end.
  GameObject* parent = go->transform_.parent_;
  DestroyTree(go);
  auto& sib = parent ? parent->transform_.children_ : roots_;
  std::erase(sib, go);
  go->transform_.parent_ = nullptr;
  go->transform_.Invalidate();
}

void Scene::DestroyTree(GameObject* go) {
  if (!go->IsAlive()) return;
  auto& scheduler = Engine::Current().scheduler();
  bool wasActive = go->activeInHierarchy_;
  go->activeInHierarchy_ = false;
  std::vector<Component*> comps;
  for (auto& c : go->components_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (!c->IsAlive()) continue;
    scheduler.StopAll(c);
    if (wasActive && c->enableCalled_) {
      c->enableCalled_ = false;
      c->OnDisable();
    }
  }
  for (Component* c : comps) {
    if (!c->IsAlive()) continue;
    if (c->awoken_) c->OnDestroy();
    c->MarkDead();
  }
  go->MarkDead();
  anyDead_ = true;
  auto children = go->transform_.children_;
  for (GameObject* c : children) DestroyTree(c);
}

void Scene::Destroy(Component* c) {
  if (!c || !c->IsAlive()) return;
  Engine::Current().scheduler().StopAll(c);
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  c->MarkDead();
  anyDead_ = true;
}

void Scene::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  if (go->transform_.parent_) go->transform().SetParent(nullptr);
  go->dontDestroyOnLoad_ = true;
}

GameObject* Scene::Find(std::string_view name, bool includeInactive) const {
  for (auto& o : objects_)
    if (o->IsAlive() && o->name == name && (includeInactive || o->activeInHierarchy())) return o.get();
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->IsAlive() && o->activeInHierarchy() && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->IsAlive() && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* g : roots_)
    if (g->IsAlive()) out.push_back(g);
  return out;
}

void Scene::Load(std::string name) {
  name_ = std::move(name);
  auto roots = roots_;
  for (GameObject* g : roots)
    if (g->IsAlive() && !g->dontDestroyOnLoad_) Destroy(g);
  FlushDestroyed();
}

void Scene::RunHook(std::vector<Component*>& list, uint8_t idleFlag, void (Component::*hook)()) {
  const size_t n = list.size();
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->idleHooks_ & idleFlag) continue;  // no such hook: leaves the list
    list[kept++] = c;
    // Cheap tests on the component itself first: pooled objects wait inactive in numbers.
    if (!c->enableCalled_ || !c->started_ || !c->enabled_ || !c->IsAlive() || !c->go_->activeInHierarchy_) continue;
    (c->*hook)();
  }
  // Components made during the pass were appended after n and stay.
  list.erase(list.begin() + ptrdiff_t(kept), list.begin() + ptrdiff_t(n));
}

void Scene::RunFixedUpdate() { RunHook(fixedList_, Component::kNoFixedUpdate, &Component::FixedUpdate); }

void Scene::RunStarts() {
  // Start runs for everything that became ready before this point; components made by a
  // Start start at the next such point.
  if (!startQueue_.empty()) {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (Component* c : queue) {
      if (!c->IsAlive()) continue;
      c->startQueued_ = false;
      if (c->started_) continue;
      if (!c->enabled_ || !c->go_->activeInHierarchy()) continue;  // queued again when enabled
      c->started_ = true;
      c->Start();
    }
  }
}

void Scene::RunUpdate() { RunHook(updateList_, Component::kNoUpdate, &Component::Update); }

void Scene::RunLateUpdate() { RunHook(lateList_, Component::kNoLateUpdate, &Component::LateUpdate); }

void Scene::FlushDestroyed() {
  if (!anyDead_) return;
  anyDead_ = false;
  std::erase_if(components_, [](Component* c) { return !c->IsAlive(); });
  for (auto& [type, list] : typeLists_)
    std::erase_if(list.matches, [](const Match& m) { return !m.first->IsAlive(); });
  for (auto* list : {&fixedList_, &updateList_, &lateList_})
    std::erase_if(*list, [](Component* c) { return !c->IsAlive(); });
  std::erase_if(startQueue_, [](Component* c) { return !c->IsAlive(); });
  std::erase_if(roots_, [](GameObject* g) { return !g->IsAlive(); });
  for (auto& o : objects_) {
    if (!o->IsAlive()) continue;
    std::erase_if(o->transform_.children_, [](GameObject* g) { return !g->IsAlive(); });
    std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); });
  }
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); });
}

void Scene::DestroyAll() {
  if (Engine::CurrentOrNull()) {
    auto roots = roots_;
    for (GameObject* g : roots) Destroy(g);
  }
  anyDead_ = true;
  for (auto& o : objects_) o->MarkDead();
  for (Component* c : components_) c->MarkDead();
  components_.clear();
  typeLists_.clear();
  fixedList_.clear();
  updateList_.clear();
  lateList_.clear();
  startQueue_.clear();
  roots_.clear();
  objects_.clear();
}

// ---- Templates -------------------------------------------------------------------------

GameObject* Scene::Instantiate(const Template& t, Transform* parent) { return Instantiate(t, nullptr, 0, parent); }

GameObject* Scene::Instantiate(const Template& t, Vector3 position, float rotation, Transform* parent) {
  return Instantiate(t, &position, rotation, parent);
}

GameObject* Scene::Instantiate(const Template& t, const Vector3* position, float rotation, Transform* parent) {
  bool ok = true;
  ++building_;
  GameObject* root = Build(t, &t.data(), parent, ok);
  --building_;
  if (!ok) {
    if (root) Destroy(root);
    return nullptr;
  }
  // Placed before any Awake runs, as the engine does.
  if (position) {
    root->transform().SetPosition(*position);
    root->transform().SetRotation(rotation);
  }
  if (root->activeInHierarchy()) {
    // Awake and OnEnable now that every component has read its settings.
    auto clear = [](auto&& self, GameObject& g) -> void {
      g.activeInHierarchy_ = false;
      for (GameObject* c : g.transform_.children_) self(self, *c);
    };
    clear(clear, *root);
    ActivateTree(*root);
  }
  return root;
}

namespace {
// Templates nest templates; one that names itself (or a ring of them) must not build for ever.
constexpr int kMaxBuildDepth = 32;
int gBuildDepth = 0;
struct BuildDepth {
  BuildDepth() { ++gBuildDepth; }
  ~BuildDepth() { --gBuildDepth; }
  BuildDepth(const BuildDepth&) = delete;
  BuildDepth& operator=(const BuildDepth&) = delete;
};
}  // namespace

GameObject* Scene::Build(const Template& t, const void* nodePtr, Transform* parent, bool& ok) {
  const auto& node = *static_cast<const nlohmann::json*>(nodePtr);
  BuildDepth depth;
  if (gBuildDepth > kMaxBuildDepth) {
    Log::Error("{}: templates nested deeper than {} (does a template contain itself?)", t.path(), kMaxBuildDepth);
    ok = false;
    return nullptr;
  }
  if (!node.is_object()) {
    Log::Error("{}: a node that is no object", t.path());
    ok = false;
    return nullptr;
  }
  if (node.contains("template")) {
    auto path = node["template"].is_string() ? node["template"].get<std::string>() : std::string();
    TemplatePtr nested = Resources::LoadTemplate(path);
    if (!nested) {
      Log::Error("{}: nested template '{}' not found", t.path(), path);
      ok = false;
      return nullptr;
    }
    GameObject* g = Build(*nested, &nested->data(), parent, ok);
    // Overrides written beside the reference.
    if (g && node.contains("name") && node["name"].is_string()) g->name = node["name"];
    if (g && node.contains("transform")) {
      Vector3 p;
      if (ReadVector3(node["transform"].is_object() ? node["transform"].value("position", nlohmann::json()) : nlohmann::json(), p)) g->transform().SetLocalPosition(p);
    }
    return g;
  }
  GameObject* go = CreateObject(Json::StringOr(node, "name", "GameObject"), parent);
  go->tag = Json::StringOr(node, "tag", "Untagged");
  if (node.contains("layer")) {
    if (node["layer"].is_string()) go->layer = std::max(0, LayerMask::NameToLayer(node["layer"].get<std::string>()));
    else if (node["layer"].is_number_integer()) go->layer = node["layer"];
  }
  go->activeSelf_ = Json::BoolOr(node, "active", true);
  go->activeInHierarchy_ = go->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  if (node.contains("transform") && node["transform"].is_object()) {
    const auto& tr = node["transform"];
    Vector3 v;
    if (tr.contains("position") && ReadVector3(tr["position"], v)) go->transform().SetLocalPosition(v);
    if (tr.contains("scale") && ReadVector3(tr["scale"], v)) go->transform().SetLocalScale(v);
    if (tr.contains("rotation") && tr["rotation"].is_number()) go->transform().SetLocalRotation(tr["rotation"].get<float>());
  }
  if (node.contains("components") && node["components"].is_array()) {
    size_t i = 0;
    for (const auto& cj : node["components"]) {
      std::string type = Json::StringOr(cj, "type", "");
      auto c = ComponentRegistry::Create(type);
      if (!c) {
        Log::Error("{}: unknown component '{}' on '{}'", t.path(), type, go->name);
        ok = false;
        ++i;
        continue;
      }
      c->enabled_ = Json::BoolOr(cj, "enabled", true);
      Component* raw = go->AddComponent(std::move(c));
      Settings s(cj, t.path(), go->name + ".components[" + std::to_string(i) + "]", nullptr);
      raw->Configure(s);
      ++i;
    }
  }
  if (node.contains("children") && node["children"].is_array())
    for (const auto& child : node["children"]) Build(t, &child, &go->transform(), ok);
  return go;
}

}  // namespace platform
