/*
 * Keeps the enabled 2D colliders and bodies of the current engine's world, moves the bodies at
 * each fixed step, and answers point and ray queries. Components register in OnEnable and leave in
 * OnDisable or OnDestroy, and their world pointer tells whether they are registered. A moved
 * collider is only queued; the next cast that uses the grid places it into cells first, then runs
 * exact shape tests on the candidates. Point queries skip the grid and scan every registered
 * collider. Bodies only integrate velocity here: no contact between them is worked out. Enabling
 * order breaks ties, so the lists must keep it.
 */
#include "platform/Physics2D.h"

#include "platform/Log.h"
#include "platform/Template.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// The mask has one bit per layer: mask 4 admits layer 2, since 4 >> 2 is 1. AllLayers is tested
// first and so also admits layers outside 0..31, which could not be shifted by.
bool InMask(int layer, int mask) {
  if (mask == Physics2D::AllLayers) return true;
  if (layer < 0 || layer > 31) return false;
  return ((uint32_t(mask) >> layer) & 1u) != 0;
}

bool Counts(const Collider2D* c, int mask) {
  // Only enabled colliders are registered; the layer is the cheap test, so it goes first.
  return InMask(c->gameObject().layer, mask) && c->isActiveAndEnabled();
}

// Counterclockwise turn by the angle whose cosine and sine are given; passing -sn turns back by
// the same angle.
Vector2 Rotate(Vector2 v, float cs, float sn) { return {cs * v.x - sn * v.y, sn * v.x + cs * v.y}; }

// Null when no engine is current; components then stay unregistered and the static queries find
// nothing.
Physics2D* CurrentWorld() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &e->Get<Physics2D>() : nullptr;
}
}  // namespace

// ---- Colliders ---------------------------------------------------------------------------

void Collider2D::Configure(Settings& s) { s.Read("offset", offset_); }

// The check of world_ prevents a second entry in the lists, which would make queries report this
// collider twice.
void Collider2D::OnEnable() {
  if (!world_)
    if (Physics2D* w = CurrentWorld()) w->Add(this);
}

void Collider2D::OnDisable() {
  if (world_) world_->Remove(this);
}

// Does nothing after OnDisable has run, because Remove clears world_.
void Collider2D::OnDestroy() {
  if (world_) world_->Remove(this);
}

Vector2 Collider2D::center() const { return transform().TransformPoint(Vector3(offset_)); }

// The flag keeps a collider in the queue at most once, however often it moves between two casts.
// PlaceMoved and Remove clear it.
void Collider2D::MarkMoved() {
  if (world_ && !moved_) {
    moved_ = true;
    world_->moved_.push_back(this);
  }
}

void BoxCollider2D::Configure(Settings& s) {
  Collider2D::Configure(s);
  // Read into a copy, so that a rejected size leaves the old one in place.
  Vector2 v = size_;
  if (s.Read("size", v)) {
    if (v.x < 0 || v.y < 0) s.Fail("size", "expected a size of at least 0 in both axes");
    else size_ = v;
  }
}

// The absolute value keeps mirrored objects valid: size 2 x 1 at scale (-3, 1) gives half extents
// 3 and 0.5.
Vector2 BoxCollider2D::halfExtents() const {
  Vector3 ls = transform().lossyScale();
  return {std::fabs(size_.x * ls.x) * 0.5f, std::fabs(size_.y * ls.y) * 0.5f};
}

// Half the diagonal, which covers the box at any rotation: half extents 3 and 4 give 5.
float BoxCollider2D::boundRadius() const { return halfExtents().magnitude(); }

// Turns the point back by the box's rotation, so that the test is a plain comparison per axis.
// Points on the edge count as inside.
bool BoxCollider2D::ContainsPoint(Vector2 p) const {
  float r = -transform().rotation() * Deg2Rad;
  Vector2 local = Rotate(p - center(), std::cos(r), std::sin(r));
  Vector2 h = halfExtents();
  return std::fabs(local.x) <= h.x && std::fabs(local.y) <= h.y;
}

// Clips the ray against the box's two pairs of parallel sides; what is left between tmin and tmax
// lies inside. dir must have length 1 for distance to be in world units, which Cast ensures. With
// half extents 1 at the origin, a ray from (-3, 0) along (1, 0) enters at 2 and would leave at 4,
// so distance is 2 and the normal (-1, 0).
bool BoxCollider2D::IntersectRay(Vector2 origin, Vector2 dir, float maxDistance, float& distance,
                                 Vector2& normal) const {
  const float rot = transform().rotation() * Deg2Rad;
  const float cs = std::cos(rot), sn = std::sin(rot);
  // Into the box's own frame (rotate by -rot).
  Vector2 o = Rotate(origin - center(), cs, -sn);
  Vector2 d = Rotate(dir, cs, -sn);
  Vector2 h = halfExtents();
  // A ray that starts inside hits at once; with no face entered, the normal points back along the
  // ray.
  if (std::fabs(o.x) <= h.x && std::fabs(o.y) <= h.y) {
    distance = 0;
    normal = -dir;
    return true;
  }
  // Starting at 0 rules out boxes behind the origin: their exit distance is negative, so tmax
  // falls below tmin.
  float tmin = 0, tmax = maxDistance;
  Vector2 n{};
  const float oc[2] = {o.x, o.y}, dc[2] = {d.x, d.y}, hc[2] = {h.x, h.y};
  for (int axis = 0; axis < 2; ++axis) {
    // Nearly parallel to this pair of sides: dividing would blow up, and the ray can only hit if
    // it already runs between them.
    if (std::fabs(dc[axis]) < 1e-9f) {
      if (std::fabs(oc[axis]) > hc[axis]) return false;
      continue;
    }
    float inv = 1.f / dc[axis];
    float t1 = (-hc[axis] - oc[axis]) * inv, t2 = (hc[axis] - oc[axis]) * inv;
    float sign = -1;   // entering through the low face: the normal points to -axis
    if (t1 > t2) { std::swap(t1, t2); sign = 1; }
    // The last side entered is the one that is hit. On an exact corner the strict comparison keeps
    // the x side's normal.
    if (t1 > tmin) {
      tmin = t1;
      n = axis == 0 ? Vector2{sign, 0} : Vector2{0, sign};
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  distance = tmin;
  // The normal was found in the box's frame and must be turned back to world space.
  normal = Rotate(n, cs, sn);
  return true;
}

void CircleCollider2D::Configure(Settings& s) {
  Collider2D::Configure(s);
  float r = radius_;
  if (s.Read("radius", r)) {
    if (r < 0) s.Fail("radius", "expected a radius of at least 0");
    else radius_ = r;
  }
}

// A circle stays a circle under uneven scale by taking the larger axis: radius 0.5 at scale (2,
// -3) gives 1.5.
float CircleCollider2D::worldRadius() const {
  Vector3 ls = transform().lossyScale();
  return radius_ * std::max(std::fabs(ls.x), std::fabs(ls.y));
}

bool CircleCollider2D::ContainsPoint(Vector2 p) const {
  float r = worldRadius();
  return (p - center()).sqrMagnitude() <= r * r;
}

// Solves t * t + 2 * b * t + cc = 0 for a dir of length 1. Radius 1 at the origin and a ray from
// (-3, 0) along (1, 0) give cc = 8, b = -3 and disc = 1, so t = 3 - 1 = 2.
bool CircleCollider2D::IntersectRay(Vector2 origin, Vector2 dir, float maxDistance, float& distance,
                                    Vector2& normal) const {
  const Vector2 c = center();
  const float r = worldRadius();
  const Vector2 m = origin - c;
  const float cc = m.sqrMagnitude() - r * r;
  if (cc <= 0) {
    distance = 0;
    normal = -dir;
    return true;
  }
  const float b = Vector2::Dot(m, dir);
  if (b > 0) return false;   // outside and pointing away
  const float disc = b * b - cc;
  if (disc < 0) return false;
  // The smaller root is where the ray enters; the larger one is where it leaves.
  const float t = -b - std::sqrt(disc);
  if (t > maxDistance) return false;
  distance = std::max(t, 0.f);
  // A circle of radius 0 has no surface direction, and dividing by r would fail.
  normal = r > 0 ? (origin + dir * distance - c) / r : -dir;
  return true;
}

// ---- Bodies ------------------------------------------------------------------------------

void Rigidbody2D::Configure(Settings& s) {
  s.Read("velocity", velocity);
  s.Read("angularVelocity", angularVelocity);
  s.Read("gravityScale", gravityScale);
  s.Read("isKinematic", isKinematic);
  // Drags below 0 are refused, which keeps the divisor 1 + drag * dt in Step at 1 or more for a dt
  // of at least 0.
  float v = drag;
  if (s.Read("drag", v)) {
    if (v < 0) s.Fail("drag", "expected a drag of at least 0");
    else drag = v;
  }
  v = angularDrag;
  if (s.Read("angularDrag", v)) {
    if (v < 0) s.Fail("angularDrag", "expected a drag of at least 0");
    else angularDrag = v;
  }
}

void Rigidbody2D::OnEnable() {
  if (!world_)
    if (Physics2D* w = CurrentWorld()) w->Add(this);
}

void Rigidbody2D::OnDisable() {
  if (world_) world_->Remove(this);
}

void Rigidbody2D::OnDestroy() {
  if (world_) world_->Remove(this);
}

float Rigidbody2D::rotation() const { return transform().rotation(); }
void Rigidbody2D::SetRotation(float degrees) { transform().SetRotation(degrees); }
Vector2 Rigidbody2D::position() const { return transform().position(); }

// A kinematic body ignores gravity and drag but still moves by its velocities. Falling from rest
// with g.y = -10, gravityScale 1, no drag and dt = 0.02, a body reaches -0.2 and moves by -0.004,
// as the new velocity is used for the move.
void Rigidbody2D::Step(float dt, Vector2 g) {
  if (!isKinematic) {
    velocity += g * (gravityScale * dt);
    // Damping is applied before integration, so a body released at w moves by
    // w / (1 + drag * dt) * dt in its first step.
    velocity = velocity * (1.f / (1.f + drag * dt));
    angularVelocity *= 1.f / (1.f + angularDrag * dt);
  }
  Transform& t = transform();
  // A body at rest leaves its transform untouched.
  if (velocity.x != 0 || velocity.y != 0) t.SetPosition(t.position() + Vector3(velocity * dt));
  if (angularVelocity != 0) t.SetLocalRotation(t.localRotation() + angularVelocity * dt);
}

// ---- The module --------------------------------------------------------------------------

Physics2D::~Physics2D() = default;

// Each enabling gives a new, higher order_, so a collider that is switched off and on again goes
// to the end of the ties. world_ must be set before MarkMoved, which ignores colliders without a
// world.
void Physics2D::Add(Collider2D* c) {
  c->world_ = this;
  c->order_ = ++nextOrder_;
  colliders_.push_back(c);
  c->transform().colliders_.push_back(c);
  c->MarkMoved();
}

void Physics2D::Remove(Collider2D* c) {
  // Order-preserving: the list order is the tie-break of every query.
  std::erase(colliders_, c);
  std::erase(c->transform().colliders_, c);
  Unplace(c);
  // A collider left in the queue would be put back into the grid by the next PlaceMoved, although
  // it is no longer registered.
  if (c->moved_) {
    std::erase(moved_, c);
    c->moved_ = false;
  }
  c->world_ = nullptr;
}

// ---- Broad phase -------------------------------------------------------------------------

namespace {
constexpr float kCell = 1.f;             // world units per grid cell
constexpr int kMaxCollidersCells = 64;   // a collider spanning more is kept aside
constexpr int kMaxRayCells = 256;        // a ray crossing more scans every collider
constexpr float kMaxCoord = 1e6f;        // farther out than this, no grid
constexpr float kMargin = 1e-3f;         // rounding slack on every bound

// The casts to 32 bits stop a negative y from spilling into the x half: (1, -1) becomes
// 0x00000001FFFFFFFF.
uint64_t CellKey(int x, int y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }

// Cells covering [lo, hi]; false when the box is not finite or too far out.
bool CellRange(Vector2 lo, Vector2 hi, int& x0, int& y0, int& x1, int& y1) {
  // Written as a negated comparison so that NaN is refused too. The bound also keeps the
  // conversions to int in range.
  const float m[4] = {lo.x, lo.y, hi.x, hi.y};
  for (float v : m)
    if (!(std::fabs(v) < kMaxCoord)) return false;
  // Rounds down rather than toward zero: -0.5 belongs to cell -1, not to cell 0.
  x0 = int(std::floor(lo.x / kCell));
  y0 = int(std::floor(lo.y / kCell));
  x1 = int(std::floor(hi.x / kCell));
  y1 = int(std::floor(hi.y / kCell));
  return true;
}
}  // namespace

// Returns the slot holding the key, or the free one where it belongs, stepping on past other keys.
// The mask needs a power-of-two size, and the loop needs at least one free slot; Grow and
// operator[] provide both. A negative index marks a free slot, because key 0 is a real cell.
size_t Physics2D::CellTable::Slot(uint64_t key) const {
  const size_t mask = keys_.size() - 1;
  size_t i = size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (index_[i] >= 0 && keys_[i] != key) i = (i + 1) & mask;
  return i;
}

std::vector<Collider2D*>* Physics2D::CellTable::Find(uint64_t key) {
  if (keys_.empty()) return nullptr;
  const size_t i = Slot(key);
  return index_[i] >= 0 ? &lists_[size_t(index_[i])] : nullptr;
}

// Finds or makes a cell's list, keeping at most half of the slots in use. With 32 lists in 64
// slots the next call grows the table to 128, even for a key it already holds, so Slot must come
// after Grow.
std::vector<Collider2D*>& Physics2D::CellTable::operator[](uint64_t key) {
  if (2 * (lists_.size() + 1) > keys_.size()) Grow();
  const size_t i = Slot(key);
  if (index_[i] < 0) {
    keys_[i] = key;
    index_[i] = int32_t(lists_.size());
    lists_.emplace_back();
  }
  return lists_[size_t(index_[i])];
}

// Only the keys and indices are placed anew; the lists stay where they are. Both new arrays must
// be filled before the loop, since Slot reads them.
void Physics2D::CellTable::Grow() {
  std::vector<uint64_t> oldKeys = std::move(keys_);
  std::vector<int32_t> oldIndex = std::move(index_);
  const size_t cap = std::max<size_t>(64, oldKeys.size() * 2);
  keys_.assign(cap, 0);
  index_.assign(cap, -1);
  for (size_t j = 0; j < oldKeys.size(); ++j)
    if (oldIndex[j] >= 0) {
      const size_t i = Slot(oldKeys[j]);
      keys_[i] = oldKeys[j];
      index_[i] = oldIndex[j];
    }
}

void Physics2D::PlaceMoved() {
  // Placing reads the transforms, which makes their caches valid again; a later change
  // then reaches the collider through Transform::Invalidate.
  for (Collider2D* c : moved_) {
    c->moved_ = false;
    Place(c);
  }
  moved_.clear();
}

// Enters the collider in every cell its bounding circle's square touches. At centre (0.5, 0.5)
// with radius 0.3 that is cell (0, 0) alone, and moves that keep the same cells return early
// without touching the grid.
void Physics2D::Place(Collider2D* c) {
  const Vector2 ctr = c->center();
  const float r = c->boundRadius() + kMargin;
  Collider2D::Cells n;
  const bool inGrid = CellRange(ctr - Vector2{r, r}, ctr + Vector2{r, r}, n.x0, n.y0, n.x1, n.y1) &&
                      int64_t(n.x1 - n.x0 + 1) * int64_t(n.y1 - n.y0 + 1) <= kMaxCollidersCells;
  if (inGrid && !c->inLarge_ && n == c->cells_) return;
  Unplace(c);
  if (!inGrid) {
    large_.push_back(c);
    c->inLarge_ = true;
    return;
  }
  for (int x = n.x0; x <= n.x1; ++x)
    for (int y = n.y0; y <= n.y1; ++y) cells_[CellKey(x, y)].push_back(c);
  c->cells_ = n;
}

// Goes by the cells stored at the last placing, not by the present position, which may have
// changed since. Emptied lists stay in the table for reuse.
void Physics2D::Unplace(Collider2D* c) {
  if (c->inLarge_) {
    std::erase(large_, c);
    c->inLarge_ = false;
  }
  const Collider2D::Cells& k = c->cells_;
  for (int x = k.x0; x <= k.x1; ++x)
    for (int y = k.y0; y <= k.y1; ++y) {
      if (auto* list = cells_.Find(CellKey(x, y))) std::erase(*list, c);
    }
  c->cells_ = {};
}

void Physics2D::Add(Rigidbody2D* b) {
  b->world_ = this;
  bodies_.push_back(b);
}

void Physics2D::Remove(Rigidbody2D* b) {
  std::erase(bodies_, b);
  b->world_ = nullptr;
}

void Physics2D::OnFixedStep(float dt) {
  // The index and the size read anew each round stay valid even if the list grows during the loop.
  for (size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody2D* b = bodies_[i];
    if (b->IsAlive() && b->isActiveAndEnabled()) b->Step(dt, gravity);
  }
}

// The lowest z wins. With z values 1, 0, 0 in enabling order, the third collider is returned.
Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
  Physics2D* w = CurrentWorld();
  if (!w) return nullptr;
  Collider2D* best = nullptr;
  float bestZ = 0;
  for (Collider2D* c : w->colliders_) {
    if (!Counts(c, layerMask) || !c->ContainsPoint(point)) continue;
    float z = c->transform().position().z;
    // Later colliders win ties, so <= keeps the last one enabled.
    if (!best || z <= bestZ) {
      best = c;
      bestZ = z;
    }
  }
  return best;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
  std::vector<std::pair<float, Collider2D*>> found;
  if (Physics2D* w = CurrentWorld())
    for (Collider2D* c : w->colliders_)
      if (Counts(c, layerMask) && c->ContainsPoint(point)) found.emplace_back(c->transform().position().z, c);
  // Sorted by z, then latest enabled first, so the first entry is the one OverlapPoint picks.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second->order_ > b.second->order_;
  });
  std::vector<Collider2D*> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(f.second);
  return out;
}

// Writes the nearest hits to out, at most its size, and returns how many. Hits are gathered in the
// shared scratch_, so one cast must finish before another starts on the same world.
int Physics2D::Cast(Vector2 origin, Vector2 direction, float distance, int layerMask, std::span<RaycastHit2D> out) {
  if (out.empty()) return 0;
  const float len = direction.magnitude();
  // Refuses a direction without usable length; the negated form catches NaN as well.
  if (!(len > 1e-9f)) return 0;
  const Vector2 dir = direction / len;
  // A length of 0 still reports colliders that contain the origin.
  if (std::isnan(distance) || distance < 0) distance = 0;
  scratch_.clear();
  const Vector2 end = origin + dir * distance;
  int x0, y0, x1, y1;
  // The grid serves only finite rays whose bounding rectangle is small enough. From (0.5, 0.5) to
  // (19.5, 19.5) it covers 20 x 20 = 400 cells, over the limit, so all colliders are scanned.
  const bool useGrid = !std::isinf(distance) &&
                       CellRange({std::min(origin.x, end.x), std::min(origin.y, end.y)},
                                 {std::max(origin.x, end.x), std::max(origin.y, end.y)}, x0, y0, x1, y1) &&
                       int64_t(x1 - x0 + 1) * int64_t(y1 - y0 + 1) <= kMaxRayCells;
  if (useGrid) {
    PlaceMoved();
    // A collider can sit in several cells; a fresh number per query lets it be tested once without
    // resetting marks.
    const uint32_t mark = ++queryMark_;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) {
        auto* list = cells_.Find(CellKey(x, y));
        if (!list) continue;
        for (Collider2D* c : *list)
          if (c->queryMark_ != mark) {
            c->queryMark_ = mark;
            Test(c, origin, dir, distance, layerMask);
          }
      }
    for (Collider2D* c : large_) Test(c, origin, dir, distance, layerMask);
  } else {
    // Needs no placing first: the exact tests read the transforms, so queued moves can wait.
    for (Collider2D* c : colliders_) Test(c, origin, dir, distance, layerMask);
  }
  // Nearest first; equal distances go to the collider enabled first.
  auto closer = [](const RaycastHit2D& a, const RaycastHit2D& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->order_ < b.collider->order_;
  };
  const size_t n = std::min(out.size(), scratch_.size());
  // Only the n entries that are returned need to be in order.
  std::partial_sort(scratch_.begin(), scratch_.begin() + ptrdiff_t(n), scratch_.end(), closer);
  std::copy_n(scratch_.begin(), n, out.begin());
  return int(n);
}

void Physics2D::Test(Collider2D* c, Vector2 origin, Vector2 dir, float distance, int layerMask) {
  if (!Counts(c, layerMask)) return;
  RaycastHit2D h;
  if (!c->IntersectRay(origin, dir, distance, h.distance, h.normal)) return;
  h.collider = c;
  h.point = origin + dir * h.distance;
  // The share of the ray used up: a hit at 3 on a ray of 12 gives 0.25. Infinite and zero lengths
  // have no such share and give 0.
  h.fraction = std::isinf(distance) || distance <= 0 ? 0.f : h.distance / distance;
  scratch_.push_back(h);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  RaycastHit2D hit;
  if (Physics2D* w = CurrentWorld()) w->Cast(origin, direction, distance, layerMask, {&hit, 1});
  return hit;
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  std::vector<RaycastHit2D> out;
  Physics2D* w = CurrentWorld();
  if (!w) return out;
  // A collider yields at most one hit, so this much room never cuts any off; the second resize
  // trims to the hits found.
  out.resize(w->colliders_.size());
  out.resize(size_t(w->Cast(origin, direction, distance, layerMask, out)));
  return out;
}

// Fills the caller's buffer; entries past the returned count keep their old contents.
int Physics2D::RaycastNonAlloc(Vector2 origin, Vector2 direction, std::span<RaycastHit2D> results, float distance,
                               int layerMask) {
  Physics2D* w = CurrentWorld();
  return w ? w->Cast(origin, direction, distance, layerMask, results) : 0;
}

}  // namespace platform
