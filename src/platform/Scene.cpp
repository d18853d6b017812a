#include "platform/Scene.h"
#include "platform/JsonRead.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Template.h"

#include <algorithm>

namespace platform {

namespace {
// A list taken from a store of spare ones for one call and given back, emptied, after it.
template <class T>
class Scratch {
 public:
  explicit Scratch(std::vector<std::vector<T>>& spare) : spare_(spare) {
    if (!spare_.empty()) {
      list_ = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  ~Scratch() {
    list_.clear();
    spare_.push_back(std::move(list_));
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::vector<T>& operator*() { return list_; }
  std::vector<T>* operator->() { return &list_; }

 private:
  std::vector<std::vector<T>>& spare_;
  std::vector<T> list_;
};
}  // namespace

Scene::~Scene() { DestroyAll(); }

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* go = objects_.back().get();
  // A list iterator stays valid while other objects come and go, so FlushDestroyed can erase this
  // object and Rebuild can move it without a search.
  go->where_ = std::prev(objects_.end());
  roots_.push_back(go);
  if (parent) {
    go->transform().SetParent(parent, false);
    // An object made under an inactive parent starts inactive, so components added to it are
    // neither enlisted nor awoken until ActivateTree reaches them.
    go->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
  }
  return go;
}

// Gives the component its place in creation order and enters it in the type lists that already
// exist; a list made later is filled by Seed. While building_ is above zero Awake is held back,
// because the settings of the tree are not all read yet, and Instantiate runs it afterwards
// through ActivateTree.
void Scene::Register(Component* c) {
  c->order_ = nextOrder_++;
  for (auto& [type, list] : typeLists_)
    if (void* t = list.cast(c)) list.matches.push_back({c, t, c->order_});
  if (c->go_->activeInHierarchy_) Enlist(c);
  if (building_ == 0 && c->go_->activeInHierarchy()) AwakeAndEnable(c);
}

// Fills a new type list by walking objects, which yields object order rather than component order.
// If A was made before B but got its component after B did, A's match comes out first and the sort
// by order puts it second.
void Scene::Seed(TypeList& list) const {
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (c->IsAlive())
        if (void* t = list.cast(c.get())) list.matches.push_back({c.get(), t, c->order_});
  // Components the pool rebuilt stand later in creation order than where they were made.
  std::stable_sort(list.matches.begin(), list.matches.end(),
                   [](const Match& a, const Match& b) { return a.order < b.order; });
}

namespace {
// The entry of the given place in creation order in a list kept in that order.
template <class V>
auto FindOrder(V& list, uint64_t order) {
  auto it = std::lower_bound(list.begin(), list.end(), order,
                             [](const auto& e, uint64_t o) { return e.order < o; });
  return it != list.end() && it->order == order ? it : list.end();
}
}  // namespace

void Scene::Unlist(Component* c, uint64_t order, uint8_t hooks) {
  // The frame lists: an empty entry, dropped by the list's next pass. The list being
  // walked right now is not in order until its pass ends: its entry is emptied then.
  for (uint8_t hook : {uint8_t(1), uint8_t(2), uint8_t(4)}) {
    if (!(hooks & hook)) continue;
    if (passing_ == hook) {
      unlistAfterPass_.push_back({c, order, hook});
      continue;
    }
    auto& list = ListFor(hook);
    if (auto it = FindOrder(list, order); it != list.end() && it->c == c) it->c = nullptr;
  }
  std::erase_if(pending_, [&](const Listed& e) { return e.c == c && e.order == order; });
  // The lookups by class.
  for (auto& [type, list] : typeLists_) {
    if (!list.cast(c)) continue;
    auto it = FindOrder(list.matches, order);
    if (it == list.matches.end() || it->c != c) continue;
    it->c = nullptr;
    if (++list.holes > list.matches.size() / 2) {
      std::erase_if(list.matches, [](const Match& m) { return m.c == nullptr; });
      list.holes = 0;
    }
  }
}

// Puts a component on the list of each per-frame hook it uses, keeping every list sorted by order.
// With orders 3, 7, 12 listed, a new component 15 is appended, while an older one, 9, that is
// turned on again goes between 7 and 12. The listed_ bit prevents a second entry. An insertion in
// the middle would shift the entries RunHook is indexing, so during that hook's own pass it waits
// in pending_.
void Scene::Enlist(Component* c) {
  for (uint8_t hook : {uint8_t(1), uint8_t(2), uint8_t(4)}) {
    if ((c->listed_ & hook) || (c->idleHooks_ & hook)) continue;
    c->listed_ |= hook;
    const Listed e{c, c->order_};
    auto& list = ListFor(hook);
    if (list.empty() || list.back().order < e.order) list.push_back(e);  // the usual case: a new component
    else if (passing_ == hook) pending_.push_back(e);                    // joins after the pass
    else
      list.insert(std::lower_bound(list.begin(), list.end(), e,
                                   [](const Listed& a, const Listed& b) { return a.order < b.order; }),
                  e);
  }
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
    startQueue_.push_back({c, c->order_});
  }
}

void Scene::ActivateTree(GameObject& root) {
  // Mark the whole subtree first so hooks see a consistent hierarchy, then run them.
  Scratch<GameObject*> turnedOn(spareObjects_);
  auto mark = [&](auto&& self, GameObject& g, bool parentActive) -> void {
    bool now = g.activeSelf_ && parentActive && g.IsAlive();
    if (now && !g.activeInHierarchy_) turnedOn->push_back(&g);
    g.activeInHierarchy_ = now;
    for (GameObject* c : g.transform_.children_) self(self, *c, now);
  };
  GameObject* p = root.transform_.parent_;
  mark(mark, root, !p || p->activeInHierarchy());
  for (GameObject* g : *turnedOn)
    for (auto& c : g->components_)
      if (c->IsAlive()) Enlist(c.get());
  Scratch<Component*> comps(spareComponents_);
  for (GameObject* g : *turnedOn) {
    // Copy: hooks may add components.
    comps->clear();
    for (auto& c : g->components_) comps->push_back(c.get());
    for (Component* c : *comps)
      if (g->activeInHierarchy()) AwakeAndEnable(c);
  }
}

void Scene::DeactivateTree(GameObject& root) {
  Scratch<GameObject*> turnedOff(spareObjects_);
  auto mark = [&](auto&& self, GameObject& g) -> void {
    if (g.activeInHierarchy_) turnedOff->push_back(&g);
    g.activeInHierarchy_ = false;
    for (GameObject* c : g.transform_.children_) self(self, *c);
  };
  mark(mark, root);
  auto& scheduler = Engine::Current().scheduler();
  Scratch<Component*> comps(spareComponents_);
  for (GameObject* g : *turnedOff) {
    comps->clear();
    for (auto& c : g->components_) comps->push_back(c.get());
    for (Component* c : *comps) {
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
  if (parent) touched_.push_back(parent);
  auto& sib = parent ? parent->transform_.children_ : roots_;
  EraseSibling(sib, go);
  go->transform_.parent_ = nullptr;
  go->transform_.Invalidate();
}

void Scene::DestroyTree(GameObject* go) {
  if (!go->IsAlive()) return;
  auto& scheduler = Engine::Current().scheduler();
  bool wasActive = go->activeInHierarchy_;
  go->activeInHierarchy_ = false;
  Scratch<Component*> comps(spareComponents_);
  for (auto& c : go->components_) comps->push_back(c.get());
  for (Component* c : *comps) {
    if (!c->IsAlive()) continue;
    scheduler.StopAll(c);
    if (wasActive && c->enableCalled_) {
      c->enableCalled_ = false;
      c->OnDisable();
    }
  }
  for (Component* c : *comps) {
    if (!c->IsAlive()) continue;
    if (c->awoken_) c->OnDestroy();
    c->MarkDead();
    deadComponents_.push_back(c);
  }
  go->MarkDead();
  Died(go);
  anyDead_ = true;
  Scratch<GameObject*> children(spareObjects_);
  *children = go->transform_.children_;
  for (GameObject* c : *children) DestroyTree(c);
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
  deadComponents_.push_back(c);
  touched_.push_back(c->go_);
  anyDead_ = true;
}

void Scene::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // Load looks at root objects only, so the object must become one to be spared. Its children stay
  // with it.
  if (go->transform_.parent_) go->transform().SetParent(nullptr);
  go->dontDestroyOnLoad_ = true;
}

// Gives the first match in creation order, where a recycled object counts as newly made.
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
  // The new name is already set while the old objects run OnDisable and OnDestroy.
  name_ = std::move(name);
  // Destroy erases from roots_, so the walk needs its own copy.
  auto roots = roots_;
  for (GameObject* g : roots)
    if (g->IsAlive() && !g->dontDestroyOnLoad_) Destroy(g);
  FlushDestroyed();
}

void Scene::RunHook(std::vector<Listed>& list, uint8_t hook, void (Component::*fn)()) {
  passing_ = hook;
  const size_t n = list.size();
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    const Listed e = list[i];
    Component* c = e.c;
    if (!c || e.order != c->order_) continue;  // a hole, or left over from before a rebuild
    if ((c->idleHooks_ & hook) || !c->IsAlive() || !c->go_->activeInHierarchy_) {
      c->listed_ &= uint8_t(~hook);  // no such hook, gone or turned off: leaves the list
      continue;
    }
    list[kept++] = e;
    if (!c->enableCalled_ || !c->started_ || !c->enabled_) continue;
    (c->*fn)();
  }
  // Components made during the pass were appended after n and stay.
  list.erase(list.begin() + ptrdiff_t(kept), list.begin() + ptrdiff_t(n));
  passing_ = 0;
  if (!pending_.empty()) {
    auto joined = std::move(pending_);
    pending_.clear();
    for (const Listed& e : joined)
      if (e.order == e.c->order_ && (e.c->listed_ & hook) && e.c->IsAlive())
        list.insert(std::lower_bound(list.begin(), list.end(), e,
                                     [](const Listed& a, const Listed& b) { return a.order < b.order; }),
                    e);
  }
  // Rebuilt during the pass: the entry of the old life goes now that the list is in order.
  if (!unlistAfterPass_.empty()) {
    auto later = std::move(unlistAfterPass_);
    unlistAfterPass_.clear();
    for (const Unlisting& u : later) Unlist(u.c, u.order, u.hooks);
  }
}

void Scene::RunFixedUpdate() { RunHook(fixedList_, Component::kNoFixedUpdate, &Component::FixedUpdate); }

void Scene::RunStarts() {
  // Start runs for everything that became ready before this point; components made by a
  // Start start at the next such point.
  if (!startQueue_.empty()) {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (const Listed& e : queue) {
      Component* c = e.c;
      if (e.order != c->order_ || !c->IsAlive()) continue;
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
  // Only what died is looked at: each dead component's entries are emptied where they
  // stand (found by its place in the order), the objects that lost a child or component
  // drop it, and the dead objects leave through their own entries.
  auto dead = std::move(deadComponents_);
  deadComponents_.clear();
  for (Component* c : dead) Unlist(c, c->order_, c->listed_);
  std::erase_if(pending_, [](const Listed& e) { return !e.c->IsAlive(); });
  std::erase_if(startQueue_, [](const Listed& e) { return !e.c->IsAlive(); });  // waiting for Start: a handful
  auto touched = std::move(touched_);
  touched_.clear();
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (GameObject* o : touched) {
    if (!o->IsAlive()) continue;
    std::erase_if(o->transform_.children_, [](GameObject* g) { return !g->IsAlive(); });
    std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); });
  }
  // A destroyed object left its parent's children (or the roots) when it was destroyed.
  auto gone = std::move(dead_);
  dead_.clear();
  for (GameObject* g : gone) objects_.erase(g->where_);
}

void Scene::DestroyAll() {
  if (Engine::CurrentOrNull()) {
    auto roots = roots_;
    for (GameObject* g : roots) Destroy(g);
  }
  anyDead_ = true;
  for (auto& o : objects_) {
    o->MarkDead();
    for (auto& c : o->components_) c->MarkDead();
  }
  dead_.clear();
  deadComponents_.clear();
  unlistAfterPass_.clear();
  typeLists_.clear();
  fixedList_.clear();
  updateList_.clear();
  lateList_.clear();
  pending_.clear();
  touched_.clear();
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
  GameObject* root = Build(t, t.root(), parent, ok);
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
// Counts Build calls in progress, so plain child nodes use up depth as well as nested templates:
// level 32 is built and level 33 fails.
int gBuildDepth = 0;
struct BuildDepth {
  BuildDepth() { ++gBuildDepth; }
  ~BuildDepth() { --gBuildDepth; }
  BuildDepth(const BuildDepth&) = delete;
  BuildDepth& operator=(const BuildDepth&) = delete;
};
}  // namespace

GameObject* Scene::Build(const Template& t, const TemplateNode& node, Transform* parent, bool& ok) {
  BuildDepth depth;
  if (gBuildDepth > kMaxBuildDepth) {
    Log::Error("{}: templates nested deeper than {} (does a template contain itself?)", t.path(), kMaxBuildDepth);
    ok = false;
    return nullptr;
  }
  if (!node.isObject) {
    Log::Error("{}: a node that is no object", t.path());
    ok = false;
    return nullptr;
  }
  if (node.nests) {
    TemplatePtr nested = Resources::LoadTemplate(node.nestedPath);
    if (!nested) {
      Log::Error("{}: nested template '{}' not found", t.path(), node.nestedPath);
      ok = false;
      return nullptr;
    }
    GameObject* g = Build(*nested, nested->root(), parent, ok);
    // Overrides written beside the reference.
    if (g && node.nameOverride) g->name = *node.nameOverride;
    if (g && node.positionOverride) g->transform().SetLocalPosition(*node.positionOverride);
    return g;
  }
  GameObject* go = CreateObject(node.name, parent);
  go->tag = node.tag;
  if (node.layerKind == TemplateNode::Layer::Named) go->layer = std::max(0, LayerMask::NameToLayer(node.layerName));
  else if (node.layerKind == TemplateNode::Layer::Number) go->layer = node.layerNumber;
  go->activeSelf_ = node.active;
  go->activeInHierarchy_ = go->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  if (node.position) go->transform().SetLocalPosition(*node.position);
  if (node.scale) go->transform().SetLocalScale(*node.scale);
  if (node.rotation) go->transform().SetLocalRotation(*node.rotation);
  size_t i = 0;
  for (const TemplateNode::Part& part : node.components) {
    auto c = ComponentRegistry::Create(part.type);
    if (!c) {
      Log::Error("{}: unknown component '{}' on '{}'", t.path(), part.type, go->name);
      ok = false;
      ++i;
      continue;
    }
    c->enabled_ = part.enabled;
    Component* raw = go->AddComponent(std::move(c));
    Settings s = Settings::OfComponent(*part.settings, t.path(), go->name, i);
    s.SetTemplate(&t);
    raw->Configure(s);
    ++i;
  }
  for (const TemplateNode& child : node.children) Build(t, child, &go->transform(), ok);
  return go;
}

// ---- Reuse -----------------------------------------------------------------------------

namespace {
// The node a clone was built from: a reference stands for the template it names.
const TemplateNode* Resolve(const TemplateNode& node, TemplatePtr& keep) {
  if (!node.nests) return &node;
  keep = Resources::LoadTemplate(node.nestedPath);
  return keep ? &keep->root() : nullptr;
}
}  // namespace

void Scene::Renew(GameObject& root) {
  root.Renew();
  for (auto& c : root.components_)
    if (c->IsAlive()) c->Renew();
  for (GameObject* child : root.transform_.children_)
    if (child->IsAlive()) Renew(*child);
}

bool Scene::Fits(const TemplateNode& written, const GameObject& go) const {
  TemplatePtr nested;
  const TemplateNode* node = Resolve(written, nested);
  if (!node || !go.IsAlive()) return false;
  // The live components and children in order, each matched with the node's.
  auto comp = go.components().begin();
  const auto compEnd = go.components().end();
  for (const TemplateNode::Part& part : node->components) {
    while (comp != compEnd && !(*comp)->IsAlive()) ++comp;
    if (comp == compEnd || (*comp)->typeName() != part.type || !ComponentRegistry::CanRebuild(comp->get()))
      return false;
    ++comp;
  }
  const auto& kids = go.transform().children();
  auto kid = kids.begin();
  for (const TemplateNode& child : node->children) {
    while (kid != kids.end() && !(*kid)->IsAlive()) ++kid;
    if (kid == kids.end() || !Fits(child, **kid)) return false;
    ++kid;
  }
  return true;
}

bool Scene::Recycle(GameObject& root, const Template& t) {
  if (!root.IsAlive() || root.activeInHierarchy_ || !Fits(t.root(), root)) return false;
  ++building_;
  Rebuild(t, t.root(), root, true);
  --building_;
  // A fresh clone would stand last among its siblings.
  auto& sib = root.transform_.parent_ ? root.transform_.parent_->transform_.children_ : roots_;
  if (auto it = std::find(sib.begin(), sib.end(), &root); it != sib.end()) std::rotate(it, it + 1, sib.end());
  return true;
}

GameObject* Scene::InstantiateInto(GameObject& reuse, const Template& t) {
  if (!reuse.IsAlive() || reuse.activeInHierarchy_ || !Fits(t.root(), reuse)) return nullptr;
  // A new clone is built at the top of the scene, last among the roots.
  if (reuse.transform_.parent_) reuse.transform().SetParent(nullptr, false);
  else reuse.transform().SetAsLastSibling();
  ++building_;
  Rebuild(t, t.root(), reuse, true, true);
  --building_;
  if (reuse.activeSelf_) ActivateTree(reuse);
  return &reuse;
}

void Scene::Rebuild(const Template& t, const TemplateNode& node, GameObject& go, bool isRoot, bool rootAsWritten) {
  if (node.nests) {
    TemplatePtr nested = Resources::LoadTemplate(node.nestedPath);
    Rebuild(*nested, nested->root(), go, isRoot, rootAsWritten);
    // Overrides written beside the reference, as Build reads them.
    if (node.nameOverride) go.name = *node.nameOverride;
    if (node.positionOverride) go.transform().SetLocalPosition(*node.positionOverride);
    return;
  }
  auto& scheduler = Engine::Current().scheduler();
  go.Renew();
  // It takes a fresh clone's place in creation order (lookups by name or tag see it last).
  objects_.splice(objects_.end(), objects_, go.where_);
  go.name = node.name;
  go.tag = node.tag;
  go.layer = 0;
  if (node.layerKind == TemplateNode::Layer::Named) go.layer = std::max(0, LayerMask::NameToLayer(node.layerName));
  else if (node.layerKind == TemplateNode::Layer::Number) go.layer = node.layerNumber;
  // The object itself stays off until it is handed out (unless it is to stand as a new
  // clone would); its children as written.
  go.activeSelf_ = (!isRoot || rootAsWritten) && node.active;
  go.activeInHierarchy_ = false;
  go.dontDestroyOnLoad_ = false;
  const Vector3 pos = node.position.value_or(Vector3{}), scale = node.scale.value_or(Vector3{1, 1, 1});
  const float rot = node.rotation.value_or(0.f);
  Transform& tr = go.transform();
  if (isRoot && tr.parent()) {
    // A clone is made at the top and then put under its pool group, keeping its place.
    tr.SetPosition(pos);
    tr.SetRotation(rot);
    const Vector3 ps = tr.parent()->lossyScale();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    tr.SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
  } else {
    tr.SetLocalPosition(pos);
    tr.SetLocalScale(scale);
    tr.SetLocalRotation(rot);
  }

  Scratch<Component*> live(spareComponents_);
  for (auto& c : go.components_)
    if (c->IsAlive()) live->push_back(c.get());
  const std::vector<Component*>& comps = *live;
  size_t k = 0;
  for (const TemplateNode::Part& part : node.components) {
    Component* c = comps[k];
    scheduler.StopAll(c);
    const uint64_t oldOrder = c->order_;
    const uint8_t oldListed = c->listed_;
    c->MarkDead();  // whatever still holds the old component sees it gone
    Unlist(c, oldOrder, oldListed);
    ComponentRegistry::Rebuild(c);
    c->go_ = &go;
    c->enabled_ = part.enabled;
    c->order_ = nextOrder_++;
    for (auto& [type, list] : typeLists_)
      if (void* tp = list.cast(c)) list.matches.push_back({c, tp, c->order_});
    Settings s = Settings::OfComponent(*part.settings, t.path(), go.name, k);
    s.SetTemplate(&t);
    c->Configure(s);
    ++k;
  }
  // Added since the clone was made: let go with the old life.
  for (size_t i = k; i < comps.size(); ++i) {
    scheduler.StopAll(comps[i]);
    comps[i]->MarkDead();
    deadComponents_.push_back(comps[i]);
    touched_.push_back(&go);
    anyDead_ = true;
  }
  Scratch<GameObject*> liveChildren(spareObjects_);
  for (GameObject* c : go.transform_.children_)
    if (c->IsAlive()) liveChildren->push_back(c);
  const std::vector<GameObject*>& children = *liveChildren;
  size_t i = 0;
  for (const TemplateNode& child : node.children) Rebuild(t, child, *children[i++], false);
  for (; i < children.size(); ++i) {
    Retire(*children[i]);
    touched_.push_back(&go);
  }
}

std::vector<bool> Scene::Unreachable(const std::vector<GameObject*>& roots,
                                     const std::function<bool(const Component&)>& skip) const {
  const size_t n = roots.size();
  std::vector<bool> reached(n, false);
  // Every life in every tree, with the holds on it beyond its own object's.
  struct Life {
    const LifeToken* token;
    long holds;
  };
  std::vector<Life> lives;
  std::vector<size_t> firstLife(n + 1, 0);
  // The handles the trees' components say they keep: (from tree, life held).
  std::vector<std::pair<size_t, const LifeToken*>> kept;
  HandleList held;
  auto gather = [&](auto&& self, const GameObject& g, size_t i) -> void {
    if (!g.IsAlive()) return;
    lives.push_back({g.life().get(), long(g.life().use_count()) - 1});
    for (auto& c : g.components_)
      if (c->IsAlive() && !(skip && skip(*c))) {
        lives.push_back({c->life().get(), long(c->life().use_count()) - 1});
        held.clear();
        c->KeptHandles(held);
        for (const LifeToken* t : held) kept.emplace_back(i, t);
      }
    for (const GameObject* child : g.transform_.children_) self(self, *child, i);
  };
  for (size_t i = 0; i < n; ++i) {
    firstLife[i] = lives.size();
    if (!roots[i] || !roots[i]->IsAlive() || roots[i]->activeInHierarchy_) reached[i] = true;
    else gather(gather, *roots[i], i);
  }
  firstLife[n] = lives.size();
  // The lives those handles hold (few: most components keep none), how often each, and
  // the tree each belongs to once found.
  struct Target {
    const LifeToken* token;
    long count;
    size_t tree;
  };
  std::vector<Target> targets;
  for (const auto& [from, t] : kept) targets.push_back({t, 1, n});
  std::sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) { return a.token < b.token; });
  size_t w = 0;
  for (size_t r = 0; r < targets.size(); ++r)
    if (w > 0 && targets[w - 1].token == targets[r].token) ++targets[w - 1].count;
    else targets[w++] = targets[r];
  targets.resize(w);
  auto target = [&](const LifeToken* t) -> Target* {
    auto it = std::lower_bound(targets.begin(), targets.end(), t,
                               [](const Target& a, const LifeToken* b) { return a.token < b; });
    return it != targets.end() && it->token == t ? &*it : nullptr;
  };
  // A tree held from outside (or by more handles listed than there are, which cannot be
  // trusted) is in reach.
  std::vector<size_t> todo;
  for (size_t i = 0; i < n; ++i) {
    if (reached[i]) {
      todo.push_back(i);
      continue;
    }
    bool outside = false;
    for (size_t k = firstLife[i]; k < firstLife[i + 1]; ++k) {
      long holds = lives[k].holds;
      if (Target* tg = target(lives[k].token)) {
        tg->tree = i;
        holds -= tg->count;
      }
      if (holds != 0) outside = true;
    }
    if (outside) {
      reached[i] = true;
      todo.push_back(i);
    }
  }
  // And so is every tree a tree in reach keeps a handle to.
  std::vector<std::vector<size_t>> leadsTo(n);
  for (const auto& [from, t] : kept)
    if (const Target* tg = target(t); tg && tg->tree < n) leadsTo[from].push_back(tg->tree);
  while (!todo.empty()) {
    const size_t i = todo.back();
    todo.pop_back();
    for (size_t j : leadsTo[i])
      if (!reached[j]) {
        reached[j] = true;
        todo.push_back(j);
      }
  }
  std::vector<bool> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = !reached[i];
  return out;
}

void Scene::Retire(GameObject& go) {
  auto& scheduler = Engine::Current().scheduler();
  go.activeInHierarchy_ = false;
  for (auto& c : go.components_)
    if (c->IsAlive()) {
      scheduler.StopAll(c.get());
      c->MarkDead();
      deadComponents_.push_back(c.get());
    }
  go.MarkDead();
  Died(&go);
  anyDead_ = true;
  for (GameObject* child : go.transform_.children_) Retire(*child);
}

}  // namespace platform
