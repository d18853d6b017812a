#pragma once
// A CPU raster for the pictures the game draws in code at start-up (no SDL in here).
//
// Pixels are RGBA8 with STRAIGHT alpha (colour channels are not multiplied by alpha), rows
// from the top, x to the right, y down; the centre of pixel (x, y) is at (x + 0.5, y + 0.5).
// Angles are in degrees and turn clockwise on screen (from +x towards +y, y being down).
//
// Shapes are signed distance functions: negative inside, positive outside, in pixels.
// Anti-aliasing is analytic: a pixel is covered by clamp(0.5 - distance, 0, 1). Because a
// shape is a distance, it can be grown, rounded, turned into an outline, combined with
// others (union, intersection, difference, smooth union) and blurred into a shadow or glow
// without losing its soft edge. Fills are source-over.
#include "platform/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Shape;
void ShapeCoverage(const Shape& shape, int x0, int y0, int w, int h, std::vector<float>& out);

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

// 0xRRGGBB to a colour.
constexpr Color Rgb(uint32_t hex, float alpha = 1.f) {
  return {float((hex >> 16) & 0xff) / 255.f, float((hex >> 8) & 0xff) / 255.f, float(hex & 0xff) / 255.f, alpha};
}
Color Mix(Color a, Color b, float t);            // straight-alpha lerp, t in [0, 1]
Color Lighten(Color c, float amount);            // towards white by amount
Color Darken(Color c, float amount);             // towards black by amount
constexpr Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Axis-aligned box in pixels, [x0, x1) x [y0, y1).
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return !(x1 > x0 && y1 > y0); }
  Box Expanded(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
  Box Intersect(const Box& o) const;
  Box Union(const Box& o) const;
  static Box Everything() { return {-1e7f, -1e7f, 1e7f, 1e7f}; }
};

enum class FillRule { NonZero, EvenOdd };

// A region of the plane as a signed distance. Cheap to copy (shared, immutable nodes).
// An empty Shape covers nothing.
class Shape {
 public:
  struct Node;
  Shape() = default;

  // Signed distance in pixels at p (positive infinity-like for the empty shape).
  float Distance(Vector2 p) const;
  // A box outside of which the shape covers nothing (already includes the soft edge).
  Box bounds() const;
  bool empty() const { return node_ == nullptr; }

  static Shape Circle(Vector2 centre, float radius);
  static Shape Ellipse(Vector2 centre, Vector2 radii);
  // A band of `width` centred on the circle of `radius`.
  static Shape Ring(Vector2 centre, float radius, float width);
  static Shape Rectangle(Vector2 min, Vector2 max);
  static Shape RoundedRect(Vector2 min, Vector2 max, float cornerRadius);
  // Any simple or self-crossing polygon, convex or concave.
  static Shape Polygon(std::vector<Vector2> points, FillRule rule = FillRule::NonZero);
  // First corner at rotationDeg (0 = pointing right, -90 = pointing up).
  static Shape RegularPolygon(Vector2 centre, float radius, int sides, float rotationDeg = -90);
  static Shape Star(Vector2 centre, float outerRadius, float innerRadius, int points, float rotationDeg = -90);
  // Thick line with round caps.
  static Shape Line(Vector2 a, Vector2 b, float width);
  // Thick polyline with round joins and caps.
  static Shape Polyline(std::vector<Vector2> points, float width, bool closed = false);
  // Thick arc with round caps, from startDeg turning sweepDeg (either sign).
  static Shape Arc(Vector2 centre, float radius, float startDeg, float sweepDeg, float width);
  // A filled wedge of a disc.
  static Shape Pie(Vector2 centre, float radius, float startDeg, float sweepDeg);
  // Everything on the side of the line through `point` that `outward` points away from.
  static Shape HalfPlane(Vector2 point, Vector2 outward);

  Shape operator|(const Shape& o) const;  // union
  Shape operator&(const Shape& o) const;  // intersection
  Shape operator-(const Shape& o) const;  // difference
  // Union with a blend of radius k between the two (blobs, jelly).
  Shape SmoothUnion(const Shape& o, float k) const;
  // Edge moved outwards by d (inwards when negative); outward growth rounds corners.
  Shape Grown(float d) const;
  // A band of `width` along the edge, shifted outwards by `offset` (negative: inside).
  Shape Outline(float width, float offset = 0) const;
  // The same shape with its distances sampled once over its box grown by `margin` (and
  // limited to `within`): much cheaper to draw many times when it is complex. Exact at
  // pixel centres, bilinear between them, the original shape outside the window.
  Shape Baked(float margin, Box within = Box::Everything()) const;
  // Rough cost of one distance query (number of edges and parts); 0 when empty.
  int complexity() const;
  // Scale about `pivot`, then turn about it, then move by `offset`.
  Shape Transformed(Vector2 offset, float rotationDeg = 0, float scale = 1, Vector2 pivot = {}) const;

 private:
  friend void ShapeCoverage(const Shape&, int, int, int, int, std::vector<float>&);
  explicit Shape(std::shared_ptr<const Node> n) : node_(std::move(n)) {}
  std::shared_ptr<const Node> node_;
};

struct GradientStop {
  float t = 0;
  Color color;
};

// What a fill puts down: a solid colour or a linear or radial gradient (clamped at the ends).
class Paint {
 public:
  Paint() = default;
  Paint(Color c) : kind_(Kind::Solid), solid_(c) {}  // NOLINT: a colour is a paint
  static Paint Linear(Vector2 from, Vector2 to, std::vector<GradientStop> stops);
  static Paint Radial(Vector2 centre, float radius, std::vector<GradientStop> stops);
  // Shorthand for two-stop gradients.
  static Paint Linear(Vector2 from, Vector2 to, Color a, Color b) { return Linear(from, to, {{0, a}, {1, b}}); }
  static Paint Radial(Vector2 centre, float radius, Color a, Color b) { return Radial(centre, radius, {{0, a}, {1, b}}); }

  Color At(Vector2 p) const;
  bool solid() const { return kind_ == Kind::Solid; }

 private:
  enum class Kind { Solid, Linear, Radial };
  Color Ramp(float t) const;
  Kind kind_ = Kind::Solid;
  Color solid_ = Color::clear();
  Vector2 a_, b_;
  float invLen2_ = 0, radius_ = 1;
  std::vector<GradientStop> stops_;
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height);  // transparent

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ == 0 || h_ == 0; }
  Vector2 size() const { return {float(w_), float(h_)}; }
  Vector2 centre() const { return {float(w_) * 0.5f, float(h_) * 0.5f}; }
  const std::vector<Rgba8>& pixels() const { return px_; }
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(px_.data()); }
  Rgba8 At(int x, int y) const;  // transparent outside
  void Set(int x, int y, Rgba8 c);
  void Clear(Color c = Color::clear());

  // Source-over fill of a shape.
  void Fill(const Shape& shape, const Paint& paint, float opacity = 1.f);
  // Outline of `width` centred on the shape's edge.
  void Stroke(const Shape& shape, float width, const Paint& paint, float opacity = 1.f);
  // Soft shadow or glow: the shape's mask blurred (gaussian-like, `blur` ~ sigma in pixels),
  // moved by offset, in `color` (its alpha scales the result), composited source-over like
  // any fill; draw it before the shape that casts it.
  void Shadow(const Shape& shape, Color color, Vector2 offset, float blur);
  void Glow(const Shape& shape, Color color, float blur) { Shadow(shape, color, {}, blur); }
  // A soft shade inside the shape along its edge, as if lit from -offset: the outside of
  // the shape blurred, moved by offset and clipped to the shape. Gives rims and bevels.
  void InnerShadow(const Shape& shape, Color color, Vector2 offset, float blur);
  // Destination-out: removes coverage (holes, cut-outs).
  void Erase(const Shape& shape, float amount = 1.f);
  // Source-over of another canvas with its top-left corner at (x, y).
  void Draw(const Canvas& src, int x, int y, float opacity = 1.f);
  // Source-over of another canvas resampled (area average when shrinking, bilinear when
  // growing) into the box dst.
  void DrawScaled(const Canvas& src, Box dst);

  // FNV-1a over size and pixels: equal pictures give equal hashes.
  uint64_t Hash() const;

 private:
  // Source-over of one straight-alpha colour at coverage `alpha` onto pixel i.
  void Blend(size_t i, Color c, float alpha);
  int w_ = 0, h_ = 0;
  std::vector<Rgba8> px_;
};

// Coverage of a shape over a pixel window [x0, x0 + w) x [y0, y0 + h) of the plane,
// row-major, written to `out`. Exposed for the blur and for tests.
void ShapeCoverage(const Shape& shape, int x0, int y0, int w, int h, std::vector<float>& out);

}  // namespace platform
