/*
 * Carries out the behaviour behind scene objects: switching components on and off, working out
 * world placement from local values, moving objects within the hierarchy, and numbering layers by
 * name. Placement is computed on demand and cached; a change marks the object and its descendants
 * stale, and the next read rebuilds the chain from the parents down. Changes of activity are
 * decided here but handed to the scene, which carries them through the subtree. Routines and
 * delayed calls go to the current engine's scheduler, so one must exist.
 */
#include "platform/GameObject.h"
#include "platform/Physics2D.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace platform {

// ---- Component -------------------------------------------------------------------------

Component::~Component() = default;

// Looks up by the object's dynamic type under a lock. Records are never erased, so the pointer a
// component caches stays good for later casts without locking again.
const ComponentClass& ComponentClass::Of(const Component& c) {
  static std::mutex m;
  static std::unordered_map<std::type_index, std::unique_ptr<ComponentClass>> classes;
  std::lock_guard g(m);
  auto& k = classes[std::type_index(typeid(c))];
  if (!k) k = std::make_unique<ComponentClass>();
  return *k;
}

int ComponentClass::NewTarget() {
  static std::atomic<int> next{0};
  // Relaxed order is enough because callers need only distinct numbers, not any ordering with
  // other memory.
  return next.fetch_add(1, std::memory_order_relaxed);
}

Transform& Component::transform() const { return go_->transform(); }
Scene& Component::scene() const { return go_->scene(); }
bool Component::CompareTag(std::string_view tag) const { return go_->CompareTag(tag); }


// While the object is inactive or not yet awoken, only the flag changes and no hook runs.
// enableCalled_ pairs the hooks, and it is set before each one so that a hook calling back into
// SetEnabled sees the new state.
void Component::SetEnabled(bool e) {
  if (enabled_ == e || !IsAlive()) return;
  enabled_ = e;
  if (!go_->activeInHierarchy() || !awoken_) return;
  // Turning a component off does not end its routines; only its object going inactive does.
  if (e && !enableCalled_) {
    enableCalled_ = true;
    OnEnable();
    if (!started_ && !startQueued_) { startQueued_ = true; go_->scene().startQueue_.push_back({this, order_}); }
  } else if (!e && enableCalled_) {
    enableCalled_ = false;
    OnDisable();
  }
}

// Only the object's activity is tested, so a disabled component on an active object can still
// start routines. A refused start returns an empty handle.
RoutineHandle Component::StartRoutine(Routine r, std::string name) {
  if (!IsAlive() || !go_->activeInHierarchy()) {
    Log::Warn("routine '{}' not started: object '{}' is inactive", name, go_->name);
    return {};
  }
  return Engine::Current().scheduler().Start(this, std::move(r), std::move(name));
}

void Component::StopRoutine(const RoutineHandle& h) { Engine::Current().scheduler().Stop(h); }
void Component::StopAllRoutines() { Engine::Current().scheduler().StopAll(this); }

void Component::Invoke(std::function<void()> fn, float delay) {
  Engine::Current().scheduler().Invoke(delay, std::move(fn), life());
}

// ---- Transform -------------------------------------------------------------------------

namespace {
using Affine = Transform::World;

Vector3 Apply(const Affine& m, Vector3 p) { return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty, p.z * m.scale.z + m.tz}; }

// Scale applies first, then rotation, then position. With 90 degrees and scale (2, 1), a and d are
// about 0, b is 2 and c is -1, so local (1, 0) lands about 2 above the position.
Affine Local(Vector3 pos, Vector3 scale, float rotDeg) {
  float cs = 1, sn = 0;
  if (rotDeg != 0) {
    const float r = rotDeg * Deg2Rad;
    cs = std::cos(r);
    sn = std::sin(r);
  }
  Affine m;
  m.a = cs * scale.x; m.b = sn * scale.x;
  m.c = -sn * scale.y; m.d = cs * scale.y;
  m.tx = pos.x; m.ty = pos.y; m.tz = pos.z;
  m.rot = rotDeg; m.scale = scale;
  return m;
}

Affine Compose(const Affine& p, const Affine& l) {
  Affine m;
  m.a = p.a * l.a + p.c * l.b; m.b = p.b * l.a + p.d * l.b;
  m.c = p.a * l.c + p.c * l.d; m.d = p.b * l.c + p.d * l.d;
  Vector3 t = Apply(p, {l.tx, l.ty, l.tz});
  m.tx = t.x; m.ty = t.y; m.tz = t.z;
  // Rotation and scale are carried beside the matrix rather than extracted from it, so a skew from
  // uneven scaling shows only in a, b, c and d.
  m.rot = p.rot + l.rot;
  m.scale = Vector3::Scale(p.scale, l.scale);
  return m;
}

Vector3 Inverse(const Affine& m, Vector3 w) {
  float det = m.a * m.d - m.b * m.c;
  // A placement flattened to no area cannot be undone, so the answer is the zero vector instead of
  // a division by nearly zero.
  if (std::fabs(det) < 1e-12f) return {};
  float x = w.x - m.tx, y = w.y - m.ty;
  float z = m.scale.z != 0 ? (w.z - m.tz) / m.scale.z : 0;
  return {(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det, z};
}
}  // namespace

// Filling this cache fills every stale one above it first, which lets Invalidate stop at a stale
// child.
const Transform::World& Transform::world() const {
  if (!worldValid_) {
    const Affine l = Local(localPosition_, localScale_, localRotation_);
    world_ = parent_ ? Compose(parent_->transform().world(), l) : l;
    worldValid_ = true;
  }
  return world_;
}

// Changed() comes here only while the cache is valid, so several moves with no read between them
// notify the colliders once.
void Transform::Invalidate() {
  worldValid_ = false;
  for (Collider2D* c : colliders_) c->MarkMoved();
  for (GameObject* c : children_)
    if (c->transform().worldValid_) c->transform().Invalidate();
}

Vector3 Transform::position() const { return Apply(world(), {}); }

void Transform::SetPosition(Vector3 world) {
  // With an unrotated parent at x 10 and scale 2, world x 14 is stored as local 2.
  if (parent_) localPosition_ = Inverse(parent_->transform().world(), world);
  else localPosition_ = world;
  Changed();
}

float Transform::rotation() const { return world().rot; }

void Transform::SetRotation(float worldDegrees) {
  // Mirrors the sum in Compose and does not wrap: world 10 under a parent at 350 stores -340.
  localRotation_ = parent_ ? worldDegrees - parent_->transform().world().rot : worldDegrees;
  Changed();
}

Vector3 Transform::lossyScale() const { return world().scale; }
Vector3 Transform::TransformPoint(Vector3 local) const { return Apply(world(), local); }
Vector3 Transform::InverseTransformPoint(Vector3 world) const { return Inverse(this->world(), world); }

Transform* Transform::parent() const { return parent_ ? &parent_->transform() : nullptr; }

Transform* Transform::GetChild(size_t i) const { return i < children_.size() ? &children_[i]->transform() : nullptr; }

Transform* Transform::Find(std::string_view childName) const {
  for (GameObject* c : children_)
    if (c->name == childName) return &c->transform();
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  const auto& sib = parent_ ? parent_->transform().children_ : go_->scene().roots_;
  auto it = std::find(sib.begin(), sib.end(), go_);
  return it == sib.end() ? -1 : int(it - sib.begin());
}

// Reorders the list only; placement does not depend on sibling order, so no cache is marked stale.
void Transform::SetAsLastSibling() {
  auto& sib = parent_ ? parent_->transform().children_ : go_->scene().roots_;
  std::erase(sib, go_);
  sib.push_back(go_);
}

void Transform::SetAsFirstSibling() {
  auto& sib = parent_ ? parent_->transform().children_ : go_->scene().roots_;
  std::erase(sib, go_);
  sib.insert(sib.begin(), go_);
}

// The walk starts at this object, so it counts as its own child. SetParent relies on that to
// refuse parenting an object to itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const GameObject* g = go_; g; g = g->transform().parent_)
    if (g == other.go_) return true;
  return false;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  GameObject* np = p ? &p->gameObject() : nullptr;
  if (np == parent_) return;
  if (np && p->IsChildOf(*this)) {
    Log::Error("cannot parent '{}' under its own child '{}'", go_->name, np->name);
    return;
  }
  // The world values must be read before parent_ changes, since afterwards they would be worked
  // out under the new parent.
  Vector3 wp = position();
  float wr = rotation();
  Vector3 ws = lossyScale();
  Scene& scene = go_->scene();
  auto& oldSib = parent_ ? parent_->transform().children_ : scene.roots_;
  EraseSibling(oldSib, go_);
  parent_ = np;
  (np ? np->transform().children_ : scene.roots_).push_back(go_);
  Invalidate();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = p ? p->lossyScale() : Vector3{1, 1, 1};
    // World scale 6 under a parent of scale 2 becomes local 3; a zero parent scale leaves the
    // world value undivided.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    Changed();
  }
  // The object's place in an active or inactive hierarchy may have changed.
  bool nowActive = go_->activeSelf_ && (!np || np->activeInHierarchy());
  // Comes last, so whatever the scene does on activation finds the new parent and placement
  // settled.
  if (nowActive != go_->activeInHierarchy_) {
    if (nowActive) scene.ActivateTree(*go_);
    else scene.DeactivateTree(*go_);
  }
}

// ---- GameObject ------------------------------------------------------------------------

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene), transform_(*this) {}
GameObject::~GameObject() = default;

// Under an inactive parent only activeSelf_ is recorded; it takes part once the parents are
// active.
void GameObject::SetActive(bool active) {
  if (!IsAlive() || activeSelf_ == active) return;
  activeSelf_ = active;
  GameObject* p = transform_.parent_;
  bool parentActive = !p || p->activeInHierarchy();
  if (active && parentActive) scene_->ActivateTree(*this);
  else if (!active && activeInHierarchy_) scene_->DeactivateTree(*this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner and the list entry are set before Register, so the scene can already reach the
  // object and find the component on it.
  raw->go_ = this;
  components_.push_back(std::move(c));
  scene_->Register(raw);
}

Component* GameObject::GetComponentByName(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->IsAlive() && c->typeName() == typeName) return c.get();
  return nullptr;
}

void GameObject::VisitTree(bool includeInactive, const std::function<bool(const GameObject&)>& fn) const {
  VisitTreeImpl(includeInactive, fn);
}

// True means carry on, even for a skipped subtree; false ends the whole walk through every level.
// Dead objects are skipped even with includeInactive. The callback must not alter the child lists
// being iterated.
bool GameObject::VisitTreeImpl(bool includeInactive, const std::function<bool(const GameObject&)>& fn) const {
  if (!IsAlive() || (!includeInactive && !activeInHierarchy())) return true;
  if (!fn(*this)) return false;
  for (GameObject* c : transform_.children_)
    if (!c->VisitTreeImpl(includeInactive, fn)) return false;
  return true;
}

// ---- Layers ----------------------------------------------------------------------------

namespace LayerMask {
namespace {
std::mutex& LayerMutex() { static std::mutex m; return m; }
std::map<std::string, int, std::less<>>& Table() {
  static std::map<std::string, int, std::less<>> t{{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2},
                                                    {"Water", 4}, {"UI", 5}};
  return t;
}
}  // namespace

// Asking for an unknown name registers it. New numbers are one above the highest in use and at
// least 8, so the first is 8 and the next 9. Past 31, the last bit of a 32-bit mask, the result is
// -1 and nothing is stored.
int NameToLayer(std::string_view name) {
  std::lock_guard g(LayerMutex());
  auto& t = Table();
  if (auto it = t.find(name); it != t.end()) return it->second;
  int next = 8;
  for (auto& [n, v] : t) next = std::max(next, v + 1);
  if (next > 31) return -1;
  t.emplace(std::string(name), next);
  return next;
}

std::string LayerToName(int layer) {
  std::lock_guard g(LayerMutex());
  for (auto& [n, v] : Table())
    if (v == layer) return n;
  return {};
}

int GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    // A name without a number adds no bit, as shifting by -1 is undefined. "Default" and "UI" give
    // 1 | 32 = 33.
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}
}  // namespace LayerMask

}  // namespace platform
