/*
 * Draws anti-aliased vector shapes into an RGBA pixel buffer on the CPU. A Shape is a shared,
 * immutable tree of nodes that answer a signed distance, negative inside; ShapeCoverage turns
 * those distances into a 0..1 value per pixel. The Canvas calls multiply that coverage by a Paint
 * or a colour and hand the result to Blend, which does the source-over mixing. Shadows blur the
 * coverage first, in a window larger than the canvas so that what lies just outside still
 * contributes. Drawing order matters, because each call blends over the pixels already there.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

// ---------------------------------------------------------------------------------------
// Colours and boxes

Color Mix(Color a, Color b, float t) {
  // `t` is not clamped, so values outside 0..1 extrapolate beyond the two colours.
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// White is given c's own alpha, so the mix changes the colour but leaves the transparency as it
// was.
Color Lighten(Color c, float amount) { return Mix(c, {1, 1, 1, c.a}, amount); }
Color Darken(Color c, float amount) { return Mix(c, {0, 0, 0, c.a}, amount); }

// Boxes that do not meet give an inverted result (x1 < x0 or y1 < y0); callers test empty() before
// using it.
Box Box::Intersect(const Box& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}
Box Box::Union(const Box& o) const {
  // An empty box must not take part in the min and max, or its corners would stretch the result
  // towards a place where nothing is.
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

// ---------------------------------------------------------------------------------------
// Shape nodes. Each keeps the box of its inside (distance <= 0) and a bound on how fast
// its distance can change (1 for exact distances); the coverage pass uses both to skip
// whole tiles that are surely inside or outside.

struct Shape::Node {
  Box box;
  // Must not be lower than the real rate of change: ShapeCoverage judges a whole tile from one
  // distance and this bound, and a value too small would drop or wrongly fill pixels.
  float slope = 1;
  int cost = 1;  // rough price of one Dist call, in edge tests
  virtual ~Node() = default;
  virtual float Dist(Vector2 p) const = 0;
};

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kFar = 1e9f;

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
float Len(Vector2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// Projects p onto the segment and clamps the position to its ends. A segment of zero length takes
// h = 0 and becomes the distance to a point, which avoids dividing by zero.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
  Vector2 pa = p - a, ba = b - a;
  float l2 = Dot(ba, ba);
  float h = l2 > 0 ? std::clamp(Dot(pa, ba) / l2, 0.f, 1.f) : 0.f;
  return Len(pa - ba * h);
}

Vector2 OnCircle(Vector2 c, float r, float deg) {
  float a = deg * kPi / 180.f;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

struct CircleNode : Shape::Node {
  Vector2 c;
  float r;
  CircleNode(Vector2 c_, float r_) : c(c_), r(r_) { box = {c.x - r, c.y - r, c.x + r, c.y + r}; }
  float Dist(Vector2 p) const override { return Len(p - c) - r; }
};

// The usual two-gradient approximation: exact on the axes and very close along the edge,
// which is all the anti-aliasing needs.
struct EllipseNode : Shape::Node {
  Vector2 c, r;
  EllipseNode(Vector2 c_, Vector2 r_) : c(c_), r(r_) {
    box = {c.x - r.x, c.y - r.y, c.x + r.x, c.y + r.y};
    // The approximated distance can change faster than the true one, roughly by the ratio of the
    // radii: a 40 by 10 ellipse gets slope 4. The 1e-3 floor keeps a flat ellipse from dividing by
    // zero.
    slope = std::max(r.x, r.y) / std::max(1e-3f, std::min(r.x, r.y));
  }
  float Dist(Vector2 p) const override {
    Vector2 q = p - c;
    float k0 = Len({q.x / r.x, q.y / r.y});
    float k1 = Len({q.x / (r.x * r.x), q.y / (r.y * r.y)});
    // At the centre both lengths go to zero and the quotient below is undefined, so the depth to
    // the nearest edge is returned instead.
    if (k1 < 1e-6f) return -std::min(r.x, r.y);
    return k0 * (k0 - 1.f) / k1;
  }
};

struct RoundedRectNode : Shape::Node {
  Vector2 c, half;
  float rad;
  RoundedRectNode(Vector2 mn, Vector2 mx, float r_) {
    c = (mn + mx) * 0.5f;
    half = (mx - mn) * 0.5f;
    // The radius is limited to half the shorter side, where the corners meet and the ends become
    // half circles.
    rad = std::clamp(r_, 0.f, std::min(half.x, half.y));
    box = {mn.x, mn.y, mx.x, mx.y};
  }
  // Measures against the rectangle shrunk by `rad`, then subtracts `rad` to round the corners. At
  // the centre of a 20 by 20 box with radius 2, qx and qy are both -8, so the result is 0 - 8 - 2
  // = -10, the depth to the nearest side.
  float Dist(Vector2 p) const override {
    float qx = std::fabs(p.x - c.x) - (half.x - rad);
    float qy = std::fabs(p.y - c.y) - (half.y - rad);
    float outside = Len({std::max(qx, 0.f), std::max(qy, 0.f)});
    return outside + std::min(std::max(qx, qy), 0.f) - rad;
  }
};

// Edges are kept in runs of eight with their bounding boxes: a run that is farther away
// than the nearest edge found so far, and that no horizontal line through p crosses,
// is skipped whole. Curves drawn as long polygons (hearts, drops) need this.
struct PolygonNode : Shape::Node {
  struct Run {
    float x0, y0, x1, y1;
    size_t begin, end;  // edges (v[i - 1], v[i]), i in [begin, end), i = 0 closing the loop
  };
  std::vector<Vector2> v;
  std::vector<Run> runs;
  FillRule rule;
  PolygonNode(std::vector<Vector2> pts, FillRule r_) : v(std::move(pts)), rule(r_) {
    box = {kFar, kFar, -kFar, -kFar};
    for (Vector2 p : v) box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
    const size_t n = v.size();
    cost = int(n);
    // Twenty points give runs [0,8), [8,16) and [16,20). The box of a run also covers the start
    // point of its first edge, which belongs to the run before, or to the last point for run 0.
    for (size_t i = 0; i < n; i += 8) {
      Run run{kFar, kFar, -kFar, -kFar, i, std::min(i + 8, n)};
      for (size_t k = run.begin; k < run.end; ++k)
        for (Vector2 p : {v[k], v[(k + n - 1) % n]}) {
          run.x0 = std::min(run.x0, p.x);
          run.y0 = std::min(run.y0, p.y);
          run.x1 = std::max(run.x1, p.x);
          run.y1 = std::max(run.y1, p.y);
        }
      runs.push_back(run);
    }
  }
  // Finds the nearest edge and the inside test in one pass. Distances stay squared until the end,
  // so one square root is enough.
  float Dist(Vector2 p) const override {
    const size_t n = v.size();
    float d2 = kFar;
    int winding = 0;
    bool odd = false;
    // The run nearest to p goes first, so the others are mostly skipped.
    auto lowerBound = [&](const Run& run) {
      float dx = std::max({run.x0 - p.x, 0.f, p.x - run.x1});
      float dy = std::max({run.y0 - p.y, 0.f, p.y - run.y1});
      return dx * dx + dy * dy;
    };
    size_t first = 0;
    float best = kFar;
    for (size_t k = 0; k < runs.size(); ++k) {
      float lb = lowerBound(runs[k]);
      if (lb < best) { best = lb; first = k; }
    }
    auto edgeDistance = [&](size_t i) {
      Vector2 a = v[(i + n - 1) % n], e = v[i] - a, w = p - a;
      float l2 = Dot(e, e);
      float h = l2 > 0 ? std::clamp(Dot(w, e) / l2, 0.f, 1.f) : 0.f;
      Vector2 q = w - e * h;
      d2 = std::min(d2, Dot(q, q));
    };
    for (size_t i = runs[first].begin; i < runs[first].end; ++i) edgeDistance(i);
    for (size_t k = 0; k < runs.size(); ++k) {
      const Run& run = runs[k];
      if (k != first && lowerBound(run) < d2)
        for (size_t i = run.begin; i < run.end; ++i) edgeDistance(i);
      // This skip concerns crossings only and must come after the distance check, because a run
      // beside p in height may still hold the nearest edge. The half-open range matches the edge
      // test below.
      if (p.y < run.y0 || p.y >= run.y1) continue;
      for (size_t i = run.begin; i < run.end; ++i) {
        Vector2 a = v[(i + n - 1) % n], b = v[i];
        // Counts the edges that cross the horizontal line through p at a larger x, upward as +1
        // and downward as -1. One end is tested with <= and the other with >, so a vertex exactly
        // at p's height is not counted twice and horizontal edges are not counted.
        if (a.y <= p.y && b.y > p.y) {
          if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0) { ++winding; odd = !odd; }
        } else if (b.y <= p.y && a.y > p.y) {
          if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) { --winding; odd = !odd; }
        }
      }
    }
    // The rules differ where an outline overlaps itself: in the middle of a five-pointed star
    // drawn in one stroke the winding is 2, which is inside for the nonzero rule and outside for
    // EvenOdd.
    bool inside = rule == FillRule::EvenOdd ? odd : winding != 0;
    float d = std::sqrt(d2);
    return inside ? -d : d;
  }
};

struct PolylineNode : Shape::Node {
  std::vector<Vector2> v;
  float half;
  bool closed;
  PolylineNode(std::vector<Vector2> pts, float width, bool closed_) : v(std::move(pts)), half(width * 0.5f), closed(closed_) {
    box = {kFar, kFar, -kFar, -kFar};
    for (Vector2 p : v) box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
    box = box.Expanded(half);
    cost = int(v.size());
  }
  float Dist(Vector2 p) const override {
    float d = kFar;
    // A single point has no segment to measure, so it becomes a disc as wide as the line.
    if (v.size() == 1) return Len(p - v[0]) - half;
    for (size_t i = 1; i < v.size(); ++i) d = std::min(d, SegmentDistance(p, v[i - 1], v[i]));
    // With two points the closing segment would repeat the one already measured, so closing needs
    // at least three.
    if (closed && v.size() > 2) d = std::min(d, SegmentDistance(p, v.back(), v.front()));
    return d - half;
  }
};

struct ArcNode : Shape::Node {
  Vector2 c, e0, e1;
  float r, start, sweep, half;  // radians, sweep >= 0
  ArcNode(Vector2 c_, float r_, float startDeg, float sweepDeg, float width) : c(c_), r(r_), half(width * 0.5f) {
    // A negative sweep is turned round to start at its other end: start 90 with sweep -60 becomes
    // start 30 with sweep 60. Dist depends on the sweep being positive.
    if (sweepDeg < 0) { startDeg += sweepDeg; sweepDeg = -sweepDeg; }
    sweepDeg = std::min(sweepDeg, 360.f);
    start = startDeg * kPi / 180.f;
    sweep = sweepDeg * kPi / 180.f;
    e0 = OnCircle(c, r, startDeg);
    e1 = OnCircle(c, r, startDeg + sweepDeg);
    box = Box{c.x - r, c.y - r, c.x + r, c.y + r}.Expanded(half);
  }
  // The angle is measured from the start of the arc and wrapped into 0..2 pi. Within the sweep the
  // distance is to the circle; elsewhere it is to the nearer end point, which gives the arc round
  // caps.
  float Dist(Vector2 p) const override {
    Vector2 q = p - c;
    float a = std::atan2(q.y, q.x) - start;
    a = std::fmod(a, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    if (a <= sweep) return std::fabs(Len(q) - r) - half;
    return std::min(Len(p - e0), Len(p - e1)) - half;
  }
};

struct HalfPlaneNode : Shape::Node {
  Vector2 o, n;
  // The normal must have length 1 for Dist to be a distance in pixels. It points outward, so the
  // side it points away from is the filled one.
  HalfPlaneNode(Vector2 o_, Vector2 n_) : o(o_), n(n_.normalized()) { box = Box::Everything(); }
  float Dist(Vector2 p) const override { return Dot(p - o, n); }
};

enum class Op { Union, Intersect, Subtract };

// Set operations as min and max of two distances. The sign is right everywhere, though the size
// can fall short of the true distance, for example outside a corner made by an intersection.
// Neither min nor max can change faster than its steeper input, hence the larger slope.
struct BinaryNode : Shape::Node {
  std::shared_ptr<const Shape::Node> a, b;
  Op op;
  BinaryNode(std::shared_ptr<const Shape::Node> a_, std::shared_ptr<const Shape::Node> b_, Op op_)
      : a(std::move(a_)), b(std::move(b_)), op(op_) {
    switch (op) {
      case Op::Union: box = a->box.Union(b->box); break;
      case Op::Intersect: box = a->box.Intersect(b->box); break;
      // Cutting can only remove from `a`, so its box still holds the result, though not tightly.
      case Op::Subtract: box = a->box; break;
    }
    slope = std::max(a->slope, b->slope);
    cost = a->cost + b->cost;
  }
  float Dist(Vector2 p) const override {
    switch (op) {
      case Op::Union: return std::min(a->Dist(p), b->Dist(p));
      case Op::Intersect: return std::max(a->Dist(p), b->Dist(p));
      case Op::Subtract: return std::max(a->Dist(p), -b->Dist(p));
    }
    return kFar;
  }
};

struct SmoothUnionNode : Shape::Node {
  std::shared_ptr<const Shape::Node> a, b;
  float k;
  SmoothUnionNode(std::shared_ptr<const Shape::Node> a_, std::shared_ptr<const Shape::Node> b_, float k_)
      : a(std::move(a_)), b(std::move(b_)), k(std::max(k_, 1e-3f)) {
    // The blend pushes the edge out furthest where both distances are equal: there h is 0.5 and
    // the result is k/4 below them, so the box grows by exactly that much.
    box = a->box.Union(b->box).Expanded(k * 0.25f);
    slope = std::max(a->slope, b->slope);
    cost = a->cost + b->cost;
  }
  float Dist(Vector2 p) const override {
    float da = a->Dist(p), db = b->Dist(p);
    // h is 1 where `a` is nearer by k or more and 0 where `b` is, and there the result is a plain
    // union. In between it slides from one to the other.
    float h = std::clamp(0.5f + 0.5f * (db - da) / k, 0.f, 1.f);
    return db + (da - db) * h - k * h * (1.f - h);
  }
};

struct OffsetNode : Shape::Node {
  std::shared_ptr<const Shape::Node> a;
  float grow, band;  // band > 0: |d - grow| - band (an outline)
  OffsetNode(std::shared_ptr<const Shape::Node> a_, float grow_, float band_) : a(std::move(a_)), grow(grow_), band(band_) {
    // With a negative `grow` the box stays that of the source: larger than needed, but still
    // around the shape.
    box = a->box.Expanded(std::max(0.f, band > 0 ? grow + band : grow));
    slope = a->slope;
    cost = a->cost;
  }
  float Dist(Vector2 p) const override {
    float d = a->Dist(p) - grow;
    return band > 0 ? std::fabs(d) - band : d;
  }
};

struct TransformNode : Shape::Node {
  std::shared_ptr<const Shape::Node> a;
  Vector2 pivot, offset;
  float cs, sn, scale;
  TransformNode(std::shared_ptr<const Shape::Node> a_, Vector2 off, float deg, float s, Vector2 piv)
      : a(std::move(a_)), pivot(piv), offset(off), scale(std::max(s, 1e-4f)) {
    cs = std::cos(deg * kPi / 180.f);
    sn = std::sin(deg * kPi / 180.f);
    slope = a->slope;
    cost = a->cost + 1;
    const Box& b = a->box;
    // An unbounded shape such as a half-plane stays unbounded; rotating its huge corners would
    // give numbers of no use.
    if (b.x0 < -1e6f || b.x1 > 1e6f) { box = Box::Everything(); return; }
    box = {kFar, kFar, -kFar, -kFar};
    // The box is drawn around the four moved corners. After a rotation it can be larger than the
    // shape needs, but the shape stays inside.
    for (Vector2 corner : {Vector2{b.x0, b.y0}, Vector2{b.x1, b.y0}, Vector2{b.x0, b.y1}, Vector2{b.x1, b.y1}}) {
      Vector2 q = Forward(corner);
      box = {std::min(box.x0, q.x), std::min(box.y0, q.y), std::max(box.x1, q.x), std::max(box.y1, q.y)};
    }
  }
  // Scales and rotates about the pivot, then moves. Dist undoes these steps in reverse order, so a
  // change to one needs the matching change in the other.
  Vector2 Forward(Vector2 p) const {
    Vector2 q = (p - pivot) * scale;
    return Vector2{q.x * cs - q.y * sn, q.x * sn + q.y * cs} + pivot + offset;
  }
  float Dist(Vector2 p) const override {
    Vector2 q = p - offset - pivot;
    Vector2 r{q.x * cs + q.y * sn, -q.x * sn + q.y * cs};
    // The source answers in its own units, so its distance is scaled back to pixels and the slope
    // can stay unchanged. For a circle of radius 5 at the pivot with scale 2, a point 14 away is 7
    // away in the source: (7 - 5) * 2 = 4, the same as 14 - 10.
    return a->Dist(r / scale + pivot) * scale;
  }
};

// Distances sampled once at the pixel centres of a window and read back bilinearly (exact
// at the centres themselves); outside the window the shape is asked directly. Shapes that
// are drawn many times over (an item's body: shadow, rim, fill, shading, highlight) get
// cheap this way.
struct BakedNode : Shape::Node {
  std::shared_ptr<const Shape::Node> a;
  int gx0, gy0, gw, gh;
  std::vector<float> d;
  BakedNode(std::shared_ptr<const Shape::Node> a_, Box window) : a(std::move(a_)) {
    box = a->box;
    slope = a->slope * 1.5f;  // bilinear reading can be a little steeper than the source
    cost = 4;
    gx0 = int(std::floor(window.x0));
    gy0 = int(std::floor(window.y0));
    gw = int(std::ceil(window.x1)) - gx0;
    gh = int(std::ceil(window.y1)) - gy0;
    d.resize(size_t(gw) * size_t(gh));
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < gw; ++x)
        d[size_t(y) * size_t(gw) + size_t(x)] = a->Dist({float(gx0 + x) + 0.5f, float(gy0 + y) + 0.5f});
  }
  float Dist(Vector2 p) const override {
    // Samples sit at pixel centres, so half a pixel comes off first. With gx0 = 10, p.x = 12.5
    // gives fx = 2 and tx = 0, which reads column 2 unmixed.
    float fx = p.x - float(gx0) - 0.5f, fy = p.y - float(gy0) - 0.5f;
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    // Reading needs the next column and row as well, so points at the last ones also go to the
    // source shape.
    if (ix < 0 || iy < 0 || ix + 1 >= gw || iy + 1 >= gh) return a->Dist(p);
    float tx = fx - float(ix), ty = fy - float(iy);
    const float* r0 = d.data() + size_t(iy) * size_t(gw) + size_t(ix);
    const float* r1 = r0 + gw;
    float top = r0[0] + (r0[1] - r0[0]) * tx, bottom = r1[0] + (r1[1] - r1[0]) * tx;
    return top + (bottom - top) * ty;
  }
};

}  // namespace

float Shape::Distance(Vector2 p) const { return node_ ? node_->Dist(p) : kFar; }
// One pixel is added because the soft edge reaches half a pixel beyond distance 0; a tight box
// would cut it off.
Box Shape::bounds() const { return node_ ? node_->box.Expanded(1.f) : Box{}; }

Shape Shape::Circle(Vector2 c, float r) { return Shape(std::make_shared<CircleNode>(c, r)); }
Shape Shape::Ellipse(Vector2 c, Vector2 r) {
  // Near-equal radii use the circle, whose distance is exact and whose slope is 1.
  if (std::fabs(r.x - r.y) < 1e-4f) return Circle(c, r.x);
  return Shape(std::make_shared<EllipseNode>(c, r));
}
Shape Shape::Ring(Vector2 c, float r, float width) { return Circle(c, r).Outline(width); }
Shape Shape::Rectangle(Vector2 mn, Vector2 mx) { return RoundedRect(mn, mx, 0); }
Shape Shape::RoundedRect(Vector2 mn, Vector2 mx, float r) {
  return Shape(std::make_shared<RoundedRectNode>(mn, mx, r));
}
Shape Shape::Polygon(std::vector<Vector2> pts, FillRule rule) {
  if (pts.size() < 3) return {};
  return Shape(std::make_shared<PolygonNode>(std::move(pts), rule));
}
Shape Shape::RegularPolygon(Vector2 c, float r, int sides, float rot) {
  std::vector<Vector2> pts;
  for (int i = 0; i < sides; ++i) pts.push_back(OnCircle(c, r, rot + 360.f * float(i) / float(sides)));
  return Polygon(std::move(pts));
}
Shape Shape::Star(Vector2 c, float outer, float inner, int points, float rot) {
  std::vector<Vector2> pts;
  // Corners alternate between the two radii, starting with an outer one at `rot`. Five points make
  // ten corners, 36 degrees apart.
  for (int i = 0; i < points * 2; ++i)
    pts.push_back(OnCircle(c, i % 2 ? inner : outer, rot + 180.f * float(i) / float(points)));
  return Polygon(std::move(pts));
}
Shape Shape::Line(Vector2 a, Vector2 b, float width) { return Polyline({a, b}, width); }
Shape Shape::Polyline(std::vector<Vector2> pts, float width, bool closed) {
  if (pts.empty()) return {};
  return Shape(std::make_shared<PolylineNode>(std::move(pts), width, closed));
}
Shape Shape::Arc(Vector2 c, float r, float startDeg, float sweepDeg, float width) {
  return Shape(std::make_shared<ArcNode>(c, r, startDeg, sweepDeg, width));
}
// Built as a polygon with the centre as first point and a rim point about every 2 degrees: a sweep
// of 90 gives 45 steps and 46 rim points. A full turn becomes a circle, so no seam runs to the
// centre.
Shape Shape::Pie(Vector2 c, float r, float startDeg, float sweepDeg) {
  if (std::fabs(sweepDeg) >= 360.f) return Circle(c, r);
  std::vector<Vector2> pts{c};
  int steps = std::max(4, int(std::ceil(std::fabs(sweepDeg) / 2.f)));
  for (int i = 0; i <= steps; ++i) pts.push_back(OnCircle(c, r, startDeg + sweepDeg * float(i) / float(steps)));
  return Polygon(std::move(pts));
}
Shape Shape::HalfPlane(Vector2 point, Vector2 outward) {
  return Shape(std::make_shared<HalfPlaneNode>(point, outward));
}

Shape Shape::operator|(const Shape& o) const {
  if (!node_) return o;
  if (!o.node_) return *this;
  return Shape(std::make_shared<BinaryNode>(node_, o.node_, Op::Union));
}
Shape Shape::operator&(const Shape& o) const {
  // An empty shape has no node, so the operators settle that case before building one:
  // intersecting with nothing is empty, while a union returns the other side and a subtraction
  // returns the left one.
  if (!node_ || !o.node_) return {};
  return Shape(std::make_shared<BinaryNode>(node_, o.node_, Op::Intersect));
}
Shape Shape::operator-(const Shape& o) const {
  if (!node_ || !o.node_) return *this;
  return Shape(std::make_shared<BinaryNode>(node_, o.node_, Op::Subtract));
}
Shape Shape::SmoothUnion(const Shape& o, float k) const {
  if (!node_) return o;
  if (!o.node_) return *this;
  return Shape(std::make_shared<SmoothUnionNode>(node_, o.node_, k));
}
Shape Shape::Grown(float d) const {
  if (!node_) return {};
  return Shape(std::make_shared<OffsetNode>(node_, d, 0.f));
}
Shape Shape::Outline(float width, float offset) const {
  if (!node_) return {};
  // The half width has a small floor because OffsetNode takes a band of 0 to mean "grown fill", so
  // an outline of width 0 would otherwise fill the whole shape. Ring(c, 10, 4) covers radii 8 to
  // 12.
  return Shape(std::make_shared<OffsetNode>(node_, offset, std::max(width * 0.5f, 1e-3f)));
}
int Shape::complexity() const { return node_ ? node_->cost : 0; }

Shape Shape::Baked(float margin, Box within) const {
  if (!node_) return {};
  // `within` limits the sampled window, so even a half-plane can be baked once it is cut down to a
  // finite area. If the window stays empty, unbounded or above 4096 * 4096 samples, the shape
  // comes back unbaked and draws the same, just without the saving.
  Box w = node_->box.Expanded(margin).Intersect(within);
  if (w.empty() || w.x0 < -1e6f || w.x1 > 1e6f || w.y0 < -1e6f || w.y1 > 1e6f) return *this;
  if ((w.x1 - w.x0) * (w.y1 - w.y0) > 4096.f * 4096.f) return *this;
  return Shape(std::make_shared<BakedNode>(node_, w));
}

Shape Shape::Transformed(Vector2 offset, float deg, float scale, Vector2 pivot) const {
  if (!node_) return {};
  return Shape(std::make_shared<TransformNode>(node_, offset, deg, scale, pivot));
}

// ---------------------------------------------------------------------------------------
// Coverage

void ShapeCoverage(const Shape& shape, int x0, int y0, int w, int h, std::vector<float>& out) {
  out.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0.f);
  if (shape.empty() || w <= 0 || h <= 0) return;
  const Shape::Node& node = *shape.node_;
  Box b = shape.bounds();
  int bx0 = std::max(x0, int(std::floor(b.x0))), by0 = std::max(y0, int(std::floor(b.y0)));
  int bx1 = std::min(x0 + w, int(std::ceil(b.x1))), by1 = std::min(y0 + h, int(std::ceil(b.y1)));
  constexpr int kTile = 8;
  for (int ty = by0; ty < by1; ty += kTile) {
    int ty1 = std::min(ty + kTile, by1);
    for (int tx = bx0; tx < bx1; tx += kTile) {
      int tx1 = std::min(tx + kTile, bx1);
      // The tile's pixel centres lie within `reach` of its middle.
      float hx = float(tx1 - tx - 1) * 0.5f, hy = float(ty1 - ty - 1) * 0.5f;
      // The distance at the middle can differ from that at any pixel centre by at most their
      // separation times the slope; the 0.5 adds the soft edge. A full 8 by 8 tile with slope 1
      // has reach 4.95 + 0.5, about 5.45, so a distance of 6 skips it and -6 fills it with 1.
      float reach = std::sqrt(hx * hx + hy * hy) * node.slope + 0.5f + 1e-3f;
      float d = node.Dist({float(tx + tx1) * 0.5f, float(ty + ty1) * 0.5f});
      if (d >= reach) continue;
      bool full = d <= -reach;
      for (int y = ty; y < ty1; ++y) {
        float* row = out.data() + size_t(y - y0) * size_t(w) - x0;
        for (int x = tx; x < tx1; ++x)
          row[x] = full ? 1.f : std::clamp(0.5f - node.Dist({float(x) + 0.5f, float(y) + 0.5f}), 0.f, 1.f);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Paint

Paint Paint::Linear(Vector2 from, Vector2 to, std::vector<GradientStop> stops) {
  Paint p;
  p.kind_ = Kind::Linear;
  p.a_ = from;
  p.b_ = to - from;
  float l2 = Dot(p.b_, p.b_);
  // When both ends coincide the factor is 0, so t is 0 at every point and the paint is a single
  // colour instead of a division by zero.
  p.invLen2_ = l2 > 0 ? 1.f / l2 : 0.f;
  // A stable sort keeps stops with equal t in the order given. Two at 0.5 therefore make a hard
  // edge: up to 0.5 the ramp runs to the first, beyond it starts from the second.
  std::stable_sort(stops.begin(), stops.end(), [](const GradientStop& x, const GradientStop& y) { return x.t < y.t; });
  p.stops_ = std::move(stops);
  return p;
}

Paint Paint::Radial(Vector2 centre, float radius, std::vector<GradientStop> stops) {
  Paint p;
  p.kind_ = Kind::Radial;
  p.a_ = centre;
  p.radius_ = std::max(radius, 1e-3f);
  std::stable_sort(stops.begin(), stops.end(), [](const GradientStop& x, const GradientStop& y) { return x.t < y.t; });
  p.stops_ = std::move(stops);
  return p;
}

// Positions before the first stop or after the last take that stop's colour; with no stops the
// paint is transparent.
Color Paint::Ramp(float t) const {
  if (stops_.empty()) return Color::clear();
  if (t <= stops_.front().t) return stops_.front().color;
  for (size_t i = 1; i < stops_.size(); ++i) {
    if (t <= stops_[i].t) {
      const GradientStop& s0 = stops_[i - 1];
      const GradientStop& s1 = stops_[i];
      float span = s1.t - s0.t;
      return Mix(s0.color, s1.color, span > 0 ? (t - s0.t) / span : 1.f);
    }
  }
  return stops_.back().color;
}

Color Paint::At(Vector2 p) const {
  switch (kind_) {
    case Kind::Solid: return solid_;
    // The projection times the inverse squared length gives 0 at `from` and 1 at `to`. From x = 10
    // to x = 30, a point at x = 15 gives 5 * 20 / 400 = 0.25.
    case Kind::Linear: return Ramp(Dot(p - a_, b_) * invLen2_);
    case Kind::Radial: return Ramp(Len(p - a_) / radius_);
  }
  return solid_;
}

// ---------------------------------------------------------------------------------------
// Canvas

namespace {

uint8_t To8(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// Box blur of radius r along each row, edges clamped (the value at the edge repeats).
void BoxBlurRows(const float* src, float* dst, int w, int h, int r) {
  const float inv = 1.f / float(2 * r + 1);
  for (int y = 0; y < h; ++y) {
    const float* s = src + size_t(y) * size_t(w);
    float* d = dst + size_t(y) * size_t(w);
    float sum = 0;
    for (int i = -r; i <= r; ++i) sum += s[std::clamp(i, 0, w - 1)];
    for (int i = 0; i < w; ++i) {
      d[i] = sum * inv;
      sum += s[std::min(i + r + 1, w - 1)] - s[std::max(i - r, 0)];
    }
  }
}

// The same down the columns, keeping one running sum per column so rows are read in
// order (much kinder to the cache than walking each column).
void BoxBlurColumns(const float* src, float* dst, int w, int h, int r, std::vector<float>& sums) {
  const float inv = 1.f / float(2 * r + 1);
  sums.assign(size_t(w), 0.f);
  for (int k = -r; k <= r; ++k) {
    const float* s = src + size_t(std::clamp(k, 0, h - 1)) * size_t(w);
    for (int x = 0; x < w; ++x) sums[size_t(x)] += s[x];
  }
  for (int y = 0; y < h; ++y) {
    float* d = dst + size_t(y) * size_t(w);
    const float* add = src + size_t(std::min(y + r + 1, h - 1)) * size_t(w);
    const float* sub = src + size_t(std::max(y - r, 0)) * size_t(w);
    for (int x = 0; x < w; ++x) {
      d[x] = sums[size_t(x)] * inv;
      sums[size_t(x)] += add[x] - sub[x];
    }
  }
}

// Three box passes each way approximate a gaussian of the given sigma.
void Blur(std::vector<float>& m, int w, int h, float sigma) {
  if (sigma <= 0.3f || w <= 0 || h <= 0) return;
  // Solves for the box whose three passes have the wanted variance: (2r + 1)^2 = 4 sigma^2 + 1.
  // Sigma 2 gives (4.12 - 1) / 2 = 1.56, rounded to 2.
  int r = std::max(1, int(std::lround((std::sqrt(4.f * sigma * sigma + 1.f) - 1.f) * 0.5f)));
  std::vector<float> tmp(m.size()), sums;
  for (int pass = 0; pass < 3; ++pass) {
    // Rows go from m to tmp and columns back from tmp to m, so the result is in m after each pass.
    BoxBlurRows(m.data(), tmp.data(), w, h, r);
    BoxBlurColumns(tmp.data(), m.data(), w, h, r, sums);
  }
}

struct Window {
  int x0, y0, w, h;
};

// The pixels of a box around `b`, grown by `margin`, limited to the canvas grown by `margin`.
Window WindowFor(Box b, float margin, int cw, int ch) {
  // Growing the canvas as well keeps the part of a shape just outside it, whose blur can still
  // reach visible pixels. The window may thus start at negative coordinates, and callers must clip
  // before writing.
  Box lim = Box{0, 0, float(cw), float(ch)}.Expanded(margin);
  Box r = b.Expanded(margin).Intersect(lim);
  if (r.empty()) return {0, 0, 0, 0};
  int x0 = int(std::floor(r.x0)), y0 = int(std::floor(r.y0));
  return {x0, y0, int(std::ceil(r.x1)) - x0, int(std::ceil(r.y1)) - y0};
}

}  // namespace

// Negative sizes become 0. The pixel count is taken from w_ and h_, so these must be declared
// before px_ in the class.
Canvas::Canvas(int width, int height) : w_(std::max(width, 0)), h_(std::max(height, 0)), px_(size_t(w_) * size_t(h_)) {}

Rgba8 Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
  return px_[size_t(y) * size_t(w_) + size_t(x)];
}

void Canvas::Set(int x, int y, Rgba8 c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[size_t(y) * size_t(w_) + size_t(x)] = c;
}

void Canvas::Clear(Color c) { std::fill(px_.begin(), px_.end(), Rgba8{To8(c.r), To8(c.g), To8(c.b), To8(c.a)}); }

// Source-over mixing for colours that are not premultiplied. c.a is ignored: callers multiply it
// into `alpha` themselves. `i` is not checked against the buffer.
void Canvas::Blend(size_t i, Color c, float alpha) {
  if (alpha <= 0.f) return;
  Rgba8& d = px_[i];
  // Over an empty pixel the new colour is taken as it is, so a leftover colour under alpha 0 does
  // not tint it. This also keeps the division below away from a zero sum.
  if (alpha >= 1.f || d.a == 0) {
    d = {To8(c.r), To8(c.g), To8(c.b), To8(alpha)};
    return;
  }
  constexpr float k1 = 1.f / 255.f;
  float da = float(d.a) * k1;
  // What remains of the old pixel. Alpha 0.5 over 0.2 keeps 0.1 and gives 0.6 in total, so the new
  // colour weighs 5/6 and the old one 1/6.
  float keep = da * (1.f - alpha);
  float oa = alpha + keep;
  float inv = 1.f / oa;
  d.r = To8((c.r * alpha + float(d.r) * k1 * keep) * inv);
  d.g = To8((c.g * alpha + float(d.g) * k1 * keep) * inv);
  d.b = To8((c.b * alpha + float(d.b) * k1 * keep) * inv);
  d.a = To8(oa);
}

void Canvas::Fill(const Shape& shape, const Paint& paint, float opacity) {
  if (shape.empty() || empty() || opacity <= 0) return;
  Window win = WindowFor(shape.bounds(), 0, w_, h_);
  int x0 = std::max(win.x0, 0), y0 = std::max(win.y0, 0);
  int x1 = std::min(win.x0 + win.w, w_), y1 = std::min(win.y0 + win.h, h_);
  if (x1 <= x0 || y1 <= y0) return;
  std::vector<float> cov;
  ShapeCoverage(shape, x0, y0, x1 - x0, y1 - y0, cov);
  const bool solid = paint.solid();
  // A solid paint gives the same colour at any point, so it is looked up once instead of at each
  // pixel.
  const Color solidColor = solid ? paint.At({}) : Color{};
  for (int y = y0; y < y1; ++y) {
    const float* row = cov.data() + size_t(y - y0) * size_t(x1 - x0);
    for (int x = x0; x < x1; ++x) {
      float c = row[x - x0];
      if (c <= 0.f) continue;
      Color col = solid ? solidColor : paint.At({float(x) + 0.5f, float(y) + 0.5f});
      Blend(size_t(y) * size_t(w_) + size_t(x), col, col.a * c * opacity);
    }
  }
}

void Canvas::Stroke(const Shape& shape, float width, const Paint& paint, float opacity) {
  Fill(shape.Outline(width), paint, opacity);
}

// The shadow is painted under the shape's own area too, not just around it, so it has to be drawn
// before the fill.
void Canvas::Shadow(const Shape& shape, Color color, Vector2 offset, float blur) {
  if (shape.empty() || empty() || color.a <= 0) return;
  Shape moved = shape.Transformed(offset);
  // Leaves room for three box passes, each of which spreads by a radius close to `blur`.
  float margin = 3.f * blur + 2.f;
  Window win = WindowFor(moved.bounds(), margin, w_, h_);
  if (win.w <= 0 || win.h <= 0) return;
  std::vector<float> m;
  ShapeCoverage(moved, win.x0, win.y0, win.w, win.h, m);
  Blur(m, win.w, win.h, blur);
  int x0 = std::max(win.x0, 0), y0 = std::max(win.y0, 0);
  int x1 = std::min(win.x0 + win.w, w_), y1 = std::min(win.y0 + win.h, h_);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      float a = m[size_t(y - win.y0) * size_t(win.w) + size_t(x - win.x0)];
      // Anything at or below 1/512 rounds to 0 in eight bits, so it is skipped.
      if (a > 1.f / 512.f) Blend(size_t(y) * size_t(w_) + size_t(x), color, color.a * a);
    }
}

// Blurs the area outside a moved copy of the shape and keeps what falls inside the original. With
// offset x = 3 the copy uncovers a strip along the low-x edge, and that is where the shadow is
// strongest.
void Canvas::InnerShadow(const Shape& shape, Color color, Vector2 offset, float blur) {
  if (shape.empty() || empty() || color.a <= 0) return;
  // The offset is part of the margin so that the moved copy still fits; the window's border then
  // lies outside the shape, and the blur's edge repeat continues that.
  float margin = 3.f * blur + 2.f + std::max(std::fabs(offset.x), std::fabs(offset.y));
  Window win = WindowFor(shape.bounds(), margin, w_, h_);
  if (win.w <= 0 || win.h <= 0) return;
  std::vector<float> m, inside;
  ShapeCoverage(shape.Transformed(offset), win.x0, win.y0, win.w, win.h, m);
  for (float& v : m) v = 1.f - v;
  Blur(m, win.w, win.h, blur);
  ShapeCoverage(shape, win.x0, win.y0, win.w, win.h, inside);
  int x0 = std::max(win.x0, 0), y0 = std::max(win.y0, 0);
  int x1 = std::min(win.x0 + win.w, w_), y1 = std::min(win.y0 + win.h, h_);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      size_t i = size_t(y - win.y0) * size_t(win.w) + size_t(x - win.x0);
      float a = m[i] * inside[i];
      if (a > 1.f / 512.f) Blend(size_t(y) * size_t(w_) + size_t(x), color, color.a * a);
    }
}

void Canvas::Erase(const Shape& shape, float amount) {
  if (shape.empty() || empty()) return;
  int x0 = 0, y0 = 0, x1 = w_, y1 = h_;
  Box b = shape.bounds();
  x0 = std::max(x0, int(std::floor(b.x0)));
  y0 = std::max(y0, int(std::floor(b.y0)));
  x1 = std::min(x1, int(std::ceil(b.x1)));
  y1 = std::min(y1, int(std::ceil(b.y1)));
  if (x1 <= x0 || y1 <= y0) return;
  std::vector<float> cov;
  ShapeCoverage(shape, x0, y0, x1 - x0, y1 - y0, cov);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      float c = cov[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)] * amount;
      if (c <= 0) continue;
      Rgba8& d = px_[size_t(y) * size_t(w_) + size_t(x)];
      // Only alpha is reduced and the colour stays. Coverage times `amount` is capped at 1, so a
      // large amount cannot turn alpha negative.
      d.a = To8(float(d.a) / 255.f * (1.f - std::min(c, 1.f)));
    }
}

void Canvas::Draw(const Canvas& src, int x, int y, float opacity) {
  for (int sy = 0; sy < src.h_; ++sy) {
    int dy = y + sy;
    if (dy < 0 || dy >= h_) continue;
    for (int sx = 0; sx < src.w_; ++sx) {
      int dx = x + sx;
      if (dx < 0 || dx >= w_) continue;
      Rgba8 s = src.px_[size_t(sy) * size_t(src.w_) + size_t(sx)];
      if (s.a == 0) continue;
      // The source alpha goes in through the `alpha` argument; the 1 in the colour has no effect
      // in Blend.
      Blend(size_t(dy) * size_t(w_) + size_t(dx), {float(s.r) / 255.f, float(s.g) / 255.f, float(s.b) / 255.f, 1},
            float(s.a) / 255.f * opacity);
    }
  }
}

void Canvas::DrawScaled(const Canvas& src, Box dst) {
  if (src.empty() || dst.empty()) return;
  // Source pixels per target pixel: above 1 the image shrinks, below 1 it grows.
  float sx = float(src.w_) / (dst.x1 - dst.x0), sy = float(src.h_) / (dst.y1 - dst.y0);
  int x0 = std::max(0, int(std::floor(dst.x0))), y0 = std::max(0, int(std::floor(dst.y0)));
  int x1 = std::min(w_, int(std::ceil(dst.x1))), y1 = std::min(h_, int(std::ceil(dst.y1)));
  // Premultiplied accumulation so transparent pixels do not darken the edges.
  auto sample = [&](int ix, int iy, float wgt, float acc[4]) {
    Rgba8 p = src.At(std::clamp(ix, 0, src.w_ - 1), std::clamp(iy, 0, src.h_ - 1));
    float a = float(p.a) / 255.f * wgt;
    acc[0] += float(p.r) / 255.f * a;
    acc[1] += float(p.g) / 255.f * a;
    acc[2] += float(p.b) / 255.f * a;
    acc[3] += a;
  };
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      float fx0 = (float(x) - dst.x0) * sx, fx1 = fx0 + sx;
      float fy0 = (float(y) - dst.y0) * sy, fy1 = fy0 + sy;
      if (fx1 <= 0 || fy1 <= 0 || fx0 >= float(src.w_) || fy0 >= float(src.h_)) continue;
      float acc[4] = {0, 0, 0, 0};
      float total = 0;
      // When either axis shrinks, the source pixels under the target pixel are averaged by the
      // area they share with it: 100 pixels drawn over 50 give sx = 2, so two columns per pixel.
      // Otherwise the four nearest are mixed bilinearly.
      if (sx > 1.f || sy > 1.f) {
        for (int iy = std::max(0, int(fy0)); iy < std::min(src.h_, int(std::ceil(fy1))); ++iy)
          for (int ix = std::max(0, int(fx0)); ix < std::min(src.w_, int(std::ceil(fx1))); ++ix) {
            float wx = std::min(fx1, float(ix + 1)) - std::max(fx0, float(ix));
            float wy = std::min(fy1, float(iy + 1)) - std::max(fy0, float(iy));
            if (wx <= 0 || wy <= 0) continue;
            sample(ix, iy, wx * wy, acc);
            total += wx * wy;
          }
      } else {
        // The half pixel converts to sample positions at pixel centres. At sx = 0.5 the first
        // pixel has cx = -0.25, so ix = -1 and tx = 0.75; `sample` clamps -1 to column 0, which
        // repeats the edge.
        float cx = (fx0 + fx1) * 0.5f - 0.5f, cy = (fy0 + fy1) * 0.5f - 0.5f;
        int ix = int(std::floor(cx)), iy = int(std::floor(cy));
        float tx = cx - float(ix), ty = cy - float(iy);
        sample(ix, iy, (1 - tx) * (1 - ty), acc);
        sample(ix + 1, iy, tx * (1 - ty), acc);
        sample(ix, iy + 1, (1 - tx) * ty, acc);
        sample(ix + 1, iy + 1, tx * ty, acc);
        total = 1;
      }
      if (total <= 0 || acc[3] <= 0) continue;
      // Alpha is averaged over the whole area, transparent pixels included, while the colour below
      // is divided by the summed alpha to undo the premultiplying.
      float a = acc[3] / total;
      Blend(size_t(y) * size_t(w_) + size_t(x), {acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], 1}, a);
    }
}

uint64_t Canvas::Hash() const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  // The size goes in first, byte by byte from the lowest, so blank canvases of 2 by 8 and 4 by 4
  // are fed in differently although their pixels match.
  for (int v : {w_, h_})
    for (int i = 0; i < 4; ++i) mix(uint8_t(unsigned(v) >> (8 * i)));
  const uint8_t* p = data();
  for (size_t i = 0; i < px_.size() * 4; ++i) mix(p[i]);
  return h;
}

}  // namespace platform
