// Cells, block layers and the furniture of the field. All are drawn for a 128 px cell.
#include "art/ArtStyle.h"
#include "art/Pictures.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The layouts below are in pixels of this cell, so many fixed coordinates depend on it being 128.
constexpr float S = float(kCellPx);

// A fixed little generator for sprinkles and grains: the same dots on every build.
struct Dots {
  uint32_t s;
  explicit Dots(uint32_t seed) : s(seed) {}
  float Next() {
    // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same sequence on any
    // platform.
    s = s * 1664525u + 1013904223u;
    // Keeps the upper 24 bits, which a float holds exactly, so the result is at least 0 and stays
    // below 1 instead of rounding up to it.
    return float(s >> 8) / float(1u << 24);
  }
};

// Angles turn clockwise on screen because y grows downwards: 0 points right and -90 points up.
Vector2 Polar(Vector2 c, float r, float deg) {
  float a = deg * kPi / 180.f;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

Shape Tile(float inset, float radius, float bottomInset = -1) {
  // A negative bottomInset means the bottom gets the same inset as the other sides.
  if (bottomInset < 0) bottomInset = inset;
  return Shape::RoundedRect({inset, inset}, {S - inset, S - bottomInset}, radius);
}

// A slab seen slightly from above: `layers` slabs stacked, their sides showing as bands
// below the top face, so more layers look thicker. Returns the top face.
Shape DrawStack(Canvas& c, int layers, Color top, Color side, float inset, float radius) {
  const float lift = 7.f;
  Shape whole = Tile(inset, radius);
  c.Shadow(whole, Color{0.05f, 0.02f, 0.12f, 0.45f}, {0, 3}, 3.f);
  c.Fill(whole.Grown(1.5f), Darken(side, 0.45f));
  c.Fill(whole, Paint::Linear({0, S * 0.5f}, {0, S - inset}, Lighten(side, 0.1f), Darken(side, 0.1f)));
  // A layer takes 7 px from the face. With inset 5 and two layers the face ends at 109 and the one
  // seam lies at 116, while the slab still ends at 123.
  float faceBottom = S - inset - lift * float(layers);
  // Seams between the layers' sides.
  for (int i = 1; i < layers; ++i) {
    float y = faceBottom + lift * float(i);
    // A dark line with a light one right under it reads as a groove. Cutting both with the slab
    // stops them sticking out at its rounded lower corners.
    c.Fill(Shape::Rectangle({inset + 2, y - 1.2f}, {S - inset - 2, y + 0.3f}) & whole, WithAlpha(Darken(side, 0.5f), 0.8f));
    c.Fill(Shape::Rectangle({inset + 2, y + 0.3f}, {S - inset - 2, y + 1.5f}) & whole, WithAlpha(Lighten(side, 0.35f), 0.6f));
  }
  Shape face = Shape::RoundedRect({inset, inset}, {S - inset, faceBottom}, radius);
  c.Fill(face.Grown(1.f), WithAlpha(Darken(side, 0.3f), 0.8f));
  c.Fill(face, Paint::Linear({0, inset}, {0, faceBottom}, Lighten(top, 0.18f), top));
  c.InnerShadow(face, Color{1, 1, 1, 0.45f}, {0, 3}, 2.f);
  return face;
}

}  // namespace

Canvas PaintCell(int parity) {
  Canvas c(kCellPx, kCellPx);
  Color base = parity ? Rgb(0x3a4480, 0.78f) : Rgb(0x2c3468, 0.78f);
  // The square runs to the canvas edges without rounding, so cells set side by side leave no gap.
  // Its alpha of 0.78 lets the background show through.
  c.Fill(Shape::Rectangle({0, 0}, {S, S}), base);
  c.Fill(Shape::RoundedRect({3, 3}, {S - 3, S - 3}, 10),
         Paint::Radial({S * 0.5f, S * 0.4f}, S * 0.75f, Color{1, 1, 1, 0.07f}, Color{1, 1, 1, 0.f}));
  return c;
}

Canvas PaintSugar(int layers) {
  Canvas c(kCellPx, kCellPx);
  Color sugar = Rgb(0xf7b6d2), side = Rgb(0xd9779f);
  Shape face = DrawStack(c, layers, sugar, side, 5.f, 18.f);
  // Sugar grains and a sparkle.
  Dots dots(17u + uint32_t(layers));
  for (int i = 0; i < 46; ++i) {
    Vector2 p{10 + dots.Next() * (S - 20), 10 + dots.Next() * (S - 30)};
    float r = 1.2f + dots.Next() * 1.8f;
    // Distance is negative inside a shape. A grain's radius stays below 3, so a centre at least 3
    // px inside keeps the whole grain on the face. Grains dropped here are not replaced, so fewer
    // than 46 may appear, and they skip the colour draw below, which shifts the numbers later
    // grains get.
    if (face.Distance(p) > -3) continue;
    c.Fill(Shape::Circle(p, r), dots.Next() < 0.5f ? Color{1, 1, 1, 0.85f} : WithAlpha(Darken(sugar, 0.2f), 0.6f));
  }
  DrawTwinkle(c, {S * 0.72f, S * 0.26f}, 9.f, 0.9f);
  return c;
}

Canvas PaintWire() {
  Canvas c(kCellPx, kCellPx);
  // A cage of diagonal wires with bolts where they cross; the item shows between them.
  Shape clip = Tile(4, 14);
  Shape wires;
  for (int i = -3; i <= 3; ++i) {
    float o = float(i) * 42.f + S * 0.5f;
    // The wires start and end 8 px beyond the canvas so that their ends stay out of sight. Seven
    // offsets in either direction are enough to reach the corners: at i = 3 the falling wire still
    // passes through (126, 0).
    wires = wires | Shape::Line({o - S * 0.5f - 8, S * 0.5f - S * 0.5f - 8}, {o + S * 0.5f + 8, S + 8}, 4.5f) |
            Shape::Line({o + S * 0.5f + 8, -8}, {o - S * 0.5f - 8, S + 8}, 4.5f);
  }
  wires = wires & clip;
  Shape frame = Tile(4, 14).Outline(7.f, -3.5f);
  c.Shadow(wires | frame, Color{0, 0, 0, 0.45f}, {0, 3}, 2.f);
  // Wires and frame are outlined as one shape; outlined separately, dark lines would cut across
  // the places where they join.
  c.Fill((wires | frame).Grown(1.5f), Rgb(0x2a2d3a));
  c.Fill(wires | frame, Paint::Linear({0, 0}, {S, S}, Rgb(0xe8ecf4), Rgb(0x8890a8)));
  // The overlap with a copy moved up and left leaves the lower right edge of the rising wires
  // unlit, which makes them look round.
  c.Fill(wires.Transformed({-1, -1}) & wires, Color{1, 1, 1, 0.35f});
  // Bolts where the wires cross (every 21 px along both diagonals from the middle).
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j) {
      // Falling wire a and rising wire b cross at 64 + 21(a + b) across and 64 + 21(b - a) down.
      // Those two multiples are both even or both odd, so grid points with an odd sum have no
      // crossing.
      if ((i + j) % 2 != 0) continue;
      Vector2 p{S * 0.5f + float(i) * 21.f, S * 0.5f + float(j) * 21.f};
      // Drops bolts too close to the frame. Index 3 lands at 127, outside the tile, while index 2
      // lands at 106, so 13 bolts remain.
      if (clip.Distance(p) > -8) continue;
      c.Fill(Shape::Circle(p, 4.f).Grown(1.2f), Rgb(0x2a2d3a));
      c.Fill(Shape::Circle(p, 4.f), Paint::Radial(p - Vector2{1.2f, 1.2f}, 5.f, Rgb(0xffffff), Rgb(0x9aa0b8)));
    }
  return c;
}

Canvas PaintSolid(int layers) {
  Canvas c(kCellPx, kCellPx);
  // Any count above one takes the darker colours; beyond that, more layers just thicken the sides.
  Color top = layers > 1 ? Rgb(0x6a3c22) : Rgb(0x8a5532), side = layers > 1 ? Rgb(0x4a2814) : Rgb(0x5e361c);
  Shape face = DrawStack(c, layers, top, side, 4.f, 14.f);
  // Chocolate squares pressed into the top.
  platform::Box b = face.bounds();
  // Half the face in each direction, after taking one pixel off each side of the bounds. The 7 px
  // margins below then leave 14 px between neighbouring squares.
  float w = (b.x1 - b.x0 - 2) / 2.f, h = (b.y1 - b.y0 - 2) / 2.f;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      Vector2 mn{b.x0 + 1 + float(i) * w + 7, b.y0 + 1 + float(j) * h + 7};
      Vector2 mx{b.x0 + 1 + float(i + 1) * w - 7, b.y0 + 1 + float(j + 1) * h - 7};
      Shape sq = Shape::RoundedRect(mn, mx, 6);
      c.Fill(sq.Grown(2), WithAlpha(Darken(top, 0.4f), 0.7f));
      c.Fill(sq, Paint::Linear({0, mn.y}, {0, mx.y}, Lighten(top, 0.22f), Darken(top, 0.05f)));
      c.InnerShadow(sq, Color{1, 1, 1, 0.3f}, {0, 2}, 1.5f);
    }
  if (layers > 1) {  // a crack-free, riveted look for the doubled block
    // These centres fall on the outer corners of the pressed squares, so the rivets have to be
    // painted after them.
    for (Vector2 p : {Vector2{b.x0 + 8, b.y0 + 8}, Vector2{b.x1 - 8, b.y0 + 8}, Vector2{b.x0 + 8, b.y1 - 8}, Vector2{b.x1 - 8, b.y1 - 8}}) {
      c.Fill(Shape::Circle(p, 4.f).Grown(1), Rgb(0x2a1408));
      c.Fill(Shape::Circle(p, 4.f), Paint::Radial(p - Vector2{1, 1}, 5.f, Rgb(0xf0d0a0), Rgb(0xa07040)));
    }
  }
  return c;
}

Canvas PaintThriving() {
  Canvas c(kCellPx, kCellPx);
  // A clump of moss that spreads: blobs of green with leaves.
  Shape clump;
  const Vector2 blobs[] = {{40, 46}, {84, 42}, {64, 70}, {36, 88}, {92, 86}, {64, 100}};
  const float radii[] = {30, 30, 34, 26, 26, 22};
  // The smooth union melts the circles into one another over about 12 px, where a plain union
  // would leave sharp creases. Blobs and radii are paired by index and must keep the same length
  // as the loop count.
  for (int i = 0; i < 6; ++i) clump = clump.SmoothUnion(Shape::Circle(blobs[i], radii[i]), 12.f);
  // Blending can bulge beyond the circles, so the clump is cut back to the cell.
  clump = clump & Tile(2, 20);
  DrawGlossy(c, clump, Rgb(0x3fa33a), 60.f, {.outline = 0.05f, .gloss = 0.5f});
  // A soft light patch up and left of each blob's centre brings back the separate lumps that the
  // union merged. Shrinking the clump by 4 keeps the patches off the rim.
  for (int i = 0; i < 6; ++i)
    c.Fill(Shape::Circle(blobs[i] - Vector2{4, 6}, radii[i] * 0.55f) & clump.Grown(-4),
           Paint::Radial(blobs[i] - Vector2{6, 8}, radii[i] * 0.6f, Color{1, 1, 1, 0.25f}, Color{1, 1, 1, 0}));
  const Vector2 leaves[] = {{30, 30}, {96, 28}, {100, 70}, {26, 70}, {62, 48}};
  const float turn[] = {-60, -20, 20, -120, -80};
  // Positions and angles are paired by index. The radius passed on is the leaf's own 11, so rim
  // and highlight fit the leaf and not the clump.
  for (int i = 0; i < 5; ++i) DrawGlossy(c, LeafShape(leaves[i], 11.f, turn[i]), Rgb(0x7ad04a), 11.f, {.shadow = 0.6f, .gloss = 0.5f});
  // Little thorns so it reads as an obstacle.
  for (Vector2 p : {Vector2{50, 86}, Vector2{80, 64}, Vector2{70, 96}}) {
    Shape thorn = Shape::Polygon({p + Vector2{-4, 3}, p + Vector2{4, 3}, p + Vector2{0, -8}});
    c.Fill(thorn.Grown(1), Rgb(0x1e4a18));
    c.Fill(thorn, Rgb(0xe8f0c0));
  }
  return c;
}

Canvas PaintJelly(int layers) {
  Canvas c(kCellPx, kCellPx);
  Color jelly = Rgb(0xff5d9e);
  Shape tile = Tile(5, 20);
  float a = layers > 1 ? 0.78f : 0.5f;
  // This fill lies under the whole tile, so its alpha combines with the body's. With one layer
  // they are 0.65 and 0.5, which lets 0.35 * 0.5 = 0.175 of what is beneath show through before
  // the shading.
  c.Fill(tile.Grown(1.5f), WithAlpha(Darken(jelly, 0.35f), a + 0.15f));
  c.Fill(tile, Paint::Linear({0, 5}, {0, S - 5}, WithAlpha(Lighten(jelly, 0.3f), a), WithAlpha(jelly, a)));
  c.InnerShadow(tile, WithAlpha(Darken(jelly, 0.45f), 0.6f), {0, -6}, 5.f);
  c.InnerShadow(tile, Color{1, 1, 1, 0.6f}, {0, 4}, 3.f);
  // The inner frame marks a doubled jelly by shape as well as by its denser colour. Three layers
  // would look the same as two.
  if (layers > 1) {
    Shape inner = Tile(16, 14);
    c.Fill(inner.Outline(3.f), WithAlpha(Lighten(jelly, 0.5f), 0.6f));
  }
  Shape shine = Shape::Ellipse({40, 24}, {22, 8}).Transformed({}, -15, 1, {40, 24}) & tile;
  c.Fill(shine, Color{1, 1, 1, 0.55f});
  c.Fill(Shape::Circle({100, 100}, 4), Color{1, 1, 1, 0.5f});
  return c;
}

Canvas PaintSpiralBlock() {
  Canvas c(kCellPx, kCellPx);
  Color stone = Rgb(0x8c86b0);
  Shape face = DrawStack(c, 1, stone, Darken(stone, 0.3f), 4.f, 16.f);
  // Slightly above the middle of the canvas, because the face ends at 117 and its own middle is
  // near 60.
  Vector2 at{S * 0.5f, S * 0.47f};
  std::vector<Vector2> pts;
  for (int i = 0; i <= 160; ++i) {
    float t = float(i) / 160.f;
    // The radius grows from 4 to 46 over 2.4 turns, so neighbouring turns are 17.5 px apart and a
    // 7 px groove leaves 10.5 px of stone between them.
    pts.push_back(Polar(at, 4.f + 42.f * t, -90.f + 2.4f * 360.f * t));
  }
  Shape groove = Shape::Polyline(pts, 7.f) & face.Grown(-4);
  // Painted before the groove, which covers all but a thin lower edge, so the groove looks carved
  // in and lit from above.
  c.Fill(groove.Transformed({0, 1.5f}), WithAlpha(Lighten(stone, 0.6f), 0.8f));
  c.Fill(groove, Rgb(0x45406a));
  return c;
}

Canvas PaintMonsterGenerator() {
  Canvas c(kCellPx, kCellPx);
  Color rock = Rgb(0x5b5470);
  DrawStack(c, 1, rock, Darken(rock, 0.35f), 4.f, 22.f);
  Vector2 at{S * 0.5f, S * 0.48f};
  Shape hole = Shape::Ellipse(at, {38, 32});
  c.Fill(hole.Grown(3), Darken(rock, 0.5f));
  c.Fill(hole, Paint::Radial(at, 38.f, Rgb(0x12061e), Rgb(0x3a1a58)));
  // A swirl in the dark and two eyes looking out.
  for (int k = 0; k < 3; ++k)
    c.Fill(Shape::Arc(at, 12.f + 8.f * float(k), float(k) * 120.f, 160.f, 3.f) & hole, WithAlpha(Rgb(0xa060ff), 0.45f));
  for (int side : {-1, 1}) {
    Vector2 e{at.x + float(side) * 11.f, at.y - 2};
    // The eyes tilt in opposite directions, mirrored about the middle, while the pupils below stay
    // upright.
    Shape eye = Shape::Ellipse(e, {6, 4}).Transformed({}, float(side) * 15.f, 1, e);
    c.Glow(eye, Rgb(0xffe040, 0.9f), 4.f);
    c.Fill(eye, Rgb(0xfff8a0));
    c.Fill(Shape::Ellipse(e, {1.8f, 3.5f}), Rgb(0x301000));
  }
  return c;
}

Canvas PaintGold(int wide, int high) {
  // One canvas spans the whole piece, so plate and frame run on across cell borders. Both counts
  // must be at least 1.
  Canvas c(kCellPx * wide, kCellPx * high);
  float w = float(c.width()), h = float(c.height());
  Shape plate = Shape::RoundedRect({6, 6}, {w - 6, h - 6}, 18);
  Color gold = Rgb(0xf2b828);
  c.Shadow(plate, Color{0.2f, 0.1f, 0, 0.45f}, {0, 4}, 4.f);
  c.Fill(plate.Grown(2), Rgb(0x8a5a10));
  c.Fill(plate, Paint::Linear({0, 6}, {w * 0.4f, h - 6}, {{0, Rgb(0xfff1a8)}, {0.45f, gold}, {1, Rgb(0xc07a10)}}));
  Shape inner = Shape::RoundedRect({20, 20}, {w - 20, h - 20}, 10);
  c.Fill(inner.Outline(3.f), WithAlpha(Rgb(0xa86a10), 0.6f));
  // Subtracting the wider dark line leaves just the part of the shifted copy that shows beneath
  // it, a light lower lip along the horizontal edges.
  c.Fill(inner.Outline(2.f).Transformed({0, 2}) - inner.Outline(3.f), Color{1, 1, 0.8f, 0.45f});
  c.InnerShadow(plate, Color{1, 1, 0.85f, 0.7f}, {0, 4}, 3.f);
  c.InnerShadow(plate, Color{0.45f, 0.25f, 0, 0.5f}, {0, -5}, 4.f);
  // An embossed star per cell and a long shine across the piece.
  for (int i = 0; i < wide; ++i)
    for (int j = 0; j < high; ++j) {
      // Centres follow the cell grid, not the plate: a piece two cells wide has stars at x = 64
      // and 192.
      Vector2 p{S * (float(i) + 0.5f), S * (float(j) + 0.5f)};
      Shape star = Rounded(Shape::Star(p, 24, 11, 5), 2);
      c.Fill(star.Transformed({0, 2}), Color{0.5f, 0.3f, 0, 0.4f});
      c.Fill(star, Paint::Linear({0, p.y - 24}, {0, p.y + 24}, Rgb(0xfff4b8), Rgb(0xe8a820)));
    }
  // The shine follows the canvas width and is painted last, so it passes over the stars. Cutting
  // it with the inner frame keeps it off the border.
  Shape shine = Shape::Polygon({{w * 0.15f, 6}, {w * 0.35f, 6}, {w * 0.1f, h - 6}, {6, h - 6}}) & inner;
  c.Fill(shine, Color{1, 1, 1, 0.25f});
  return c;
}

Canvas PaintUndestroyable() {
  Canvas c(kCellPx, kCellPx);
  Shape face = DrawStack(c, 1, Rgb(0x8e97a8), Rgb(0x5a6274), 3.f, 10.f);
  // Hazard stripes in the middle and rivets at the corners.
  Shape band = Shape::RoundedRect({20, 44}, {S - 20, 76}, 6);
  Shape stripes;
  // A stripe is 10 px wide, repeats every 20 and leans 16 px over the band's height. The range
  // starts and ends well outside the band, so the cut below leaves no bare corner.
  for (int i = -4; i < 8; ++i) stripes = stripes | Shape::Polygon({{float(i) * 20.f, 76}, {float(i) * 20.f + 10, 76}, {float(i) * 20.f + 26, 44}, {float(i) * 20.f + 16, 44}});
  c.Fill(band.Grown(2), Rgb(0x2a2e38));
  c.Fill(band, Rgb(0xffc020));
  c.Fill(stripes & band, Rgb(0x30343e));
  c.InnerShadow(band, Color{0, 0, 0, 0.45f}, {0, 3}, 2.f);
  platform::Box b = face.bounds();
  for (Vector2 p : {Vector2{b.x0 + 12, b.y0 + 12}, Vector2{b.x1 - 12, b.y0 + 12}, Vector2{b.x0 + 12, b.y1 - 12}, Vector2{b.x1 - 12, b.y1 - 12}}) {
    c.Fill(Shape::Circle(p, 6.f).Grown(1.2f), Rgb(0x30343e));
    c.Fill(Shape::Circle(p, 6.f), Paint::Radial(p - Vector2{2, 2}, 7.f, Rgb(0xffffff), Rgb(0x7a8294)));
  }
  return c;
}

Canvas PaintBorder() {
  // One cell long, lying along x; the game turns it for walls between columns.
  Canvas c(kCellPx, 24);
  // A radius of 7 is half the bar's height of 14, so the ends are fully round. The 5 px left above
  // and below hold the rim and the shadow.
  Shape bar = Shape::RoundedRect({2, 5}, {float(c.width()) - 2, 19}, 7);
  c.Shadow(bar, Color{0, 0, 0, 0.45f}, {0, 2}, 2.f);
  c.Fill(bar.Grown(1.5f), Rgb(0x5a2e10));
  c.Fill(bar, Paint::Linear({0, 5}, {0, 19}, Rgb(0xffe2a8), Rgb(0xc88a40)));
  c.Fill(Shape::RoundedRect({10, 7}, {float(c.width()) - 10, 10}, 1.5f), Color{1, 1, 1, 0.6f});
  return c;
}

Canvas PaintTeleport(int kind) {
  Canvas c(kCellPx, 48);
  // Kinds other than 0 and 1 share the green.
  Color col = kind == 0 ? Rgb(0x40c8ff) : (kind == 1 ? Rgb(0xffa030) : Rgb(0x60e070));
  Vector2 at{S * 0.5f, 24};
  Shape ring = Shape::Ellipse(at, {54, 14});
  c.Glow(ring.Outline(6), WithAlpha(col, 0.8f), 5.f);
  // The fill fades from 0.9 alpha in the middle to 0.25 at the edge, so the field shows through
  // near the ring.
  c.Fill(Shape::Ellipse(at, {50, 11}), Paint::Radial(at, 50.f, WithAlpha(Lighten(col, 0.6f), 0.9f), WithAlpha(col, 0.25f)));
  c.Fill(ring.Outline(5), Paint::Linear({0, 10}, {0, 38}, Lighten(col, 0.7f), Darken(col, 0.2f)));
  for (int i = 0; i < 3; ++i)
    c.Fill(Shape::Ellipse(at, {38.f - 12.f * float(i), 8.f - 2.5f * float(i)}).Outline(1.6f), Color{1, 1, 1, 0.5f});
  return c;
}

Canvas PaintArrow() {
  Canvas c(64, 64);
  // Two chevrons pointing down, the lower one smaller. Joining them first gives both one rim, with
  // no dark line where they touch.
  Shape chevron = Shape::Polyline({{14, 20}, {32, 38}, {50, 20}}, 10.f) | Shape::Polyline({{20, 36}, {32, 48}, {44, 36}}, 6.f);
  c.Glow(chevron, Rgb(0xa0ffb0, 0.7f), 4.f);
  c.Fill(chevron.Grown(1.5f), Rgb(0x1a6a30));
  c.Fill(chevron, Paint::Linear({0, 14}, {0, 50}, Rgb(0xf0fff0), Rgb(0x7ae08a)));
  return c;
}

Canvas PaintOutlineCorner() {
  Canvas c(32, 32);
  // The quarter ring is centred on the lower right corner and leaves through the right and bottom
  // edges. With radius 24 and width 5 it meets them between 5.5 and 10.5, the same span as the
  // line in PaintOutlineEdge, so the pieces join without a step. Change these numbers together.
  Shape arc = Shape::Arc({32, 32}, 24, 180, 90, 5);
  c.Glow(arc, Color{0.8f, 0.85f, 1, 0.5f}, 2.f);
  c.Fill(arc, Rgb(0xe8ecff));
  return c;
}

Canvas PaintOutlineEdge() {
  Canvas c(kCellPx, 16);
  // Running 4 px past both sides keeps the line's ends and their glow off the canvas, so repeated
  // pieces join evenly.
  Shape line = Shape::Rectangle({-4, 5.5f}, {S + 4, 10.5f});
  c.Glow(line, Color{0.8f, 0.85f, 1, 0.5f}, 2.f);
  c.Fill(line, Rgb(0xe8ecff));
  return c;
}

Canvas PaintMask() {
  Canvas c(kCellPx, kCellPx);
  // Plain white to the very edges, with no rounding or soft border, so the mask covers the full
  // cell.
  c.Clear(Color::white());
  return c;
}

}  // namespace art
