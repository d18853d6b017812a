#pragma once
// 2-D physics queries and simple bodies.
//
// Colliders register themselves with the current engine's Physics2D module when they are
// enabled on an active object and leave it when disabled or destroyed, so a query only
// ever sees colliders of active, enabled objects. The list is kept in the order colliders
// were enabled (the tie-break of every query).
//
// Bounded rays go through a broad phase: a grid of one-unit cells, each listing the
// colliders whose bounding circle touches it. A collider is re-placed lazily, at the next
// ray query after its transform (or one above it) or its shape changed, so a falling
// item's look-ahead meets the few colliders near it instead of every one on the field.
// The grid only narrows the candidates: hits and their order are those of a full scan.
//
// World shapes come from the object's Transform: the centre is the offset taken through
// the transform (position, rotation, scale of the object and its parents), the extent is
// scaled by the absolute lossy scale (a circle by the larger of x and y), and a box turns
// with the object's world rotation. Skew from a rotated parent with non-uniform scale is
// ignored. z plays no part in hits; it only orders overlapping colliders (see OverlapPoint).
//
// Rigidbody2D bodies are stepped in the engine's fixed step, after every FixedUpdate:
// velocities are damped first, then integrated into the Transform. There are no contacts.
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

#include <cstdint>
#include <limits>
#include <span>
#include <unordered_map>
#include <vector>

namespace platform {

class Physics2D;

class Collider2D : public Component {
 public:
  Vector2 offset() const { return offset_; }
  void SetOffset(Vector2 o) { offset_ = o; MarkMoved(); }

  void Configure(Settings& s) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The world position of the collider's centre.
  Vector2 center() const;
  virtual bool ContainsPoint(Vector2 worldPoint) const = 0;
  // Entry distance along a unit direction within maxDistance; a ray that starts inside
  // hits at distance 0 with the normal facing back along the ray.
  virtual bool IntersectRay(Vector2 origin, Vector2 unitDir, float maxDistance, float& distance,
                            Vector2& normal) const = 0;
  // Radius of a circle about center() that holds the whole world shape.
  virtual float boundRadius() const = 0;
  bool registered() const { return world_ != nullptr; }

  // The shape or the transform changed: the broad phase places it again before the next
  // ray query. Transforms call it for the colliders on them.
  void MarkMoved();

 protected:
  Vector2 offset_{};

 private:
  friend class Physics2D;
  struct Cells {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool operator==(const Cells&) const = default;
  };
  Physics2D* world_ = nullptr;
  uint64_t order_ = 0;   // when it was enabled; later ones are "on top" among equal z
  Cells cells_{};        // grid cells it is listed in (empty range: none)
  bool inLarge_ = false; // listed among the colliders too large for the grid
  bool moved_ = false;   // waiting in the module's list to be placed again
  uint32_t queryMark_ = 0;
};

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size() const { return size_; }
  void SetSize(Vector2 s) { size_ = s; MarkMoved(); }
  void Configure(Settings& s) override;
  // World half extents along the box's own axes.
  Vector2 halfExtents() const;
  bool ContainsPoint(Vector2 worldPoint) const override;
  bool IntersectRay(Vector2 origin, Vector2 unitDir, float maxDistance, float& distance,
                    Vector2& normal) const override;
  float boundRadius() const override;

 private:
  Vector2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; MarkMoved(); }
  void Configure(Settings& s) override;
  float worldRadius() const;
  bool ContainsPoint(Vector2 worldPoint) const override;
  bool IntersectRay(Vector2 origin, Vector2 unitDir, float maxDistance, float& distance,
                    Vector2& normal) const override;
  float boundRadius() const override { return worldRadius(); }

 private:
  float radius_ = 0.5f;
};

class Rigidbody2D : public Component {
 public:
  Vector2 velocity{};          // world units per second
  float angularVelocity = 0;   // degrees per second, counter-clockwise positive
  float drag = 0;              // linear damping
  float angularDrag = 0.05f;   // per fixed step: w *= 1 / (1 + angularDrag * dt)
  float gravityScale = 0;      // bodies do not fall unless asked to
  // A kinematic body still moves by the velocities code gives it, but has no drag and no
  // gravity.
  bool isKinematic = false;

  void Configure(Settings& s) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  float rotation() const;              // world rotation of the body, degrees
  void SetRotation(float degrees);
  Vector2 position() const;

  // One fixed step of `dt` seconds (what the module runs for every enabled body).
  void Step(float dt, Vector2 gravity);

 private:
  friend class Physics2D;
  Physics2D* world_ = nullptr;
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vector2 point{};
  Vector2 normal{};
  float distance = 0;
  float fraction = 0;   // distance / the ray's length (0 for an unbounded ray)
  explicit operator bool() const { return collider != nullptr; }
};

class Physics2D : public EngineModule {
 public:
  static constexpr int AllLayers = -1;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  Physics2D() = default;
  ~Physics2D() override;

  // The current engine's module (made on first use).
  static Physics2D& Instance() { return Engine::Current().Get<Physics2D>(); }

  // The collider containing the point whose object's layer is in the mask. Among several,
  // the topmost wins: the lowest world z (nearest the viewer), and among equal z the one
  // enabled last. Null when none.
  static Collider2D* OverlapPoint(Vector2 point, int layerMask = AllLayers);
  // All of them, topmost first.
  static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = AllLayers);

  // Hits along a ray, nearest first (ties: the collider enabled first). The direction
  // need not be unit length; a zero direction hits nothing.
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Infinity,
                              int layerMask = AllLayers);
  static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = Infinity,
                                              int layerMask = AllLayers);
  // At most results.size() (or maxHits) nearest hits written to the buffer; returns how many.
  static int RaycastNonAlloc(Vector2 origin, Vector2 direction, std::span<RaycastHit2D> results,
                             float distance = Infinity, int layerMask = AllLayers);
  static int RaycastNonAlloc(Vector2 origin, Vector2 direction, RaycastHit2D* results, int maxHits,
                             float distance = Infinity, int layerMask = AllLayers) {
    return RaycastNonAlloc(origin, direction, std::span<RaycastHit2D>(results, maxHits < 0 ? 0 : size_t(maxHits)),
                           distance, layerMask);
  }

  // World gravity, applied to bodies by their gravityScale.
  Vector2 gravity{0, -9.81f};

  const std::vector<Collider2D*>& colliders() const { return colliders_; }
  const std::vector<Rigidbody2D*>& bodies() const { return bodies_; }

  void OnFixedStep(float dt) override;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  void Add(Collider2D* c);
  void Remove(Collider2D* c);
  void Add(Rigidbody2D* b);
  void Remove(Rigidbody2D* b);
  int Cast(Vector2 origin, Vector2 direction, float distance, int layerMask, std::span<RaycastHit2D> out);
  void Test(Collider2D* c, Vector2 origin, Vector2 dir, float distance, int layerMask);
  // Broad phase.
  void PlaceMoved();
  void Place(Collider2D* c);
  void Unplace(Collider2D* c);

  std::vector<Collider2D*> colliders_;
  // The broad phase's grid: the colliders listed in each cell, by cell key. Open
  // addressing over a power-of-two table; a cell once used keeps its (maybe empty) list.
  class CellTable {
   public:
    std::vector<Collider2D*>* Find(uint64_t key);
    std::vector<Collider2D*>& operator[](uint64_t key);

   private:
    size_t Slot(uint64_t key) const;
    void Grow();
    std::vector<uint64_t> keys_;
    std::vector<int32_t> index_;  // into lists_, -1 for a free slot
    std::vector<std::vector<Collider2D*>> lists_;
  };
  CellTable cells_;
  std::vector<Collider2D*> large_;
  std::vector<Collider2D*> moved_;
  uint32_t queryMark_ = 0;
  std::vector<Rigidbody2D*> bodies_;
  std::vector<RaycastHit2D> scratch_;
  uint64_t nextOrder_ = 0;
};

}  // namespace platform
