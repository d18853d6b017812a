#pragma once
// The scene: owns every scene object, runs the components' hooks, and removes destroyed
// objects at one known point, the end of the frame.
#include "platform/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace platform {

class Template;
struct TemplateNode;

class Scene {
 public:
  Scene() = default;
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);

  // Builds a scene object (and its children) from a template; components read their
  // settings before any Awake runs. Returns null (and logs) when the template names an
  // unknown component.
  GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
  GameObject* Instantiate(const Template& t, Vector3 position, float rotation, Transform* parent = nullptr);

  // Destroys now (hooks run, handles turn empty) or after `delay` seconds of game time.
  void Destroy(GameObject* go, float delay = 0);
  void Destroy(Component* c);
  void DontDestroyOnLoad(GameObject* go);

  // Lookups over active objects unless includeInactive.
  GameObject* Find(std::string_view name, bool includeInactive = false) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // In creation order. Each class asked for keeps its list of matching components, kept
  // up to date as components come and go, so a lookup never casts every component again.
  template <class T> T* FindObjectOfType(bool includeInactive = false) const {
    for (const Match& m : OfType<T>())
      if (Current(m) && (includeInactive || m.c->gameObject().activeInHierarchy())) return static_cast<T*>(m.t);
    return nullptr;
  }
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const Match& m : OfType<T>())
      if (Current(m) && (includeInactive || m.c->gameObject().activeInHierarchy())) out.push_back(static_cast<T*>(m.t));
    return out;
  }
  std::vector<GameObject*> RootObjects() const;
  size_t objectCount() const { return objects_.size(); }
  // Entries in the lists the frame walks for FixedUpdate, Update and LateUpdate: after a
  // pass of each, only components of active objects that have the hook.
  size_t walkedPerFrame() const { return fixedList_.size() + updateList_.size() + lateList_.size(); }

  // Scene loading: everything not kept by DontDestroyOnLoad is destroyed.
  void Load(std::string name);
  const std::string& name() const { return name_; }

  // Frame points, called by the engine.
  void RunFixedUpdate();
  void RunStarts();
  void RunUpdate();
  void RunLateUpdate();
  void FlushDestroyed();
  void DestroyAll();

  void ActivateTree(GameObject& root);
  void DeactivateTree(GameObject& root);

  // ---- Reuse (the item pool) ----
  // Starts a new life for an object and everything below it: handles, routines, timed
  // calls and tweens tied to the old one read as gone.
  void Renew(GameObject& root);
  // Gives an inactive object back the state of a fresh clone of `t`: its name, tag,
  // layer, active flags and transforms as the template writes them, every component
  // built again in place (constructor state, then the template's settings, Awake and
  // Start to come when it is next activated) in a new place of the creation order, and
  // a new life. Components and children added since it was cloned are let go without
  // their OnDestroy (they were turned off with the object). False, with nothing
  // changed, when the object no longer has the template's shape (a child taken away or
  // moved, a component of another class) or a component cannot be rebuilt.
  bool Recycle(GameObject& root, const Template& t);
  // Does what Instantiate(t) does, in the memory of an inactive object cloned from `t`:
  // the object is taken out of its parent and rebuilt as Recycle rebuilds it, then
  // turned on as the template writes it (Awake and OnEnable run now, as for a new
  // clone), so what the caller does next (parenting, adding, turning it off) meets the
  // same object a new clone would be. Null, with nothing changed, when Recycle would
  // refuse it.
  GameObject* InstantiateInto(GameObject& reuse, const Template& t);
  // Of these inactive objects (each with everything below it), which nothing outside
  // them can still reach: no handle, routine, timed call or tween of their present life
  // is held, except by handles that the components of such objects list
  // (Component::KeptHandles) and that are themselves out of reach. Building such an
  // object again cannot be seen by any code. Components for which `skip` is true (the
  // pool's own marker) are not looked at.
  std::vector<bool> Unreachable(const std::vector<GameObject*>& roots,
                                const std::function<bool(const Component&)>& skip = {}) const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  void Register(Component* c);
  void AwakeAndEnable(Component* c);
  void DestroyTree(GameObject* go);
  GameObject* Build(const Template& t, const TemplateNode& node, Transform* parent, bool& ok);
  bool Fits(const TemplateNode& node, const GameObject& go) const;
  void Rebuild(const Template& t, const TemplateNode& node, GameObject& go, bool isRoot, bool rootAsWritten = false);
  void Retire(GameObject& go);
  GameObject* Instantiate(const Template& t, const Vector3* position, float rotation, Transform* parent);

  // In creation order; an object leaves through its own entry, so removing the dead
  // touches only them.
  std::list<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> dead_;
  void Died(GameObject* go) {
    if (!go->listedDead_) go->listedDead_ = true, dead_.push_back(go);
  }
  std::vector<GameObject*> roots_;
  // Per class looked up: the matching components with their pointer as that class, in
  // creation order. A component that dies or is rebuilt by the pool leaves a hole (its
  // entry is found by its place in the order and emptied), and a list is closed up once
  // half of it is holes, so removing the dead touches only their own entries.
  struct Match {
    Component* c;
    void* t;
    uint64_t order;
  };
  struct TypeList {
    void* (*cast)(Component*) = nullptr;
    std::vector<Match> matches;
    size_t holes = 0;
  };
  static bool Current(const Match& m) { return m.c && m.order == m.c->order_ && m.c->IsAlive(); }
  mutable std::unordered_map<std::type_index, TypeList> typeLists_;
  template <class T> const std::vector<Match>& OfType() const {
    auto [it, added] = typeLists_.try_emplace(std::type_index(typeid(T)));
    TypeList& list = it->second;
    if (added) {
      list.cast = [](Component* c) -> void* { return ComponentCast<T>(c); };
      Seed(list);
    }
    return list.matches;
  }
  void Seed(TypeList& list) const;
  void Unlist(Component* c, uint64_t order, uint8_t hooks);
  // The components each frame hook visits, in creation order. Only components of active
  // objects are listed: an object turned off leaves the lists on the next pass, and one
  // turned on joins them again in its place, so objects waiting in the pool cost nothing
  // per frame. A component whose class turns out not to have that hook leaves for good.
  // One that dies, or is rebuilt for the pool, leaves a hole (an empty entry) that the
  // next pass drops; a rebuild during the pass of a list empties its entry there after.
  struct Listed {
    Component* c;
    uint64_t order;
  };
  std::vector<Listed> fixedList_, updateList_, lateList_;
  std::vector<Listed> pending_;            // joined a list during its own pass
  struct Unlisting {
    Component* c;
    uint64_t order;
    uint8_t hooks;
  };
  std::vector<Unlisting> unlistAfterPass_; // rebuilt during a pass: emptied after it
  std::vector<Component*> deadComponents_; // died since the last removal
  uint8_t passing_ = 0;                    // the hook whose list is being walked
  std::vector<Listed>& ListFor(uint8_t hook) { return hook == 1 ? fixedList_ : hook == 2 ? updateList_ : lateList_; }
  void Enlist(Component* c);
  void RunHook(std::vector<Listed>& list, uint8_t hook, void (Component::*fn)());
  uint64_t nextOrder_ = 1;
  std::vector<GameObject*> touched_;        // live objects that lost a child or component
  // Waiting for Start, with their place in creation order: an entry left over from
  // before the pool rebuilt the component is not its own.
  std::vector<Listed> startQueue_;
  // Room kept for the lists a turn on, a turn off, a destruction or a rebuild walks
  // (each call takes one and gives it back, so hooks that turn other objects on or off
  // meanwhile take their own).
  std::vector<std::vector<GameObject*>> spareObjects_;
  std::vector<std::vector<Component*>> spareComponents_;
  std::string name_ = "game";
  int building_ = 0;                       // >0 while a template is being built: no Awake yet
  bool anyDead_ = false;
};

}  // namespace platform
