/*
 * Turns template JSON into what scene building needs: a tree of parsed nodes, checked component
 * settings, and component instances made by name. A Template parses its JSON once in the
 * constructor and keeps it immutable and shared, because the node tree, FindComponent and the
 * Derived cache all refer to addresses inside it. Validate walks the same JSON, creates the listed
 * components through the registry and runs their Configure on a Settings, whose failed reads go
 * through Fail to the error list or the log. The registry is one process-wide table under a mutex,
 * and factories and rebuilders run after that mutex is released.
 */
#include "platform/Template.h"
#include "platform/JsonRead.h"

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <cmath>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

// Copies of a Template share one cache, just as they share the JSON whose node addresses serve as
// keys.
struct Template::DerivedCache {
  std::mutex mutex;
  // Keyed by node and type together, so one node can hold derived data of several types. The
  // shared_ptr to void still destroys each value as its real type.
  std::map<std::pair<const void*, std::type_index>, std::shared_ptr<const void>> made;
};

namespace {
// Reads a node as Scene builds it: the same keys, the same defaults, the same checks.
void ReadNode(const nlohmann::json& node, TemplateNode& out) {
  // This and the settings pointers below point into the JSON, so the tree must not outlive it or
  // see it modified.
  out.json = &node;
  out.isObject = node.is_object();
  if (!out.isObject) return;
  if (node.contains("template")) {
    // Set even when the path is no string; nestedPath then stays empty. Only the name and position
    // beside a reference are read, since the return below skips the remaining keys.
    out.nests = true;
    if (node["template"].is_string()) out.nestedPath = node["template"].get<std::string>();
    if (node.contains("name") && node["name"].is_string()) out.nameOverride = node["name"].get<std::string>();
    if (node.contains("transform")) {
      Vector3 p;
      // A missing position, or a transform that is no object, becomes a null value here, which
      // ReadVector3 refuses, so no override is set.
      if (ReadVector3(node["transform"].is_object() ? node["transform"].value("position", nlohmann::json()) : nlohmann::json(), p))
        out.positionOverride = p;
    }
    return;
  }
  out.name = Json::StringOr(node, "name", "GameObject");
  out.tag = Json::StringOr(node, "tag", "Untagged");
  if (node.contains("layer")) {
    if (node["layer"].is_string()) {
      out.layerKind = TemplateNode::Layer::Named;
      out.layerName = node["layer"].get<std::string>();
    } else if (node["layer"].is_number_integer()) {
      out.layerKind = TemplateNode::Layer::Number;
      out.layerNumber = node["layer"];
    }
  }
  out.active = Json::BoolOr(node, "active", true);
  if (node.contains("transform") && node["transform"].is_object()) {
    const auto& tr = node["transform"];
    Vector3 v;
    // The optionals stay unset when a key is missing or malformed, which keeps "not written" apart
    // from a written zero.
    if (tr.contains("position") && ReadVector3(tr["position"], v)) out.position = v;
    if (tr.contains("scale") && ReadVector3(tr["scale"], v)) out.scale = v;
    if (tr.contains("rotation") && tr["rotation"].is_number()) out.rotation = tr["rotation"].get<float>();
  }
  if (node.contains("components") && node["components"].is_array())
    for (const auto& cj : node["components"])
      out.components.push_back({Json::StringOr(cj, "type", ""), Json::BoolOr(cj, "enabled", true), &cj});
  if (node.contains("children") && node["children"].is_array()) {
    // Sized before the recursion, so each child is filled in place and the vector does not
    // reallocate while a reference into it is in use.
    out.children.resize(node["children"].size());
    size_t i = 0;
    for (const auto& child : node["children"]) ReadNode(child, out.children[i++]);
  }
}

std::shared_ptr<const TemplateNode> ReadRoot(const nlohmann::json& data) {
  auto root = std::make_shared<TemplateNode>();
  ReadNode(data, *root);
  return root;
}
}  // namespace

// The initialisers rely on the members' declaration order: data_ must be set before name_, tag_
// and root_ read from it. The JSON sits on the heap behind data_, so copying or moving a Template
// leaves the pointers in root_ valid.
Template::Template(std::string path, nlohmann::json data)
    : path_(std::move(path)),
      data_(std::make_shared<const nlohmann::json>(std::move(data))),
      name_(Json::StringOr(*data_, "name", "")),
      tag_(Json::StringOr(*data_, "tag", "Untagged")),
      root_(ReadRoot(*data_)),
      derived_(std::make_shared<DerivedCache>()) {}

// Looks the key up under the lock, makes the value unlocked when it is absent, then locks again to
// store it. The node must be one inside this template's JSON, as its address is its identity.
std::shared_ptr<const void> Template::Derived(const void* node, const std::type_info& kind,
                                              const std::function<std::shared_ptr<const void>()>& make) const {
  const std::pair<const void*, std::type_index> key{node, std::type_index(kind)};
  {
    std::lock_guard lock(derived_->mutex);
    if (auto it = derived_->made.find(key); it != derived_->made.end()) return it->second;
  }
  // Made outside the lock: making may load (and so derive from) other templates.
  std::shared_ptr<const void> made = make();
  // Two threads may both have made the value. try_emplace keeps the first one stored and the later
  // one is dropped, so both callers get the same object.
  std::lock_guard lock(derived_->mutex);
  return derived_->made.try_emplace(key, std::move(made)).first->second;
}


bool Settings::Has(std::string_view key) const { return Find(key) != nullptr; }

// One look-up by the key as given, no copy of it made.
const nlohmann::json* Settings::Find(std::string_view key) const {
  // The pointer returned below refers into j_, so it is valid only as long as that JSON is.
  if (!j_.is_object()) return nullptr;
  auto it = j_.find(key);
  return it == j_.end() ? nullptr : &*it;
}

template <class T>
bool Settings::Read(std::string_view key, T& out) {
  const nlohmann::json* found = Find(key);
  if (!found) return false;
  const nlohmann::json& v = *found;
  std::string reason;
  // bool has to be tested before the integers, because is_integral_v is true for bool as well.
  if constexpr (std::is_same_v<T, bool>) {
    if (v.is_boolean()) {
      out = v.get<bool>();
      return true;
    }
    reason = "expected true or false, got " + Json::Show(v);
  } else if constexpr (std::is_integral_v<T>) {
    // In the type's range, so no conversion wraps or is undefined.
    int64_t x = 0;
    const int64_t lo = std::numeric_limits<T>::min();
    // The upper bound must fit int64_t: int gives 2147483647, while a 64-bit unsigned type is
    // capped at INT64_MAX, so the upper half of its range can't be read. For unsigned types lo is
    // 0.
    const int64_t hi = std::numeric_limits<T>::max() > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(std::numeric_limits<T>::max());
    if (Json::ToInt64(v, x, lo, hi, reason)) {
      out = T(x);
      return true;
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    double d = 0;
    // The 1e30 limit lies below float's maximum of about 3.4e38, so narrowing to float can't
    // overflow.
    if (Json::ToNumber(v, d, -1e30, 1e30, reason)) {
      out = T(d);
      return true;
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (Json::ToString(v, out, 4096, reason)) return true;
  } else {
    try {
      out = v.get<T>();
      return true;
    } catch (const std::exception& e) {
      reason = std::string("wrong type: ") + e.what();
    }
  }
  Fail(key, std::move(reason));
  return false;
}

// The body of Read is in this file only, so a type used elsewhere must be listed here or the
// program won't link. long and long long are distinct types even where their sizes match, hence
// both.
template bool Settings::Read(std::string_view, bool&);
template bool Settings::Read(std::string_view, int&);
template bool Settings::Read(std::string_view, unsigned&);
template bool Settings::Read(std::string_view, long&);
template bool Settings::Read(std::string_view, unsigned long&);
template bool Settings::Read(std::string_view, long long&);
template bool Settings::Read(std::string_view, unsigned long long&);
template bool Settings::Read(std::string_view, float&);
template bool Settings::Read(std::string_view, double&);
template bool Settings::Read(std::string_view, std::string&);


// Scans in written order, so the first of several components of one type wins. The result points
// into data_ and lives as long as some copy of the template does.
const nlohmann::json* Template::FindComponent(std::string_view type) const {
  const nlohmann::json& data = *data_;
  if (!data.is_object() || !data.contains("components") || !data["components"].is_array()) return nullptr;
  for (const auto& c : data["components"])
    if (Json::StringOr(c, "type", "") == type) return &c;
  return nullptr;
}

namespace {
// depth grows by one for a child level and for a step into another template alike. Past 16 the
// answer is false, which also ends the walk when templates refer to each other in a ring.
bool TreeHas(const nlohmann::json& node, std::string_view type, int depth) {
  if (depth > 16 || !node.is_object()) return false;
  // For a reference the named template is searched instead of this node; components or children
  // written beside it are ignored.
  if (node.contains("template") && node["template"].is_string()) {
    auto nested = Resources::LoadTemplate(node["template"].get<std::string>());
    return nested && TreeHas(nested->data(), type, depth + 1);
  }
  if (node.contains("components") && node["components"].is_array())
    for (const auto& c : node["components"])
      if (Json::StringOr(c, "type", "") == type) return true;
  if (node.contains("children") && node["children"].is_array())
    for (const auto& ch : node["children"])
      if (TreeHas(ch, type, depth + 1)) return true;
  return false;
}

// Whether the templates a node refers to lead back to one on the way (a ring never ends
// when built), or nest deeper than the scene builds.
bool NestsRing(const nlohmann::json& node, std::vector<std::string>& chain) {
  // chain holds the template paths from the top down to this node; plain child levels add nothing
  // to it. More than 32 entries counts as a ring.
  if (!node.is_object() || chain.size() > 32) return chain.size() > 32;
  if (const std::string path = Json::StringOr(node, "template", ""); !path.empty()) {
    // With A nesting B and B nesting A, the chain is {A}, then {A, B}, and the second A is found
    // here.
    if (std::find(chain.begin(), chain.end(), path) != chain.end()) return true;
    auto nested = Resources::Exists(path) ? Resources::LoadTemplate(path) : nullptr;
    // A path that can't be loaded is not a ring; ValidateNode reports a missing one written in the
    // file being checked.
    if (!nested) return false;
    chain.push_back(path);
    const bool ring = NestsRing(nested->data(), chain);
    // Popped again so that siblings may use the same template twice without looking like a ring.
    chain.pop_back();
    return ring;
  }
  if (node.contains("children") && node["children"].is_array())
    for (const auto& ch : node["children"])
      if (NestsRing(ch, chain)) return true;
  return false;
}

// Records every problem it meets and carries on, building the place as it descends, for example
// "template.children[1].components[0].type". A reference is checked only for an existing path; the
// contents of the template it names are not visited here.
void ValidateNode(const std::string& file, const nlohmann::json& node, const std::string& where, ContentErrors& errs) {
  if (!node.is_object()) {
    errs.Add(file, where, "expected an object");
    return;
  }
  if (node.contains("template")) {
    if (!node["template"].is_string()) errs.Add(file, where + ".template", "expected a resource path");
    else if (!Resources::Exists(node["template"].get<std::string>()))
      errs.Add(file, where + ".template", "no template at '" + node["template"].get<std::string>() + "'");
    return;
  }
  // An absent key passes, since reading falls back to a default; only a key that is present with
  // the wrong type is reported.
  auto expect = [&](const char* key, auto check, const char* what) {
    if (node.contains(key) && !check(node[key])) errs.Add(file, where + "." + key, std::string("expected ") + what);
  };
  expect("name", [](const auto& v) { return v.is_string(); }, "a string");
  expect("tag", [](const auto& v) { return v.is_string(); }, "a string");
  expect("active", [](const auto& v) { return v.is_boolean(); }, "true or false");
  expect("layer", [](const auto& v) { return v.is_string() || v.is_number_integer(); }, "a layer name or number");
  if (node.contains("transform")) {
    const auto& tr = node["transform"];
    if (!tr.is_object()) errs.Add(file, where + ".transform", "expected an object");
    else {
      Vector3 v;
      for (const char* k : {"position", "scale"})
        if (tr.contains(k) && !ReadVector3(tr[k], v))
          errs.Add(file, where + ".transform." + k, "expected an array of 2 or 3 numbers");
      if (tr.contains("rotation") && !tr["rotation"].is_number())
        errs.Add(file, where + ".transform.rotation", "expected a number of degrees");
    }
  }
  if (node.contains("components")) {
    if (!node["components"].is_array()) errs.Add(file, where + ".components", "expected an array");
    else {
      size_t i = 0;
      for (const auto& c : node["components"]) {
        // The index advances here, ahead of the continue statements, so that places after a bad
        // entry still carry the right number.
        std::string at = where + ".components[" + std::to_string(i++) + "]";
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
          errs.Add(file, at, "expected an object with a \"type\"");
          continue;
        }
        auto comp = ComponentRegistry::Create(c["type"].get<std::string>());
        if (!comp) {
          errs.Add(file, at + ".type", "unknown component '" + c["type"].get<std::string>() + "'");
          continue;
        }
        // Configure only reads settings, so a detached instance can check them.
        Settings s(c, file, at, &errs);
        // Failed reads reach errs through Fail. No template is set on these settings, so Shared
        // makes its data anew and a cached result can't hide a problem.
        comp->Configure(s);
      }
    }
  }
  if (node.contains("children")) {
    if (!node["children"].is_array()) errs.Add(file, where + ".children", "expected an array");
    else {
      size_t i = 0;
      for (const auto& ch : node["children"]) ValidateNode(file, ch, where + ".children[" + std::to_string(i++) + "]", errs);
    }
  }
}
}  // namespace

bool Template::HasComponentInTree(std::string_view type) const { return TreeHas(*data_, type, 0); }

bool Template::Validate(ContentErrors& errs) const {
  // errs may already hold problems of other templates; only those added from here on decide the
  // answer.
  size_t before = errs.size();
  ValidateNode(path_, *data_, "template", errs);
  // The file's own resource path ("Items/Item.json" is "Items/Item").
  std::vector<std::string> chain{path_.ends_with(".json") ? path_.substr(0, path_.size() - 5) : path_};
  if (NestsRing(*data_, chain)) errs.Add(path_, "template", "contains itself through its nested templates");
  return errs.size() == before;
}

// ---- Settings --------------------------------------------------------------------------

namespace {
// Positions, scales and colours stay far inside a float's range.
bool SaneNumber(const nlohmann::json& e) {
  if (!e.is_number()) return false;
  const double d = e.get<double>();
  return std::isfinite(d) && std::fabs(d) <= 1e7;
}
}  // namespace

// Assigns out only after every element has passed, so callers keep their old value on failure. Two
// numbers leave z at 0: [3, 4] gives (3, 4, 0).
bool ReadVector3(const nlohmann::json& j, Vector3& out) {
  if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
  for (const auto& e : j)
    if (!SaneNumber(e)) return false;
  out = {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.f};
  return true;
}

bool ReadColor(const nlohmann::json& j, Color& out) {
  if (j.is_string()) {
    // "#rrggbb" or "#rrggbbaa"
    std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Reads two digits at i as base 16 and scales them to 0..1: "#ff8000" gives 255/255 = 1,
    // 128/255 = about 0.5 and 0, with alpha 1 as none is written.
    auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.f; };
    try {
      out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
    } catch (...) {
      return false;
    }
    return true;
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
  for (const auto& e : j)
    if (!SaneNumber(e)) return false;
  out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.f};
  return true;
}

// Builds the text on the first call, such as "Item.components[2]", and clears objectName_ so that
// later calls return the stored string. Settings made with a ready place have no objectName_ and
// skip this.
const std::string& Settings::where() const {
  if (objectName_) {
    where_ = *objectName_ + ".components[" + std::to_string(index_) + "]";
    objectName_ = nullptr;
  }
  return where_;
}

// Marks the settings as failed whether or not there is a list to add to. Without one, as in
// settings from OfComponent, the problem is logged instead.
void Settings::Fail(std::string_view key, std::string reason) {
  failed_ = true;
  std::string field = where() + "." + std::string(key);
  if (errs_) errs_->Add(file(), field, std::move(reason));
  else Log::Error("{}: {}: {}", file(), field, reason);
}

bool Settings::Read(std::string_view key, Vector3& out) {
  const nlohmann::json* v = Find(key);
  if (!v) return false;
  if (ReadVector3(*v, out)) return true;
  Fail(key, "expected an array of 2 or 3 numbers");
  return false;
}

bool Settings::Read(std::string_view key, Vector2& out) {
  Vector3 v;
  // The inner Read has already reported a bad value, so nothing is reported again. A third number
  // is accepted and dropped: [1, 2, 3] gives (1, 2).
  if (!Read(key, v)) return false;
  out = {v.x, v.y};
  return true;
}

bool Settings::Read(std::string_view key, Color& out) {
  const nlohmann::json* v = Find(key);
  if (!v) return false;
  if (ReadColor(*v, out)) return true;
  Fail(key, "expected a colour: [r, g, b(, a)] in 0..1 or \"#rrggbb(aa)\"");
  return false;
}

// ---- Registry --------------------------------------------------------------------------

namespace {
// Looked up by name on every clone's every component (made, checked for reuse, rebuilt):
// one hash of the name and one compare, not a walk down a tree of names.
struct NameHash {
  using is_transparent = void;
  // Taking a string_view, together with is_transparent and equal_to<>, lets find work without
  // building a std::string. Stored names and looked-up names go through this same hash, as they
  // must to match.
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
// m guards entries. Code that calls Find must hold m and finish with the returned Entry before
// releasing it, because Register may overwrite that entry.
struct Registry {
  std::mutex m;
  struct Entry {
    ComponentRegistry::Factory make;
    // rebuild and type are either both set or both null; Register sees to it, and the rebuild
    // checks rely on it.
    ComponentRegistry::Rebuilder rebuild = nullptr;
    const std::type_info* type = nullptr;
  };
  std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries;
  const Entry* Find(std::string_view name) const {
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
  }
};
Registry& TheRegistry() {
  // Constructed on the first call, so registering from another file's static initialiser works
  // whatever order those run in.
  static Registry r;
  return r;
}
}  // namespace

bool ComponentRegistry::Register(std::string name, Factory f, Rebuilder rebuild, const std::type_info* type) {
  auto& r = TheRegistry();
  std::lock_guard g(r.m);
  const bool canRebuild = rebuild && type;
  // Registering a name again replaces its entry. A rebuilder without a type, or a type without a
  // rebuilder, is dropped, which leaves the class creatable but not rebuildable.
  r.entries[std::move(name)] = {std::move(f), canRebuild ? rebuild : nullptr, canRebuild ? type : nullptr};
  return true;
}

bool ComponentRegistry::CanRebuild(const Component* c) {
  if (!c) return false;
  auto& r = TheRegistry();
  std::lock_guard g(r.m);
  const Registry::Entry* e = r.Find(c->typeName_);
  // Compares the exact dynamic type, so an object of a class derived from the registered one is
  // refused; rebuilding it would construct the wrong class in its memory.
  return e && e->rebuild && typeid(*c) == *e->type;
}

bool ComponentRegistry::Rebuild(Component* c) {
  if (!c) return false;
  Rebuilder fn = nullptr;
  const std::type_info* type = nullptr;
  {
    // The function and type are copied out so that the lock is gone before fn runs. A destructor
    // or constructor that used the registry would otherwise deadlock on this non-recursive mutex.
    auto& r = TheRegistry();
    std::lock_guard g(r.m);
    const Registry::Entry* e = r.Find(c->typeName_);
    if (!e || !e->rebuild) return false;
    fn = e->rebuild;
    type = e->type;
  }
  if (typeid(*c) != *type) return false;
  // fn destroys the object and constructs a new one in its place, so its registered name and class
  // pointer are saved first and put back afterwards. Nothing is touched until all the checks above
  // have passed.
  std::string name = std::move(c->typeName_);
  const ComponentClass* cls = c->class_;
  fn(c);
  c->typeName_ = std::move(name);
  c->class_ = cls;
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  Factory f;
  {
    auto& r = TheRegistry();
    std::lock_guard g(r.m);
    const Registry::Entry* e = r.Find(name);
    if (!e) return nullptr;
    // Copied so that the factory runs after the lock is released and may use the registry itself.
    f = e->make;
  }
  auto c = f();
  // CanRebuild and Rebuild look the component up by this name later.
  if (c) c->typeName_ = std::string(name);
  return c;
}

bool ComponentRegistry::Has(std::string_view name) {
  auto& r = TheRegistry();
  std::lock_guard g(r.m);
  return r.Find(name) != nullptr;
}

std::vector<std::string> ComponentRegistry::Names() {
  auto& r = TheRegistry();
  std::lock_guard g(r.m);
  std::vector<std::string> out;
  out.reserve(r.entries.size());
  for (auto& [n, e] : r.entries) out.push_back(n);
  // The hash map has no useful order, so sorting makes the list the same from one call to the
  // next.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace platform
