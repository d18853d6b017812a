// The items: six plain pieces, their bonus forms and the colourless kinds.
#include "art/ArtStyle.h"
#include "art/Pictures.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace art {

namespace {

// Paints the playing pieces from vector shapes, each on its own canvas and in layers from back to
// front, so the order of the calls is the depth order. The plain pieces go through DrawPiece,
// which lays DrawFacets' translucent details over DrawGlossy's body; the marmalade and time bomb
// forms reuse it at a smaller radius and add their own parts. The striped and multicolour forms
// hold the gloss back and add it last with DrawShading. Angles are in degrees with y growing
// downward, so -90 is up and positive angles run clockwise.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float R = 50.f;                       // an item's half size in its 128 px picture
// With R = 50 a piece spans y 11 to 111, which leaves 11 px above it and 17 px below.
const Vector2 kCentre{64.f, 61.f};              // a little high: the shadow falls below

// Turns a distance and an angle into a point around c. Polar({64, 61}, 50, -90) gives about {64,
// 11}, straight above the centre.
Vector2 Polar(Vector2 c, float r, float deg) {
  float a = deg * kPi / 180.f;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Details that make each plain piece read as more than a flat silhouette.
void DrawFacets(Canvas& c, int color, Vector2 at, float r) {
  // Every length below is a fraction of r, so the details keep their place when DrawPiece passes a
  // smaller radius, as it does for the marmalade form (37) and the time bomb (44).
  Color base = ItemColor(color).rgb;
  Color light{1, 1, 1, 0.22f};
  // The case numbers are the same indices ItemShape and ItemColor take, so each detail must stay
  // with the silhouette of its number. An index outside 0 to 5 adds nothing.
  switch (color) {
    case 1:  // star: a raised inner star
      c.Fill(Rounded(Shape::Star({at.x, at.y + 0.1f * r}, r * 0.62f, r * 0.3f, 5), r * 0.06f),
             Paint::Linear({0, at.y - r * 0.6f}, {0, at.y + r * 0.5f}, Color{1, 1, 1, 0.32f}, Color{1, 1, 1, 0.04f}));
      break;
    case 2: {  // leaf: a vein and side veins
      // The main vein runs from the lower left, at 135 degrees, to the upper right, at -45.
      Vector2 a = Polar(at, r * 0.78f, 135.f), b = Polar(at, r * 0.72f, -45.f);
      Color vein = WithAlpha(Lighten(base, 0.6f), 0.75f);
      c.Fill(Shape::Line(a, b, r * 0.07f), vein);
      // Side veins leave the main one at 30% and 55% of its length. One goes right and one goes
      // up, with swapped offsets, so they mirror each other across the slanting vein.
      for (float t : {0.3f, 0.55f}) {
        Vector2 p = Vector2::Lerp(a, b, t);
        c.Fill(Shape::Line(p, p + Vector2{r * 0.34f, r * 0.04f}, r * 0.05f), WithAlpha(vein, 0.55f));
        c.Fill(Shape::Line(p, p + Vector2{-r * 0.04f, -r * 0.34f}, r * 0.05f), WithAlpha(vein, 0.55f));
      }
      break;
    }
    case 4: {  // hexagon: a cut table and facet lines
      Shape table = Shape::RegularPolygon(at, r * 0.56f, 6, -90.f);
      c.Fill(table, Paint::Linear({0, at.y - r * 0.56f}, {0, at.y + r * 0.56f}, Color{1, 1, 1, 0.3f}, Color{1, 1, 1, 0.06f}));
      // The spokes share the table's -90 degree start and 60 degree step, so each begins on one of
      // its corners.
      for (int i = 0; i < 6; ++i) {
        float deg = -90.f + 60.f * float(i);
        c.Fill(Shape::Line(Polar(at, r * 0.56f, deg), Polar(at, r * 0.92f, deg), r * 0.035f), light);
      }
      break;
    }
    case 5:  // square: a bevelled face
      c.Fill(Shape::RoundedRect({at.x - 0.56f * r, at.y - 0.56f * r}, {at.x + 0.56f * r, at.y + 0.56f * r}, 0.18f * r),
             Paint::Linear({0, at.y - r * 0.56f}, {0, at.y + r * 0.56f}, Color{1, 1, 1, 0.28f}, Color{1, 1, 1, 0.02f}));
      break;
    case 0:  // heart: a soft inner glow
      c.Fill(HeartShape({at.x, at.y + 0.02f * r}, r * 0.55f),
             Paint::Radial({at.x, at.y - 0.1f * r}, r * 0.6f, Color{1, 1, 1, 0.25f}, Color{1, 1, 1, 0}));
      break;
    case 3:  // drop: a second small highlight low on the belly
      c.Fill(Shape::Arc({at.x, at.y + 0.22f * r}, r * 0.52f, 20.f, 60.f, r * 0.07f), Color{1, 1, 1, 0.35f});
      break;
    default: break;
  }
}

// The body goes first because the facets are translucent and need it beneath them. Both get the
// same centre and radius, which keeps the details lined up with the outline.
void DrawPiece(Canvas& c, int color, Vector2 at, float r, const GlossOptions& o = {}) {
  Color base = ItemColor(color).rgb;
  Shape s = ItemShape(color, at, r);
  DrawGlossy(c, s, base, r, o);
  DrawFacets(c, color, at, r);
}

}  // namespace

Canvas PaintItem(int color) {
  Canvas c(kItemPx, kItemPx);
  DrawPiece(c, color, kCentre, R);
  return c;
}

Canvas PaintStriped(int color, bool horizontal) {
  Canvas c(kItemPx, kItemPx);
  Color base = ItemColor(color).rgb;
  // This one shape serves the body, the trimming of the bands and the last shading pass, so all
  // three agree on the outline.
  Shape s = ItemShape(color, kCentre, R).Baked(0.5f * R + 8.f, {0, 0, 128, 128});
  // Gloss is 0 here because the nearly opaque bands would cover it; DrawShading adds it on top of
  // them at the end.
  DrawGlossy(c, s, base, R, {.gloss = 0.f});
  // Three bands across the piece, cut to its inside so the rim stays whole.
  Shape bands;
  // Bands sit 0.46 * 50 = 23 px apart and reach 6 px to either side of their middle. Horizontal
  // ones cover y 32 to 44, 55 to 67 and 78 to 90; vertical ones do the same around x 64.
  for (int i = -1; i <= 1; ++i) {
    float o = float(i) * 0.46f * R;
    Vector2 mn = horizontal ? Vector2{0, kCentre.y + o - 0.12f * R} : Vector2{kCentre.x + o - 0.12f * R, 0};
    Vector2 mx = horizontal ? Vector2{128, kCentre.y + o + 0.12f * R} : Vector2{kCentre.x + o + 0.12f * R, 128};
    bands = bands | Shape::Rectangle(mn, mx);
  }
  Shape inside = s.Grown(-0.05f * R);
  Shape cut = (bands & inside).Baked(4.f, {0, 0, 128, 128});
  c.Shadow(cut, WithAlpha(Darken(base, 0.6f), 0.5f), {0, 2}, 1.5f);
  // The gradient spans the whole piece, y 11 to 111, and not each band, so the upper horizontal
  // bands come out whiter than the lower ones.
  c.Fill(cut, Paint::Linear({0, kCentre.y - R}, {0, kCentre.y + R}, Color{1, 1, 1, 0.97f}, Lighten(base, 0.7f)));
  DrawShading(c, s, base, R, {.gloss = 0.7f});
  return c;
}

Canvas PaintPackage(int color) {
  Canvas c(kItemPx, kItemPx);
  Color base = ItemColor(color).rgb;
  // The box reaches from y 30 to 110, lower than a plain piece, which leaves the top of the
  // picture for the bow.
  Vector2 at{64, 70};
  float h = 0.8f * R;
  Shape box = Shape::RoundedRect({at.x - h, at.y - h}, {at.x + h, at.y + h}, 0.24f * R);
  DrawGlossy(c, box, base, R, {.gloss = 0.5f});
  // Ribbon.
  Color ribbon = Rgb(0xfff4d8), ribbonDark = Rgb(0xe9c77a);
  float rw = 0.15f * R;
  // Two bars 15 px wide cross at the box's centre. They are drawn across the full picture and cut
  // to length by the box shrunk by 1 px.
  Shape bands = (Shape::Rectangle({at.x - rw, 0}, {at.x + rw, 128}) | Shape::Rectangle({0, at.y - rw}, {128, at.y + rw})) &
                box.Grown(-0.02f * R);
  c.Shadow(bands, WithAlpha(Darken(base, 0.6f), 0.45f), {0, 2}, 2.f);
  c.Fill(bands, Paint::Linear({0, at.y - h}, {0, at.y + h}, ribbon, ribbonDark));
  // Bow on top: two loops and a knot.
  Vector2 knot{at.x, at.y - h - 2};
  // Each loop turns about its own centre, so the tilt doesn't move it, and the opposite angles
  // make the pair mirror images.
  Shape loops = Shape::Ellipse({knot.x - 15, knot.y - 8}, {15, 9}).Transformed({}, 25.f, 1.f, {knot.x - 15, knot.y - 8}) |
                Shape::Ellipse({knot.x + 15, knot.y - 8}, {15, 9}).Transformed({}, -25.f, 1.f, {knot.x + 15, knot.y - 8});
  Shape holes = Shape::Ellipse({knot.x - 14, knot.y - 8}, {6, 3}).Transformed({}, 25.f, 1.f, {knot.x - 14, knot.y - 8}) |
                Shape::Ellipse({knot.x + 14, knot.y - 8}, {6, 3}).Transformed({}, -25.f, 1.f, {knot.x + 14, knot.y - 8});
  c.Shadow(loops, Color{0.2f, 0.1f, 0.1f, 0.35f}, {0, 2}, 2.f);
  // This dark layer uses the loops without their holes, so it shows through the holes of the next
  // fill as well as around its edge.
  c.Fill(loops.Grown(1.5f), Darken(ribbonDark, 0.3f));
  c.Fill(loops - holes, Paint::Linear({0, knot.y - 18}, {0, knot.y + 2}, ribbon, ribbonDark));
  c.Fill(Shape::Circle(knot, 7.5f).Grown(1.5f), Darken(ribbonDark, 0.3f));
  c.Fill(Shape::Circle(knot, 7.5f), Paint::Linear({0, knot.y - 7}, {0, knot.y + 7}, ribbon, ribbonDark));
  // The colour's own shape as a badge where the ribbons cross.
  Shape badge = ItemShape(color, at, 0.27f * R);
  c.Fill(badge.Grown(3.f), ribbon);
  c.Fill(badge.Grown(1.2f), Darken(base, 0.45f));
  c.Fill(badge, Paint::Linear({0, at.y - 14}, {0, at.y + 14}, Lighten(base, 0.35f), base));
  return c;
}

Canvas PaintMarmalade(int color) {
  Canvas c(kItemPx, kItemPx);
  Color base = ItemColor(color).rgb;
  Vector2 at{64, 70};
  // Wings behind the body.
  for (int side : {-1, 1}) {
    Vector2 w{at.x + float(side) * 30.f, at.y - 30.f};
    Shape wing = Shape::Ellipse(w, {24, 14}).Transformed({}, float(side) * -35.f, 1.f, w);
    Shape low = Shape::Ellipse({w.x + float(side) * 4, w.y + 18}, {15, 9}).Transformed({}, float(side) * 20.f, 1.f,
                                                                                      {w.x + float(side) * 4, w.y + 18});
    // Joining the two ellipses first gives them one shadow and one rim, with no line where they
    // overlap.
    Shape both = wing | low;
    c.Shadow(both, Color{0.1f, 0.05f, 0.25f, 0.25f}, {0, 3}, 3.f);
    c.Fill(both.Grown(1.5f), WithAlpha(Rgb(0x8fa8d8), 0.9f));
    c.Fill(both, Paint::Linear({0, w.y - 14}, {0, w.y + 26}, Color{1, 1, 1, 0.92f}, WithAlpha(Rgb(0xd8e6ff), 0.8f)));
    // The vein climbs outward: from {82, 48} to {108, 34} on the right, and from {46, 48} to {20,
    // 34} on the left.
    c.Fill(Shape::Line(w - Vector2{float(side) * 12.f, -8.f}, w + Vector2{float(side) * 14.f, -6.f}, 1.6f),
           WithAlpha(Rgb(0x8fa8d8), 0.7f));
  }
  // A jelly body in the colour's own shape, with a face.
  float r = 0.74f * R;
  // DrawPiece also paints the facets, so the face has to come after it.
  DrawPiece(c, color, at, r, {.jelly = true});
  Color ink = Darken(base, 0.75f);
  for (int side : {-1, 1}) {
    Vector2 e{at.x + float(side) * 0.3f * r, at.y + 0.05f * r};
    c.Fill(Shape::Ellipse(e, {0.1f * r, 0.14f * r}), ink);
    // This offset isn't multiplied by side: both eyes catch the light from the upper left.
    c.Fill(Shape::Circle(e + Vector2{-1.2f, -1.8f}, 0.045f * r), Color{1, 1, 1, 0.9f});
  }
  // The arc starts at 30 degrees and sweeps 120, passing straight down at 90, which makes a smile.
  c.Fill(Shape::Arc({at.x, at.y + 0.2f * r}, 0.18f * r, 30.f, 120.f, 0.06f * r), ink);
  return c;
}

Canvas PaintTimeBomb(int color) {
  Canvas c(kItemPx, kItemPx);
  Color base = Darken(ItemColor(color).rgb, 0.08f);
  // Left of and below the picture's middle, to give the fuse room at the upper right.
  Vector2 at{62, 68};
  float r = 0.88f * R;
  // Serves only to measure distances for the fuse, as DrawPiece builds its own shape. Both must
  // get the same colour, centre and radius, or the cap will part from the painted edge.
  Shape body = ItemShape(color, at, r).Baked(4.f);
  DrawPiece(c, color, at, r);
  // The fuse leaves the body's edge up and to the right, whatever the shape.
  Vector2 cap = at;
  // Walks outward in half pixel steps until it is within 3 px of the edge; distances are negative
  // inside the shape. Stopping short of the edge makes the cap overlap the body. For a round body
  // of radius 44 it stops at d = 41, near {87, 36}. If no step qualifies, cap keeps the last point
  // tried, just short of 2 * r.
  for (float d = 0; d < 2 * r; d += 0.5f) {
    cap = Polar(at, d, -52.f);
    if (body.Distance(cap) >= -3.f) break;
  }
  std::vector<Vector2> fuse;
  for (int i = 0; i <= 16; ++i) {
    float t = float(i) / 16.f;
    // The fuse runs from cap + {4, -4} to cap + {16, -18}. The sine term is 0 at both ends and
    // adds 5 px halfway, which makes the line sag.
    fuse.push_back({cap.x + 4.f + 12.f * t, cap.y - 4.f - 14.f * t + 5.f * std::sin(t * kPi)});
  }
  c.Fill(Shape::Polyline(fuse, 5.f).Grown(1.2f), Rgb(0x4a3020));
  c.Fill(Shape::Polyline(fuse, 5.f), Rgb(0xc9a270));
  // Drawn after the fuse so that it covers the fuse's lower end.
  Shape capShape = Shape::RoundedRect({cap.x - 8, cap.y - 6}, {cap.x + 8, cap.y + 6}, 3).Transformed({}, 38.f, 1.f, cap);
  c.Shadow(capShape, Color{0, 0, 0, 0.35f}, {0, 2}, 1.5f);
  c.Fill(capShape.Grown(1.5f), Rgb(0x2c2c3a));
  c.Fill(capShape, Paint::Linear({0, cap.y - 8}, {0, cap.y + 8}, Rgb(0xd8dce8), Rgb(0x6c7088)));
  // Room for the number of moves left, drawn over this at run time.
  Shape face = Shape::Circle({at.x, at.y + 2}, 0.58f * r);
  c.Fill(face.Grown(2.f), WithAlpha(Darken(base, 0.5f), 0.9f));
  c.Fill(face, Paint::Linear({0, at.y - 0.58f * r}, {0, at.y + 0.58f * r}, Rgb(0xffffff), Rgb(0xe6e0f0)));
  c.InnerShadow(face, Color{0.2f, 0.1f, 0.3f, 0.35f}, {0, 2.5f}, 2.f);
  Vector2 spark = fuse.back();
  c.Glow(Shape::Circle(spark, 4.f), Rgb(0xffb020, 0.9f), 4.f);
  DrawTwinkle(c, spark, 10.f);
  return c;
}

Canvas PaintMulticolor() {
  Canvas c(kItemPx, kItemPx);
  float r = 0.98f * R;
  Shape ball = Shape::Circle(kCentre, r);
  DrawGlossy(c, ball, Rgb(0xf0e8ff), r, {.gloss = 0.f});
  // Six swirled wedges in the item colours.
  const float twist = 95.f;
  // Each wedge takes 60 degrees, so six colours close the circle. Another kItemColorCount would
  // need another angle here and in the rim points below.
  for (int i = 0; i < kItemColorCount; ++i) {
    // The outline goes from the centre out along one curved edge, across the rim and back along
    // the other edge. Wedge 0 starts between -90 and -30 degrees and, turned by the twist of 95,
    // meets the rim between 5 and 65. Its second edge is the first edge of wedge 1, so no gap
    // opens between them.
    std::vector<Vector2> pts{kCentre};
    float a0 = -90.f + 60.f * float(i), a1 = a0 + 60.f;
    for (int k = 1; k <= 16; ++k) {
      float t = float(k) / 16.f;
      // Reaching 5% past the ball keeps the polygon's straight rim segments outside it; the
      // intersection with ball then gives a true round edge.
      pts.push_back(Polar(kCentre, r * 1.05f * t, a0 + twist * t));
    }
    for (int k = 1; k < 8; ++k) pts.push_back(Polar(kCentre, r * 1.05f, a0 + twist + 60.f * float(k) / 8.f));
    for (int k = 16; k >= 1; --k) {
      float t = float(k) / 16.f;
      pts.push_back(Polar(kCentre, r * 1.05f * t, a1 + twist * t));
    }
    Color col = Lighten(ItemColor(i).rgb, 0.12f);
    c.Fill(Shape::Polygon(pts) & ball, col);
  }
  // Covers the point where all the wedges meet.
  c.Fill(Shape::Circle(kCentre, 0.2f * r), Paint::Radial(kCentre, 0.2f * r, Color{1, 1, 1, 0.95f}, Color{1, 1, 1, 0.5f}));
  DrawShading(c, ball, Rgb(0x9070c0), r, {.gloss = 1.2f});
  DrawTwinkle(c, {kCentre.x + 0.5f * r, kCentre.y - 0.55f * r}, 11.f);
  return c;
}

// Kind 0 gives the cherries and any other value the acorn.
Canvas PaintIngredient(int kind) {
  Canvas c(kItemPx, kItemPx);
  if (kind == 0) {  // two cherries on one stalk
    Vector2 joint{70, 20};
    Vector2 a{44, 84}, b{84, 80};
    // Makes a line from a cherry to the shared joint, pushed sideways by bend at its middle and by
    // nothing at its ends, so both stalks still meet at {70, 20}.
    auto stalk = [&](Vector2 from, float bend) {
      std::vector<Vector2> pts;
      for (int i = 0; i <= 16; ++i) {
        float t = float(i) / 16.f;
        Vector2 p = Vector2::Lerp(from, joint, t);
        p.x += bend * std::sin(t * kPi);
        pts.push_back(p);
      }
      return Shape::Polyline(pts, 5.f);
    };
    Shape stalks = stalk(a - Vector2{0, 26}, -10.f) | stalk(b - Vector2{0, 26}, 6.f);
    c.Shadow(stalks, Color{0, 0, 0, 0.25f}, {0, 3}, 2.f);
    c.Fill(stalks.Grown(1.3f), Rgb(0x3d5a1e));
    c.Fill(stalks, Paint::Linear({0, 20}, {0, 60}, Rgb(0x8cc04a), Rgb(0x5a8a2a)));
    Shape leaf = LeafShape({88, 24}, 14.f, -20.f);
    DrawGlossy(c, leaf, Rgb(0x58b838), 14.f, {.shadow = 0.6f, .gloss = 0.6f});
    for (Vector2 p : {a, b}) {
      // A small circle blended in shapes the shoulder, and another cut from the top leaves a
      // dimple. The cut reaches down to 23 px above the centre, and the stalk starts 26 px above
      // it, inside the dimple.
      Shape cherry = Shape::Circle(p, 25.f).SmoothUnion(Shape::Circle(p + Vector2{0, -16}, 9.f), 10.f) -
                     Shape::Circle(p + Vector2{0, -30}, 7.f);
      DrawGlossy(c, cherry, Rgb(0xd81e3a), 25.f);
    }
  } else {  // an acorn
    Vector2 at{64, 76};
    // The drop is built at the origin, given a half turn there so its point faces down, and then
    // moved to its place.
    Shape nut = DropShape({0, 0}, 36.f).Transformed(at, 180.f, 1.f, {0, 0});
    DrawGlossy(c, nut, Rgb(0xd0904e), 36.f);
    // Cutting the lower ellipse away hollows the cap's underside, so its rim curves over the nut
    // drawn before it.
    Shape cap = Shape::Ellipse({64, 44}, {42, 22}) - Shape::Ellipse({64, 58}, {36, 9});
    Shape capClip = cap;
    DrawGlossy(c, cap, Rgb(0x83522c), 30.f, {.gloss = 0.4f});
    Shape hatch;
    // Two sets of slanting lines, 9 px apart, cover more than the cap's width; the fill below
    // trims them to 3 px inside its edge.
    for (int i = -6; i <= 6; ++i) {
      float x = 64.f + float(i) * 9.f;
      hatch = hatch | Shape::Line({x - 20, 20}, {x + 20, 70}, 1.6f) | Shape::Line({x + 20, 20}, {x - 20, 70}, 1.6f);
    }
    c.Fill(hatch & capClip.Grown(-3.f), Color{0.25f, 0.13f, 0.05f, 0.35f});
    Shape stalk = Shape::Line({64, 24}, {70, 10}, 6.f);
    c.Fill(stalk.Grown(1.3f), Rgb(0x3e2410));
    c.Fill(stalk, Rgb(0x7a5030));
  }
  return c;
}

Canvas PaintSpiral() {
  Canvas c(kItemPx, kItemPx);
  float r = 0.94f * R;
  Shape disc = Shape::Circle(kCentre, r);
  Color stone = Rgb(0xa8b0c8);
  DrawGlossy(c, disc, stone, r, {.gloss = 0.6f});
  std::vector<Vector2> pts;
  for (int i = 0; i <= 140; ++i) {
    float t = float(i) / 140.f;
    // Over 2.3 turns the radius grows from 0.08 r to 0.8 r, about 3.8 to 37.6 px. Neighbouring
    // turns lie about 14.7 px apart and the groove is about 7 px wide, so stone stays visible
    // between them.
    pts.push_back(Polar(kCentre, r * (0.08f + 0.72f * t), -90.f + 2.3f * 360.f * t));
  }
  Shape groove = Shape::Polyline(pts, 0.15f * r);
  // The pale copy sits 1.5 px lower and is mostly covered by the dark groove. The sliver left
  // along the lower edge makes the line look carved.
  c.Fill(groove.Transformed({0, 1.5f}), WithAlpha(Lighten(stone, 0.7f), 0.8f));
  c.Fill(groove, Paint::Linear({0, kCentre.y - r}, {0, kCentre.y + r}, Rgb(0x5a5f80), Rgb(0x3c3f5c)));
  return c;
}

Canvas PaintMonster() {
  Canvas c(kItemPx, kItemPx);
  Vector2 at{64, 66};
  float r = 0.86f * R;
  Color skin = Rgb(0x4a4470);
  // Horns, then a round body with little feet.
  for (int side : {-1, 1}) {
    Shape horn = Shape::Polygon({{at.x + float(side) * 18, at.y - 26}, {at.x + float(side) * 38, at.y - 58},
                                 {at.x + float(side) * 34, at.y - 18}});
    horn = Rounded(horn, 2.f);
    c.Fill(horn.Grown(2.f), Rgb(0x6a5030));
    c.Fill(horn, Paint::Linear({0, at.y - 58}, {0, at.y - 18}, Rgb(0xfff0d0), Rgb(0xd8b888)));
  }
  Shape body = Shape::Circle(at, r).SmoothUnion(Shape::Ellipse({at.x - 20, at.y + r - 4}, {12, 8}), 8.f)
                   .SmoothUnion(Shape::Ellipse({at.x + 20, at.y + r - 4}, {12, 8}), 8.f);
  DrawGlossy(c, body, skin, r, {.gloss = 0.7f});
  c.Fill(Shape::Ellipse({at.x, at.y + 16}, {0.5f * r, 0.34f * r}), WithAlpha(Rgb(0x8a80b8), 0.6f));
  // One big eye and a toothy grin.
  Vector2 eye{at.x, at.y - 8};
  c.Fill(Shape::Circle(eye, 17.f).Grown(2.f), Rgb(0x1e1a30));
  c.Fill(Shape::Circle(eye, 17.f), Paint::Radial({eye.x - 4, eye.y - 5}, 20.f, Rgb(0xffffff), Rgb(0xd8d8e8)));
  c.Fill(Shape::Circle({eye.x + 3, eye.y + 2}, 8.f), Rgb(0xe04060));
  c.Fill(Shape::Circle({eye.x + 3, eye.y + 2}, 4.5f), Rgb(0x140a18));
  c.Fill(Shape::Circle({eye.x - 1, eye.y - 3}, 2.5f), Color{1, 1, 1, 0.95f});
  // The half plane gives the mouth a straight upper edge at y 85. The teeth below hang from that
  // same line, so the two must move together.
  Shape mouth = Shape::Ellipse({at.x, at.y + 20}, {18, 9}) & Shape::HalfPlane({0, at.y + 19}, {0, -1});
  c.Fill(mouth.Grown(1.5f), Rgb(0x1e1a30));
  c.Fill(mouth, Rgb(0x7a1830));
  for (int i = -1; i <= 1; i += 2) {
    Shape tooth = Shape::Polygon({{at.x + float(i) * 10 - 4, at.y + 19}, {at.x + float(i) * 10 + 4, at.y + 19},
                                  {at.x + float(i) * 10, at.y + 25}});
    c.Fill(tooth, Rgb(0xffffff));
  }
  return c;
}

// The canvas is 64 px, with coordinates to match. The "+5" is part of the picture, so another
// amount needs another picture.
Canvas PaintPlusTime() {
  Canvas c(64, 64);
  Vector2 at{32, 33};
  Shape face = Shape::Circle(at, 24.f);
  DrawGlossy(c, face, Rgb(0x38b0f0), 24.f, {.gloss = 0.5f});
  c.Fill(Shape::Circle(at, 18.f), Paint::Linear({0, 14}, {0, 50}, Rgb(0xffffff), Rgb(0xdcecff)));
  c.Fill(Shape::Rectangle({at.x - 5, 4}, {at.x + 5, 10}), Rgb(0x2a6090));
  DrawLabel(c, "+5", {at.x, at.y}, 15.f, Rgb(0x1a70c8), Rgb(0xffffff));
  return c;
}

}  // namespace art
