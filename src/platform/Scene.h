#pragma once
// The scene: owns every scene object, runs the components' hooks, and removes destroyed
// objects at one known point, the end of the frame.
#include "platform/GameObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace platform {

class Template;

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
    for (auto [c, t] : OfType<T>())
      if (c->IsAlive() && (includeInactive || c->gameObject().activeInHierarchy())) return static_cast<T*>(t);
    return nullptr;
  }
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto [c, t] : OfType<T>())
      if (c->IsAlive() && (includeInactive || c->gameObject().activeInHierarchy())) out.push_back(static_cast<T*>(t));
    return out;
  }
  std::vector<GameObject*> RootObjects() const;
  size_t objectCount() const { return objects_.size(); }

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

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  void Register(Component* c);
  void AwakeAndEnable(Component* c);
  void DestroyTree(GameObject* go);
  GameObject* Build(const Template& t, const void* node, Transform* parent, bool& ok);
  GameObject* Instantiate(const Template& t, const Vector3* position, float rotation, Transform* parent);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;     // in creation order; dead ones removed at flush
  // Per class looked up: the matching components with their pointer as that class.
  using Match = std::pair<Component*, void*>;
  struct TypeList {
    void* (*cast)(Component*) = nullptr;
    std::vector<Match> matches;
  };
  mutable std::unordered_map<std::type_index, TypeList> typeLists_;
  template <class T> const std::vector<Match>& OfType() const {
    auto [it, added] = typeLists_.try_emplace(std::type_index(typeid(T)));
    TypeList& list = it->second;
    if (added) {
      list.cast = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
      for (Component* c : components_)
        if (void* t = list.cast(c)) list.matches.emplace_back(c, t);
    }
    return list.matches;
  }
  // The components each frame hook visits, in creation order: a component whose class
  // turns out not to have that hook leaves its list on the next pass.
  std::vector<Component*> fixedList_, updateList_, lateList_;
  void RunHook(std::vector<Component*>& list, uint8_t idleFlag, void (Component::*hook)());
  std::vector<Component*> startQueue_;
  std::string name_ = "game";
  int building_ = 0;                       // >0 while a template is being built: no Awake yet
  bool anyDead_ = false;
};

}  // namespace platform
