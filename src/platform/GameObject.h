#pragma once
// Scene objects, their transforms and their components.
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Component;
class GameObject;
class Scene;
class Settings;
class Transform;

// What a cast from a component to another class answers, kept per class of component.
// An object of one class either holds a T at one fixed distance from its Component part
// or holds none, so dynamic_cast is asked once per class and target, and every later
// cast (the lookups by class, GetComponent) reads the answer back. Any thread may ask.
class ComponentClass {
 public:
  // The record of c's own class (its typeid), made on first use.
  static const ComponentClass& Of(const Component& c);
  // A number for a class cast to; a target numbered past the table is cast each time.
  static int NewTarget();
  static constexpr int kTargets = 512;
  static constexpr int32_t kUnknown = INT32_MIN, kNone = INT32_MIN + 1;
  // The distance from the Component part to the T part, kNone when there is no T part.
  mutable std::array<std::atomic<int32_t>, kTargets> offsets;
  ComponentClass() {
    for (auto& o : offsets) o.store(kUnknown, std::memory_order_relaxed);
  }
};

// dynamic_cast<T*>(c), answered from c's class record after the first ask per class.
template <class T> T* ComponentCast(Component* c);
template <class T> const T* ComponentCast(const Component* c) { return ComponentCast<T>(const_cast<Component*>(c)); }

// Behaviour attached to a scene object. The hooks run in the engine's order:
// Awake when the object first becomes active (or at once when added to an active one),
// OnEnable / OnDisable as the component and its object turn on and off, Start once before
// its first Update, FixedUpdate per fixed step, Update and LateUpdate per frame, and
// OnDestroy when it or its object is destroyed.
class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *go_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const;

  // Template settings, read before Awake when the object is cloned from a template.
  virtual void Configure(Settings&) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // A class that does not override one of these is skipped by the frame loop from the
  // first call on (the base versions only note that there is nothing to do).
  virtual void FixedUpdate() { idleHooks_ |= kNoFixedUpdate; }
  virtual void Update() { idleHooks_ |= kNoUpdate; }
  virtual void LateUpdate() { idleHooks_ |= kNoLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  RoutineHandle StartRoutine(Routine r, std::string name = {});
  void StopRoutine(const RoutineHandle& h);
  void StopAllRoutines();
  // Calls fn after `delay` seconds of game time unless this component is gone by then.
  void Invoke(std::function<void()> fn, float delay);

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  bool CompareTag(std::string_view tag) const;

  // The registered name of this component's class ("" when it was never registered).
  const std::string& typeName() const { return typeName_; }

  // Lists the handles this component keeps in its members (platform::Keep, once per
  // handle held), so the pool can tell an object put back that only other objects put
  // back still point at from one that live code may still read (Scene::Unreachable).
  // Listing is optional: a handle left out counts as held by live code, which only keeps
  // its target out of reuse longer.
  virtual void KeptHandles(HandleList&) const {}

  // Its place in the scene's creation order (a component rebuilt for reuse takes a new one).
  uint64_t creationOrder() const { return order_; }

  // The record of its class, for casts (made on first use, kept when rebuilt in place).
  const ComponentClass& componentClass() const {
    if (!class_) class_ = &ComponentClass::Of(*this);
    return *class_;
  }

 private:
  friend class GameObject;
  friend class Scene;
  friend class ComponentRegistry;
  GameObject* go_ = nullptr;
  std::string typeName_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  enum : uint8_t { kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4 };
  uint8_t idleHooks_ = 0;
  // Which frame lists hold this component now (only components of active objects are
  // in them), and its place in creation order: a component rebuilt for the pool's reuse
  // takes a new place, as a fresh clone's would.
  uint8_t listed_ = 0;
  uint64_t order_ = 0;
  mutable const ComponentClass* class_ = nullptr;
};

template <class T> T* ComponentCast(Component* c) {
  using U = std::remove_cv_t<T>;
  static const int target = ComponentClass::NewTarget();
  if (target >= ComponentClass::kTargets) return dynamic_cast<U*>(c);
  auto& slot = c->componentClass().offsets[size_t(target)];
  const int32_t off = slot.load(std::memory_order_relaxed);
  if (off == ComponentClass::kNone) return nullptr;
  if (off != ComponentClass::kUnknown) return reinterpret_cast<U*>(reinterpret_cast<char*>(c) + off);
  U* t = dynamic_cast<U*>(c);
  slot.store(t ? int32_t(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) : ComponentClass::kNone,
             std::memory_order_relaxed);
  return t;
}

class Collider2D;

class Transform {
 public:
  explicit Transform(GameObject& go) : go_(&go) {}
  GameObject& gameObject() const { return *go_; }

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; Changed(); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; Changed(); }
  // Rotation about the view axis, degrees (a 2-D game turns only about z).
  Vector3 localEulerAngles() const { return {0, 0, localRotation_}; }
  void SetLocalEulerAngles(Vector3 e) { localRotation_ = e.z; Changed(); }
  float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) { localRotation_ = degrees; Changed(); }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  float rotation() const;                  // world rotation about z, degrees
  void SetRotation(float worldDegrees);
  Vector3 eulerAngles() const { return {0, 0, rotation()}; }
  void SetEulerAngles(Vector3 e) { SetRotation(e.z); }
  Vector3 lossyScale() const;

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  void Translate(Vector3 d) { SetPosition(position() + d); }

  Transform* parent() const;
  void SetParent(Transform* p, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t i) const;
  const std::vector<GameObject*>& children() const { return children_; }
  Transform* Find(std::string_view childName) const;   // direct child by name
  int GetSiblingIndex() const;
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform& other) const;

 private:
  friend class GameObject;
  friend class Scene;
  friend class Physics2D;
  GameObject* go_;
  GameObject* parent_ = nullptr;
  std::vector<Collider2D*> colliders_;   // registered colliders on this object, told of moves
  std::vector<GameObject*> children_;
  Vector3 localPosition_{};
  Vector3 localScale_{1, 1, 1};
  float localRotation_ = 0;

  // The world placement, kept until this transform or one above it changes. A valid
  // cache implies valid caches all the way up, so marking stops at a stale child.
 public:
  struct World {
    float a = 1, b = 0, c = 0, d = 1;  // [a c; b d]
    float tx = 0, ty = 0, tz = 0;
    float rot = 0;
    Vector3 scale{1, 1, 1};
  };

 private:
  mutable World world_;
  mutable bool worldValid_ = false;
  const World& world() const;
  void Changed() { if (worldValid_) Invalidate(); }
  void Invalidate();
};

class GameObject : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_ && IsAlive(); }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> c) { Component* raw = c.get(); Attach(std::move(c)); return raw; }

  template <class T> T* GetComponent() const {
    for (auto& c : components_)
      if (c->IsAlive())
        if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (c->IsAlive())
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  // Depth-first, this object first; inactive objects only when asked.
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitTree(includeInactive, [&](const GameObject& g) {
      found = g.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitTree(includeInactive, [&](const GameObject& g) {
      for (T* t : g.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // This object, then its parents.
  template <class T> T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->transform_.parent_)
      if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  // Finds a registered component by its registered name.
  Component* GetComponentByName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Visits this object and its descendants depth-first until fn returns false.
  // Inactive objects (and their subtrees) are skipped unless includeInactive.
  void VisitTree(bool includeInactive, const std::function<bool(const GameObject&)>& fn) const;

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  void Attach(std::unique_ptr<Component> c);
  bool VisitTreeImpl(bool includeInactive, const std::function<bool(const GameObject&)>& fn) const;

  Scene* scene_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dontDestroyOnLoad_ = false;
  bool listedDead_ = false;
  std::list<std::unique_ptr<GameObject>>::iterator where_;  // its entry in the scene's list
};

// Takes an object out of a list of siblings, looking from the end: what goes is most often
// what was made last (a splash, a score, a clone the pool builds again).
inline void EraseSibling(std::vector<GameObject*>& siblings, const GameObject* go) {
  for (size_t i = siblings.size(); i-- > 0;)
    if (siblings[i] == go) {
      siblings.erase(siblings.begin() + ptrdiff_t(i));
      return;
    }
}

template <class T> T* Component::GetComponent() const { return go_->GetComponent<T>(); }
inline bool Component::isActiveAndEnabled() const { return enabled_ && IsAlive() && go_->activeInHierarchy(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const { return go_->GetComponentInChildren<T>(includeInactive); }
template <class T> T* Component::GetComponentInParent() const { return go_->GetComponentInParent<T>(); }

// Layers by name, as the physics queries and cameras use them. "Default" is 0, "UI" is 5;
// other names get the next free number on first use.
namespace LayerMask {
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
int GetMask(std::initializer_list<std::string_view> names);
}  // namespace LayerMask

}  // namespace platform
