#pragma once
// Templates: stored scene objects that are cloned into the scene.
//
// A template is JSON:
//   { "name": "Item", "tag": "Item", "layer": "Item", "active": true,
//     "transform": { "position": [0, 0, 0], "scale": [1, 1, 1], "rotation": 0 },
//     "components": [ { "type": "SpriteRenderer", "sprite": "item_red", ... } ],
//     "children": [ { ... }, { "template": "Effects/Spark" } ] }
// A child given as { "template": PATH } is that template, nested.
// "type" names a component class registered with ComponentRegistry; the component reads
// the rest of its object in Configure.
#include "platform/Content.h"
#include "platform/GameObject.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <typeinfo>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A template node as the scene builds it, read out of its JSON once when the template is
// loaded (a clone is built, checked for reuse and rebuilt from it without looking keys up
// in the JSON again). A node that refers to another template keeps the path only: the
// template it names is looked up whenever a clone is built, so a template loaded again is
// seen.
struct TemplateNode {
  const nlohmann::json* json = nullptr;  // the node as written
  bool isObject = false;
  // { "template": PATH, ... }: another template, with what is written beside the reference.
  bool nests = false;
  std::string nestedPath;  // empty when PATH is no string
  std::optional<std::string> nameOverride;
  std::optional<Vector3> positionOverride;
  // A node written out in full (what a missing or mistyped key leaves is the default).
  std::string name = "GameObject", tag = "Untagged";
  enum class Layer : uint8_t { Unset, Named, Number };
  Layer layerKind = Layer::Unset;
  std::string layerName;
  int layerNumber = 0;
  bool active = true;
  std::optional<Vector3> position, scale;
  std::optional<float> rotation;
  struct Part {
    std::string type;
    bool enabled = true;
    const nlohmann::json* settings = nullptr;
  };
  std::vector<Part> components;
  std::vector<TemplateNode> children;
};

class Template {
 public:
  Template(std::string path, nlohmann::json data);
  const std::string& path() const { return path_; }
  const nlohmann::json& data() const { return *data_; }
  // Read once when loaded (the pool asks for them on every hand-out).
  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  // The template's top node as the scene builds it (read from data(), which never changes).
  const TemplateNode& root() const { return *root_; }
  // The settings of this template's own component of that type (not its children's).
  const nlohmann::json* FindComponent(std::string_view type) const;
  // Whether the template or one of its children carries a component of that type.
  bool HasComponentInTree(std::string_view type) const;
  // Checks the structure and every component's settings; problems go to errs.
  bool Validate(ContentErrors& errs) const;

  // Read-only data a component derives from one of this template's component nodes (the
  // animator's clips and transitions), made by `make` on first need and then shared by
  // every clone, instead of being read again and copied into each.
  std::shared_ptr<const void> Derived(const void* node, const std::type_info& kind,
                                      const std::function<std::shared_ptr<const void>()>& make) const;

 private:
  std::string path_;
  // Shared by the copies of a template (it never changes once loaded).
  std::shared_ptr<const nlohmann::json> data_;
  std::string name_, tag_;
  std::shared_ptr<const TemplateNode> root_;
  struct DerivedCache;
  std::shared_ptr<DerivedCache> derived_;
};

using TemplatePtr = std::shared_ptr<const Template>;

// Reads a component's settings; a missing key keeps the default, a key of the wrong type
// is reported and also keeps the default.
class Settings {
 public:
  Settings(const nlohmann::json& j, std::string file, std::string where, ContentErrors* errs)
      : j_(j), file_(std::move(file)), where_(std::move(where)), errs_(errs) {}
  // The settings of component `index` of a clone's object: the file and the object's name
  // are only referred to (they outlive the settings), and the place ("NAME.components[i]")
  // is spelt out only when something asks for it, as a problem's report does.
  static Settings OfComponent(const nlohmann::json& j, const std::string& file, const std::string& objectName,
                              size_t index) {
    Settings s(j, std::string(), std::string(), nullptr);
    s.fileRef_ = &file;
    s.objectName_ = &objectName;
    s.index_ = index;
    return s;
  }

  const nlohmann::json& raw() const { return j_; }
  bool Has(std::string_view key) const;
  const std::string& file() const { return fileRef_ ? *fileRef_ : file_; }
  const std::string& where() const;

  // A missing key keeps out and answers false; a value of the wrong type or out of the
  // type's range is reported, keeps out and answers false. Defined for bool, the integer
  // types, float, double and std::string.
  template <class T>
  bool Read(std::string_view key, T& out);
  bool Read(std::string_view key, Vector3& out);
  bool Read(std::string_view key, Vector2& out);
  bool Read(std::string_view key, Color& out);
  void Fail(std::string_view key, std::string reason);
  bool failed() const { return failed_; }

  // The template these settings belong to, when a clone is being built from one.
  void SetTemplate(const Template* t) { template_ = t; }
  // Data made from these settings once per template node and shared by its clones; made
  // afresh (and so checked, its problems reported) when there is no template.
  template <class T>
  std::shared_ptr<const T> Shared(const std::function<std::shared_ptr<const T>()>& make) {
    if (!template_) return make();
    return std::static_pointer_cast<const T>(
        template_->Derived(&j_, typeid(T), [&]() -> std::shared_ptr<const void> { return make(); }));
  }

 private:
  const nlohmann::json* Find(std::string_view key) const;
  const nlohmann::json& j_;
  const Template* template_ = nullptr;
  std::string file_;
  mutable std::string where_;
  const std::string* fileRef_ = nullptr;
  mutable const std::string* objectName_ = nullptr;  // set: where_ is made from it on first need
  size_t index_ = 0;
  ContentErrors* errs_;
  bool failed_ = false;
};

// From component names, as templates write them, to classes.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  // Builds a component of the class again in the memory of an existing one.
  using Rebuilder = void (*)(Component*);
  static bool Register(std::string name, Factory f, Rebuilder rebuild = nullptr, const std::type_info* type = nullptr);
  template <class T> static bool Register(std::string name) {
    return Register(
        std::move(name), [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
        [](Component* c) {
          T* t = static_cast<T*>(c);
          std::destroy_at(t);
          ::new (static_cast<void*>(t)) T();
        },
        &typeid(T));
  }
  static std::unique_ptr<Component> Create(std::string_view name);
  // Makes the component a fresh one of its registered class where it stands (its memory,
  // and so every pointer to it, stays; its state is the constructor's), as the pool does
  // for a clone it hands out again. The caller kills its life first and restores its
  // place on its object. False (and nothing done) when its class has no rebuild or the
  // component is of another class than the one registered under its name.
  static bool Rebuild(Component* c);
  static bool CanRebuild(const Component* c);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
};

// Registers the engine's own components (renderers, camera, colliders, animator, sound
// table). The engine calls it when it is made; the game's kinds are registered by the
// world builder.
void RegisterEngineComponents();

// JSON helpers for vectors and colours written as arrays.
bool ReadVector3(const nlohmann::json& j, Vector3& out);
bool ReadColor(const nlohmann::json& j, Color& out);

}  // namespace platform
