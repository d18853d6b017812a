/*
 * Builds silhouettes as geometric shapes and paints them in layers on a canvas, where later layers
 * cover earlier ones. A colour number is wrapped into the table's range and picks both a display
 * colour and an outline. An outline then goes through shadow, rim, body and shading in that order,
 * with most widths scaled from one radius so that small and large pictures look alike. Labels take
 * a similar path: strokes are joined into one shape, which gets a shadow, a rim and a fill.
 * Nothing is kept between calls. Angles are in degrees, and y grows downwards.
 */
#include "art/ArtStyle.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The order must match the cases in ItemShape, or the names here would disagree with the
// silhouettes drawn.
const ItemColorInfo kColors[kItemColorCount] = {
    {Rgb(0xe8363f), "red", "heart"},
    {Rgb(0xffc21c), "yellow", "star"},
    {Rgb(0x4cc53a), "green", "leaf"},
    {Rgb(0x2f74ea), "blue", "drop"},
    {Rgb(0xa24ee0), "purple", "hexagon"},
    {Rgb(0x1fcfc6), "teal", "square"},
};

// Points along an arc, appended to `pts`.
void ArcPoints(std::vector<Vector2>& pts, Vector2 c, Vector2 r, float startDeg, float sweepDeg, int steps = 0) {
  // Without a step count there is one step per 8 degrees and at least 6. A sweep of 200 gives 25
  // steps, and 26 points because both ends are included.
  if (steps <= 0) steps = std::max(6, int(std::fabs(sweepDeg) / 8.f));
  for (int i = 0; i <= steps; ++i) {
    float a = (startDeg + sweepDeg * float(i) / float(steps)) * kPi / 180.f;
    pts.push_back({c.x + r.x * std::cos(a), c.y + r.y * std::sin(a)});
  }
}

}  // namespace

const ItemColorInfo& ItemColor(int c) {
  // A negative number has a negative remainder in C++, so the count is added before the second
  // remainder: -1 becomes 5 and 6 becomes 0.
  int i = ((c % kItemColorCount) + kItemColorCount) % kItemColorCount;
  return kColors[i];
}

// Parts narrower than 2r vanish in the shrink and do not come back, so r must stay below half the
// thinnest part worth keeping.
Shape Rounded(const Shape& s, float r) { return s.Grown(-r).Grown(r); }

Shape HeartShape(Vector2 centre, float radius) {
  // The classic parametric heart: 32 wide, from y = -17 (tip) to about 12 (lobes).
  std::vector<Vector2> pts;
  const int n = 84;
  // The curve reaches 16 to either side of its axis, so this makes the half width equal to radius.
  float k = radius / 16.f;
  for (int i = 0; i < n; ++i) {
    float t = 2.f * kPi * float(i) / float(n);
    float s = std::sin(t);
    float x = 16.f * s * s * s;
    float y = 13.f * std::cos(t) - 5.f * std::cos(2 * t) - 2.f * std::cos(3 * t) - std::cos(4 * t);
    // Adding 2.5 centres the height: -17 to 12 becomes -14.5 to 14.5. The minus sign sets the
    // heart upright, since y grows downwards.
    pts.push_back({centre.x + x * k, centre.y - (y + 2.5f) * k});
  }
  return Rounded(Shape::Polygon(std::move(pts)), radius * 0.08f);
}

Shape LeafShape(Vector2 centre, float radius, float angleDeg) {
  // Here a is half the length and b half the width of a lens cut by two equal circles. Centres d
  // off the axis with radius b + d give a half width of rho - d = b and put the tips at sqrt(rho *
  // rho - d * d) = a. For radius 10, a = 11.2, b = 6, d is about 7.45 and rho about 13.45.
  float a = radius * 1.12f, b = radius * 0.6f;
  float d = (a * a - b * b) / (2.f * b);
  float rho = b + d;
  Shape lens = Shape::Circle({centre.x, centre.y - d}, rho) & Shape::Circle({centre.x, centre.y + d}, rho);
  return Rounded(lens, radius * 0.05f).Transformed({}, angleDeg, 1.f, centre);
}

Shape DropShape(Vector2 centre, float radius) {
  Vector2 c{centre.x, centre.y + 0.24f * radius};
  float r = 0.78f * radius;
  Vector2 tip{centre.x, centre.y - 1.02f * radius};
  float dist = c.y - tip.y;
  // The straight sides must meet the circle without a kink, so they touch it where cos(beta) = r /
  // dist. That is 0.78 / 1.26 at any size, so beta is about 52 degrees and the arc sweeps the
  // remaining 256 or so.
  float beta = std::acos(r / dist) * 180.f / kPi;
  std::vector<Vector2> pts{tip};
  ArcPoints(pts, c, {r, r}, -90.f + beta, 360.f - 2.f * beta, 56);
  return Rounded(Shape::Polygon(std::move(pts)), radius * 0.06f);
}

Shape ItemShape(int c, Vector2 centre, float r) {
  // Wrapped as in ItemColor, so default is reached for 5 alone.
  switch (((c % kItemColorCount) + kItemColorCount) % kItemColorCount) {
    case 0: return HeartShape({centre.x, centre.y + 0.02f * r}, r * 1.0f);
    case 1: return Rounded(Shape::Star({centre.x, centre.y + 0.1f * r}, r * 1.1f, r * 0.54f, 5), r * 0.16f);
    case 2: return LeafShape(centre, r);
    case 3: return DropShape(centre, r * 1.03f);
    case 4: return Rounded(Shape::RegularPolygon(centre, r * 0.99f, 6, -90.f), r * 0.12f);
    default: return Shape::RoundedRect({centre.x - 0.88f * r, centre.y - 0.88f * r}, {centre.x + 0.88f * r, centre.y + 0.88f * r}, 0.3f * r);
  }
}

namespace {
// Complex outlines are sampled once: the look below asks for them a dozen times.
Shape ForDrawing(const Shape& s, const Canvas& c, float r) {
  // Below this complexity the exact shape is kept. Otherwise the samples cover this canvas plus 4
  // px, so the result should not be reused on a larger one.
  if (s.complexity() < 12) return s;
  return s.Baked(0.5f * r + 8.f, Box{0, 0, float(c.width()), float(c.height())}.Expanded(4.f));
}
}  // namespace

void DrawGlossy(Canvas& c, const Shape& original, Color base, float r, const GlossOptions& o) {
  Shape shape = ForDrawing(original, c, r);
  Box b = shape.bounds();
  float top = b.y0 + 1, bottom = b.y1 - 1;
  Color dark = platform::Darken(base, 0.55f);
  // The floor keeps the rim visible on small shapes: at r = 11 an outline of 0.07 would give just
  // 0.77 px.
  float ow = std::max(1.5f, o.outline * r);
  if (o.shadow > 0)
    c.Shadow(shape.Grown(ow * 0.5f), Color{0.08f, 0.03f, 0.16f, 0.42f * o.shadow}, {0, 0.09f * r}, 0.07f * r);
  // Rim: a darker band just outside the body.
  c.Fill(shape.Grown(ow), Paint::Linear({0, top}, {0, bottom}, platform::Darken(base, 0.35f), dark));
  // The rim was filled under the whole body, not just around it, so a jelly body lets that darker
  // colour show through.
  float bodyAlpha = o.jelly ? 0.82f : 1.f;
  c.Fill(shape,
         Paint::Linear({0, top}, {0, bottom},
                       {{0.f, platform::WithAlpha(platform::Lighten(base, 0.38f), bodyAlpha)},
                        {0.45f, platform::WithAlpha(base, bodyAlpha)},
                        {1.f, platform::WithAlpha(platform::Darken(base, 0.22f), bodyAlpha)}}));
  DrawShading(c, shape, base, r, o);
}

void DrawShading(Canvas& c, const Shape& original, Color base, float r, const GlossOptions& o) {
  Shape shape = ForDrawing(original, c, r);
  Box b = shape.bounds();
  float top = b.y0 + 1, bottom = b.y1 - 1, left = b.x0 + 1, right = b.x1 - 1;
  // Shade along the lower edge and light along the upper one: the body looks rounded.
  c.InnerShadow(shape, platform::WithAlpha(platform::Darken(base, 0.5f), 0.55f), {0, -0.14f * r}, 0.1f * r);
  c.InnerShadow(shape, Color{1, 1, 1, 0.55f}, {0, 0.07f * r}, 0.045f * r);
  if (o.gloss > 0) {
    float cx = left + (right - left) * 0.38f, cy = top + (bottom - top) * 0.24f;
    // Cutting the tilted spot with the shrunken shape keeps the highlight 0.12 r clear of the
    // edge, even on narrow outlines.
    Shape spot = Shape::Ellipse({cx, cy}, {0.42f * r, 0.22f * r}).Transformed({}, -24.f, 1.f, {cx, cy}) &
                 shape.Grown(-0.12f * r);
    float a = (o.jelly ? 0.85f : 0.7f) * o.gloss;
    c.Fill(spot, Paint::Linear({0, cy - 0.22f * r}, {0, cy + 0.22f * r}, Color{1, 1, 1, a}, Color{1, 1, 1, 0.05f}));
    Vector2 dot{left + (right - left) * 0.2f, top + (bottom - top) * 0.42f};
    c.Fill(Shape::Circle(dot, 0.06f * r) & shape.Grown(-0.1f * r), Color{1, 1, 1, 0.55f * o.gloss});
  }
}

void DrawTwinkle(Canvas& c, Vector2 at, float size, float alpha) {
  c.Glow(Shape::Circle(at, size * 0.25f), Color{1, 1, 1, 0.6f * alpha}, size * 0.25f);
  Shape star = Shape::Star(at, size, size * 0.2f, 4, -90.f);
  c.Fill(star, Paint::Radial(at, size, Color{1, 1, 1, alpha}, Color{1, 1, 0.85f, 0.4f * alpha}));
}

// Joins the strokes into one shape, so a rim grown from it later runs round the whole glyph. A
// character without a case takes up 0.62 h and draws nothing; empty text gives an empty shape.
Shape TextShape(const std::string& text, Vector2 centre, float h, float stroke) {
  // Each glyph is a few strokes in a box 0.62 h wide and h high (y down).
  auto glyphWidth = [](char ch) { return ch == '1' ? 0.42f : (ch == 'x' ? 0.52f : (ch == '-' ? 0.45f : 0.62f)); };
  const float gap = 0.14f;
  float total = 0;
  for (char ch : text) total += glyphWidth(ch) + gap;
  // No gap follows the last glyph. "+5" totals 0.62 + 0.14 + 0.62 = 1.38, so at h = 20 it starts
  // 13.8 px left of the centre.
  total -= gap;
  float x = centre.x - total * h * 0.5f;
  float y = centre.y - h * 0.5f;
  Shape out;
  for (char ch : text) {
    // Maps fractions of the glyph box to pixels from the current x, which is why x advances after
    // the strokes are built.
    auto P = [&](float u, float v) { return Vector2{x + u * h, y + v * h}; };
    auto line = [&](std::vector<Vector2> pts) { out = out | Shape::Polyline(std::move(pts), stroke); };
    // Points already in pts become a lead-in to the arc within one polyline: in '5' the bar and
    // stem run straight into the bowl.
    auto arc = [&](std::vector<Vector2> pts, float u, float v, float ru, float rv, float a0, float sweep) {
      ArcPoints(pts, P(u, v), {ru * h, rv * h}, a0, sweep);
      out = out | Shape::Polyline(std::move(pts), stroke);
    };
    float w = glyphWidth(ch);
    switch (ch) {
      case '0': out = out | Shape::Ellipse(P(0.31f, 0.5f), {0.25f * h, 0.45f * h}).Outline(stroke); break;
      case '1': line({P(0.05f, 0.22f), P(0.28f, 0.05f), P(0.28f, 0.95f)}); break;
      case '2': {
        std::vector<Vector2> pts;
        ArcPoints(pts, P(0.31f, 0.3f), {0.24f * h, 0.24f * h}, -165.f, 200.f);
        pts.push_back(P(0.06f, 0.95f));
        pts.push_back(P(0.58f, 0.95f));
        line(std::move(pts));
        break;
      }
      case '3':
        arc({}, 0.3f, 0.27f, 0.22f, 0.22f, -160.f, 250.f);
        arc({}, 0.3f, 0.7f, 0.26f, 0.25f, -90.f, 255.f);
        break;
      case '4': line({P(0.46f, 0.95f), P(0.46f, 0.05f), P(0.04f, 0.68f), P(0.6f, 0.68f)}); break;
      case '5': arc({P(0.55f, 0.05f), P(0.14f, 0.05f), P(0.1f, 0.45f)}, 0.31f, 0.66f, 0.27f, 0.29f, -128.f, 262.f); break;
      case '6':
        out = out | Shape::Circle(P(0.32f, 0.68f), 0.26f * h).Outline(stroke);
        line({P(0.5f, 0.05f), P(0.08f, 0.6f)});
        break;
      case '7': line({P(0.04f, 0.05f), P(0.58f, 0.05f), P(0.22f, 0.95f)}); break;
      case '8':
        out = out | Shape::Circle(P(0.31f, 0.27f), 0.2f * h).Outline(stroke);
        out = out | Shape::Circle(P(0.31f, 0.71f), 0.25f * h).Outline(stroke);
        break;
      case '9':
        out = out | Shape::Circle(P(0.3f, 0.32f), 0.26f * h).Outline(stroke);
        line({P(0.54f, 0.4f), P(0.14f, 0.95f)});
        break;
      case '+':
        line({P(0.05f, 0.52f), P(0.57f, 0.52f)});
        line({P(0.31f, 0.26f), P(0.31f, 0.78f)});
        break;
      case '-': line({P(0.05f, 0.52f), P(0.4f, 0.52f)}); break;
      case 'x':
        line({P(0.04f, 0.34f), P(0.48f, 0.88f)});
        line({P(0.48f, 0.34f), P(0.04f, 0.88f)});
        break;
      default: break;
    }
    x += (w + gap) * h;
  }
  return out;
}

void DrawLabel(Canvas& c, const std::string& text, Vector2 centre, float height, Color fill, Color rim) {
  // At height 40 the stroke is 8, the rim reaches 4.4 px beyond it and the shadow shape 4.8 px.
  float stroke = height * 0.2f;
  Shape s = TextShape(text, centre, height, stroke);
  c.Shadow(s.Grown(stroke * 0.6f), Color{0, 0, 0, 0.35f}, {0, height * 0.06f}, height * 0.05f);
  c.Fill(s.Grown(stroke * 0.55f), rim);
  c.Fill(s, Paint::Linear({0, centre.y - height * 0.5f}, {0, centre.y + height * 0.5f}, fill, platform::Darken(fill, 0.12f)));
}

}  // namespace art
