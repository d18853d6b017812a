// Interface pictures: stars, panels, buttons, icons, the map, boosters and the wheel.
#include "art/ArtStyle.h"
#include "art/Pictures.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace art {

namespace {

// Paints the interface's pictures, each on its own canvas and from back to front, so later fills
// cover earlier ones. Most icons are put together as one Shape and handed to DrawGlyph, which
// gives them the same shadow, rim and shading. Several boosters and the two collection icons
// instead call whole painters, such as PaintItem or PaintClock, and shrink the result into place
// with Inset. PaintStar, PaintClock and PaintBomb scale a fixed design to the size they are given;
// the other pictures use fixed pixel coordinates that have to change along with their canvas.
constexpr float kPi = std::numbers::pi_v<float>;
const Color kInk = Rgb(0x2a1f4a);

Vector2 Polar(Vector2 c, float r, float deg) {
  float a = deg * kPi / 180.f;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// A white glyph with a dark rim and a soft shadow: reads on any button, and tints.
void DrawGlyph(Canvas& c, const Shape& s, Color fill = Color::white()) {
  c.Shadow(s.Grown(2.f), Color{0, 0, 0, 0.35f}, {0, 2}, 2.f);
  c.Fill(s.Grown(2.f), WithAlpha(kInk, 0.75f));
  // The gradient follows the glyph's own top and bottom, so a low glyph and a tall one get the
  // same full shading.
  Box b = s.bounds();
  c.Fill(s, Paint::Linear({0, b.y0}, {0, b.y1}, fill, Darken(fill, 0.1f)));
}

// Builds a triangle that ends at tip and points along dir, whose length doesn't matter but must
// not be zero. The argument half is half the width of the base. For tip {74, 36}, dir {1, 0}, len
// 16 and half 12, the base is at {58, 36} and its corners at {58, 48} and {58, 24}.
Shape ArrowHead(Vector2 tip, Vector2 dir, float len, float half) {
  Vector2 d = dir.normalized(), n{-d.y, d.x};
  Vector2 base = tip - d * len;
  return Shape::Polygon({tip, base + n * half, base - n * half});
}

// Returns a bare shape in the icon's 64 px coordinates, so PaintIcon can join waves or a cross to
// it before DrawGlyph outlines the whole.
Shape SpeakerShape() {
  return Rounded(Shape::Polygon({{12, 25}, {21, 25}, {32, 14}, {32, 50}, {21, 39}, {12, 39}}), 2.f);
}

Shape NoteShape() {
  Shape heads = Shape::Ellipse({20, 46}, {7, 5.5f}).Transformed({}, -20, 1, {20, 46}) |
                Shape::Ellipse({44, 42}, {7, 5.5f}).Transformed({}, -20, 1, {44, 42});
  Shape stems = Shape::Line({26, 45}, {26, 16}, 4.f) | Shape::Line({50, 41}, {50, 12}, 4.f);
  // The beam covers the upper ends of both stems, so its slant hides their tops.
  Shape beam = Shape::Polygon({{24, 14}, {52, 9}, {52, 17}, {24, 22}});
  return heads | stems | beam;
}

// Another picture of the atlas drawn smaller inside this one.
void Inset(Canvas& c, const Canvas& pic, Vector2 centre, float size) {
  float h = size * 0.5f;
  c.DrawScaled(pic, {centre.x - h, centre.y - h, centre.x + h, centre.y + h});
}

void BadgeDisc(Canvas& c, Vector2 at, float r, Color base) {
  Shape disc = Shape::Circle(at, r);
  DrawGlossy(c, disc, base, r, {.outline = 0.06f, .gloss = 0.4f});
  c.Fill(Shape::Circle(at, r * 0.84f).Outline(2.f), WithAlpha(Color::white(), 0.35f));
}

Canvas PaintClock(int size, bool plus) {
  Canvas c(size, size);
  // The design is drawn for 64 px and every length is multiplied by s. At size 128 s is 2, and the
  // rim's radius becomes 44 px.
  float s = float(size) / 64.f;
  Vector2 at{32 * s, 34 * s};
  Shape rim = Shape::Circle(at, 22 * s);
  DrawGlossy(c, rim, Rgb(0x38b0f0), 22 * s, {.gloss = 0.4f});
  c.Fill(Shape::Circle(at, 17 * s), Paint::Linear({0, at.y - 17 * s}, {0, at.y + 17 * s}, Rgb(0xffffff), Rgb(0xdcecff)));
  for (int i = 0; i < 12; ++i)
    c.Fill(Shape::Line(Polar(at, 13.5f * s, 30.f * float(i)), Polar(at, 15.5f * s, 30.f * float(i)), 1.6f * s), kInk);
  // The long hand points up at -90 degrees and the short one right at 0, so the clock reads three.
  c.Fill(Shape::Line(at, Polar(at, 11 * s, -90), 3.f * s) | Shape::Line(at, Polar(at, 8 * s, 0), 3.f * s), kInk);
  c.Fill(Shape::Circle(at, 2.5f * s), Rgb(0xe04040));
  c.Fill(Shape::RoundedRect({at.x - 5 * s, 5 * s}, {at.x + 5 * s, 11 * s}, 2 * s), Rgb(0x2a6090));
  // The plus sign comes last and overlaps the lower right of the rim.
  if (plus) DrawLabel(c, "+", {at.x + 17 * s, at.y + 14 * s}, 18 * s, Rgb(0x7ae050), kInk);
  return c;
}

Canvas PaintBomb(int size) {
  Canvas c(size, size);
  float s = float(size) / 64.f;
  Vector2 at{30 * s, 37 * s};
  std::vector<Vector2> fuse;
  for (int i = 0; i <= 12; ++i) {
    float t = float(i) / 12.f;
    // The fuse starts just outside the body, about 21.6 s from its centre against a radius of 21
    // s. The turned cap painted later covers that joint. The sine term bends the middle down by 4
    // s and leaves both ends alone.
    fuse.push_back({at.x + 12 * s + 10 * s * t, at.y - 18 * s - 10 * s * t + 4 * s * std::sin(t * kPi)});
  }
  c.Fill(Shape::Polyline(fuse, 3.5f * s).Grown(1), Rgb(0x4a3020));
  c.Fill(Shape::Polyline(fuse, 3.5f * s), Rgb(0xc9a270));
  DrawGlossy(c, Shape::Circle(at, 21 * s), Rgb(0x3a3a52), 21 * s);
  Shape cap = Shape::RoundedRect({at.x + 9 * s, at.y - 22 * s}, {at.x + 19 * s, at.y - 14 * s}, 2 * s)
                  .Transformed({}, 40, 1, {at.x + 14 * s, at.y - 18 * s});
  c.Fill(cap.Grown(1), Rgb(0x202030));
  c.Fill(cap, Rgb(0xa0a4b8));
  c.Glow(Shape::Circle(fuse.back(), 3 * s), Rgb(0xffb020, 0.9f), 3 * s);
  DrawTwinkle(c, fuse.back(), 8 * s);
  return c;
}

}  // namespace

Canvas PaintStar(int size, bool filled) {
  Canvas c(size, size);
  float s = float(size) / 128.f;
  // The centre lies below the middle because a five-pointed star reaches further up than down. At
  // size 128 the top point is at y 10 and the lower ones near 115, before rounding.
  Vector2 at{64 * s, 68 * s};
  // Both states share this outline, so a filled star fits exactly over an empty one.
  Shape star = Rounded(Shape::Star(at, 58 * s, 27 * s, 5), 7 * s);
  if (filled) {
    DrawGlossy(c, star, Rgb(0xffc81e), 52 * s, {.outline = 0.06f});
    c.Fill(Rounded(Shape::Star(at, 32 * s, 15 * s, 5), 3 * s),
           Paint::Linear({0, at.y - 32 * s}, {0, at.y + 20 * s}, Color{1, 1, 1, 0.35f}, Color{1, 1, 1, 0.05f}));
  } else {
    c.Fill(star.Grown(3 * s), WithAlpha(kInk, 0.55f));
    c.Fill(star, Paint::Linear({0, at.y - 58 * s}, {0, at.y + 50 * s}, Rgb(0x4a4470, 0.85f), Rgb(0x6a6498, 0.85f)));
    c.InnerShadow(star, Color{0, 0, 0, 0.5f}, {0, 5 * s}, 4 * s);
  }
  return c;
}

Canvas PaintPanel(bool dark) {
  Canvas c(128, 128);
  Shape panel = Shape::RoundedRect({6, 4}, {122, 120}, 26);
  c.Shadow(panel, Color{0.05f, 0.02f, 0.15f, 0.5f}, {0, 3}, 2.5f);
  if (dark) {
    c.Fill(panel, Rgb(0x1a1c40, 0.9f));
    c.Fill(panel.Outline(3.f, -2.5f), WithAlpha(Rgb(0x8a90e0), 0.7f));
    c.InnerShadow(panel, Color{1, 1, 1, 0.12f}, {0, 4}, 3.f);
  } else {
    c.Fill(panel.Grown(1.5f), Rgb(0x7a4a30));
    c.Fill(panel, Paint::Linear({0, 4}, {0, 120}, Rgb(0xfffaf0), Rgb(0xf4e0c4)));
    c.Fill(panel.Outline(5.f, -5.f), Paint::Linear({0, 4}, {0, 120}, Rgb(0xffd890), Rgb(0xd89850)));
    // The inner shadow starts where the gold band stops: 5 px of offset plus half the band's width
    // of 5 makes 7.5.
    c.InnerShadow(panel.Grown(-7.5f), Color{0.5f, 0.3f, 0.1f, 0.3f}, {0, 3}, 2.f);
  }
  return c;
}

Canvas PaintButton(Color base) {
  Canvas c(192, 80);
  Shape face = Shape::RoundedRect({5, 4}, {187, 68}, 30);
  // The foot is the face moved down 6 px. Painted first in darker tones, it shows only as a lip
  // below the face and gives the button its thickness. The shadow comes from the foot, the lowest
  // part.
  Shape foot = face.Transformed({0, 6});
  c.Shadow(foot, Color{0, 0, 0, 0.4f}, {0, 2}, 2.f);
  c.Fill(foot.Grown(1.5f), Darken(base, 0.6f));
  c.Fill(foot, Darken(base, 0.35f));
  c.Fill(face.Grown(1.5f), Darken(base, 0.6f));
  c.Fill(face, Paint::Linear({0, 4}, {0, 68}, Lighten(base, 0.25f), Darken(base, 0.08f)));
  c.InnerShadow(face, Color{1, 1, 1, 0.5f}, {0, 3}, 2.f);
  Shape gloss = Shape::RoundedRect({18, 9}, {174, 32}, 12);
  c.Fill(gloss, Paint::Linear({0, 9}, {0, 32}, Color{1, 1, 1, 0.45f}, Color{1, 1, 1, 0.05f}));
  return c;
}

Canvas PaintRoundButton() {
  Canvas c(96, 96);
  Color base = Rgb(0xffa41c);
  Shape face = Shape::Circle({48, 44}, 40);
  // Built like PaintButton, with a 5 px lip: the foot ends at y 89, which leaves room for its rim
  // and shadow in the 96 px canvas.
  Shape foot = face.Transformed({0, 5});
  c.Shadow(foot, Color{0, 0, 0, 0.4f}, {0, 2}, 2.f);
  c.Fill(foot.Grown(1.5f), Darken(base, 0.6f));
  c.Fill(foot, Darken(base, 0.35f));
  c.Fill(face.Grown(1.5f), Darken(base, 0.6f));
  c.Fill(face, Paint::Linear({0, 4}, {0, 84}, Lighten(base, 0.25f), Darken(base, 0.08f)));
  c.InnerShadow(face, Color{1, 1, 1, 0.5f}, {0, 3}, 2.f);
  c.Fill(Shape::Ellipse({48, 24}, {26, 12}), Paint::Linear({0, 12}, {0, 36}, Color{1, 1, 1, 0.45f}, Color{1, 1, 1, 0.05f}));
  return c;
}

Canvas PaintBadge() {
  Canvas c(48, 48);
  Shape disc = Shape::Circle({24, 24}, 21);
  c.Shadow(disc, Color{0, 0, 0, 0.35f}, {0, 1.5f}, 1.5f);
  c.Fill(disc.Grown(1.5f), Rgb(0xfff4e0));
  c.Fill(disc, Paint::Linear({0, 3}, {0, 45}, Rgb(0x8b3fd9), Rgb(0x4a1f8c)));
  return c;
}

// Each branch builds g in 64 px coordinates, and the shared DrawGlyph call at the end paints it. A
// name that matches no branch leaves g a default Shape.
Canvas PaintIcon(const std::string& which) {
  Canvas c(64, 64);
  Shape g;
  if (which == "pause") {
    g = Shape::RoundedRect({18, 14}, {28, 50}, 3) | Shape::RoundedRect({36, 14}, {46, 50}, 3);
  } else if (which == "play") {
    g = Rounded(Shape::Polygon({{20, 12}, {52, 32}, {20, 52}}), 4.f);
  } else if (which == "restart") {
    Vector2 at{32, 34};
    // The arc starts at -60 degrees and sweeps 290, leaving a gap of 70 at the top for the arrow
    // head.
    g = Shape::Arc(at, 16, -60, 290, 7);
    // The arc ends at -60 + 290 = 230 degrees, near {21.7, 21.7}. The tangent there is about
    // {0.77, -0.64}, the clockwise direction. Any change to the start or the sweep has to be
    // carried into 230.
    Vector2 end = Polar(at, 16, 230), tangent{-std::sin(230.f * kPi / 180.f), std::cos(230.f * kPi / 180.f)};
    // The tip lies 9 px past the arc's end and the head is 13 px long, so its base overlaps the
    // arc by 4 px and no gap shows.
    g = g | ArrowHead(end + tangent * 9.f, tangent, 13.f, 9.f);
  } else if (which == "map") {
    g = Shape::Polygon({{10, 18}, {24, 12}, {40, 18}, {54, 12}, {54, 46}, {40, 52}, {24, 46}, {10, 52}});
    // The map is painted here and returns early, because its folds and marker must lie over the
    // finished glyph.
    DrawGlyph(c, g);
    c.Fill(Shape::Line({24, 14}, {24, 45}, 2.f) | Shape::Line({40, 20}, {40, 50}, 2.f), WithAlpha(kInk, 0.45f));
    c.Fill(Shape::Circle({46, 26}, 4.f), Rgb(0xe04040));
    return c;
  } else if (which == "sound" || which == "sound_off") {
    g = SpeakerShape();
    if (which == "sound")
      g = g | Shape::Arc({30, 32}, 10, -45, 90, 4.5f) | Shape::Arc({30, 32}, 19, -45, 90, 4.5f);
    else
      g = g | Shape::Line({40, 24}, {54, 40}, 5.f) | Shape::Line({54, 24}, {40, 40}, 5.f);
  } else if (which == "music" || which == "music_off") {
    g = NoteShape();
    // Cuts a 10 px channel through the note and lays a 5 px slash in it. The 2.5 px left clear on
    // each side keep the slash apart from the note.
    if (which == "music_off") g = (g - Shape::Line({10, 10}, {54, 54}, 10.f)) | Shape::Line({10, 10}, {54, 54}, 5.f);
  } else if (which == "close") {
    g = Shape::Line({18, 18}, {46, 46}, 9.f) | Shape::Line({46, 18}, {18, 46}, 9.f);
  } else if (which == "settings") {
    // A gear: a ring with eight teeth.
    const Vector2 at{32, 32};
    g = Shape::Circle(at, 15.f);
    // The teeth start 12 px out, inside the disc of radius 15, so they join it without a seam. The
    // hole is cut last.
    for (int i = 0; i < 8; ++i) g = g | Shape::Line(Polar(at, 12, 45.f * float(i)), Polar(at, 23, 45.f * float(i)), 8.f);
    g = g - Shape::Circle(at, 7.f);
  }
  DrawGlyph(c, g);
  return c;
}

Canvas PaintGem() {
  Canvas c(64, 64);
  Color base = Rgb(0xf0489a);
  std::vector<Vector2> outline{{18, 14}, {46, 14}, {58, 26}, {32, 56}, {6, 26}};
  Shape gem = Rounded(Shape::Polygon(outline), 1.5f);
  DrawGlossy(c, gem, base, 24.f, {.gloss = 0.6f});
  // Facets: the table and the pavilion lines.
  Color light{1, 1, 1, 0.35f};
  c.Fill(Shape::Polygon({{18, 14}, {46, 14}, {40, 26}, {24, 26}}), Color{1, 1, 1, 0.3f});
  // Naming std::pair in the first entry settles the element type, so the others can be bare
  // braces. The lines are the widest edge, two sides running to the bottom point and two short
  // edges down from the upper corners.
  for (auto [a, b] : {std::pair{Vector2{6, 26}, Vector2{58, 26}}, {Vector2{24, 26}, Vector2{32, 56}},
                      {Vector2{40, 26}, Vector2{32, 56}}, {Vector2{18, 14}, Vector2{24, 26}}, {Vector2{46, 14}, Vector2{40, 26}}})
    c.Fill(Shape::Line(a, b, 1.4f) & gem, light);
  DrawTwinkle(c, {47, 17}, 7.f);
  return c;
}

Canvas PaintLife() {
  Canvas c(64, 64);
  DrawGlossy(c, HeartShape({32, 32}, 26), Rgb(0xf0304a), 26.f);
  return c;
}

Canvas PaintHand() {
  Canvas c(80, 100);
  // The index finger points up from a fist; the thumb lies along its left side.
  Shape finger = Shape::RoundedRect({24, 6}, {40, 58}, 8);
  Shape fist = Shape::RoundedRect({22, 44}, {66, 92}, 14);
  Shape knuckles = Shape::Circle({48, 50}, 8) | Shape::Circle({60, 55}, 7);
  Shape thumb = Shape::Line({14, 62}, {26, 74}, 12);
  // All the parts are joined before painting, so the outline runs around the whole hand with no
  // lines where they meet. The short strokes added later separate the fingers.
  Shape hand = finger | fist | knuckles | thumb;
  c.Shadow(hand, Color{0, 0, 0, 0.4f}, {2, 4}, 3.f);
  c.Fill(hand.Grown(2.5f), kInk);
  c.Fill(hand, Paint::Linear({0, 6}, {0, 92}, Rgb(0xfff1e2), Rgb(0xf0c8a6)));
  c.Fill(Shape::Line({42, 50}, {42, 62}, 1.6f) | Shape::Line({54, 56}, {54, 66}, 1.6f), WithAlpha(kInk, 0.5f));
  c.Fill(Shape::RoundedRect({27, 9}, {37, 18}, 4), Color{1, 1, 1, 0.7f});
  return c;
}

Canvas PaintLock() {
  Canvas c(64, 64);
  // Sweeping 180 degrees from 180 passes over the top. The legs continue from the arc's ends at x
  // 32 - 13 = 19 and 32 + 13 = 45, and run 4 px under the body, which is painted afterwards.
  Shape shackle = Shape::Arc({32, 28}, 13, 180, 180, 6) | Shape::Line({19, 28}, {19, 34}, 6) | Shape::Line({45, 28}, {45, 34}, 6);
  c.Fill(shackle.Grown(1.5f), kInk);
  c.Fill(shackle, Paint::Linear({0, 12}, {0, 36}, Rgb(0xf0f2f8), Rgb(0x9098b0)));
  Shape body = Shape::RoundedRect({12, 30}, {52, 58}, 7);
  DrawGlossy(c, body, Rgb(0xffbe2a), 20.f, {.gloss = 0.5f});
  Shape hole = Shape::Circle({32, 41}, 4.5f) | Shape::Polygon({{29.5f, 42}, {34.5f, 42}, {36, 51}, {28, 51}});
  c.Fill(hole, Rgb(0x4a2a08));
  return c;
}

Canvas PaintMapNode(bool done) {
  Canvas c(96, 96);
  Color base = done ? Rgb(0xffc21e) : Rgb(0x6a5af0);
  Vector2 at{48, 46};
  Shape disc = Shape::Circle(at, 38);
  c.Shadow(disc, Color{0, 0, 0, 0.45f}, {0, 4}, 3.f);
  c.Fill(disc, Color::white());
  Shape inner = Shape::Circle(at, 31);
  DrawGlossy(c, inner, base, 31.f, {.shadow = 0.f});
  return c;
}

Canvas PaintPathDot() {
  Canvas c(24, 24);
  Shape dot = Shape::Circle({12, 11}, 7);
  c.Shadow(dot, Color{0, 0, 0, 0.4f}, {0, 2}, 1.5f);
  c.Fill(dot, Paint::Linear({0, 4}, {0, 18}, Rgb(0xffffff), Rgb(0xe0d8f0)));
  return c;
}

Canvas PaintCharacter() {
  Canvas c(96, 112);
  // A map pin with a face; its point is at the bottom middle of the picture.
  Shape pin = DropShape({0, 0}, 46.f).Transformed({48, 60}, 180.f, 1.f, {0, 0});
  DrawGlossy(c, pin, Rgb(0xff6a3a), 44.f);
  Vector2 face{48, 49};
  c.Fill(Shape::Circle(face, 25).Grown(2), Darken(Rgb(0xff6a3a), 0.5f));
  c.Fill(Shape::Circle(face, 25), Paint::Linear({0, 24}, {0, 74}, Rgb(0xfff4e8), Rgb(0xffd8b8)));
  for (int side : {-1, 1}) {
    Vector2 e{face.x + float(side) * 9, face.y - 4};
    c.Fill(Shape::Ellipse(e, {3.5f, 5}), kInk);
    // The highlight isn't mirrored with side, so both eyes are lit from the upper left.
    c.Fill(Shape::Circle(e + Vector2{-1, -2}, 1.4f), Color::white());
    c.Fill(Shape::Ellipse({face.x + float(side) * 15, face.y + 6}, {4.5f, 3}), Rgb(0xff8a9a, 0.6f));
  }
  c.Fill(Shape::Arc({face.x, face.y + 4}, 8, 30, 120, 3), kInk);
  return c;
}

// The disc is painted for every kind, and an unknown kind returns it bare. The kinds are matched
// as exact strings, capitals included.
Canvas PaintBooster(const std::string& kind) {
  Canvas c(96, 96);
  Vector2 at{48, 46};
  BadgeDisc(c, at, 42, Rgb(0xb08cf8));
  if (kind == "ExtraMoves") {
    DrawLabel(c, "+5", at, 34.f, Color::white(), kInk);
  } else if (kind == "Packages") {
    Inset(c, PaintPackage(1), at, 72);
  } else if (kind == "Stripes") {
    Inset(c, PaintStriped(0, true), at, 72);
  } else if (kind == "ExtraTime") {
    Inset(c, PaintClock(128, true), at, 70);
  } else if (kind == "Bomb") {
    Inset(c, PaintBomb(128), at, 68);
  } else if (kind == "MulticolorCandy") {
    Inset(c, PaintMulticolor(), at, 72);
  } else if (kind == "FreeMove") {
    // Two arrows trading places.
    Shape top = Shape::Line({26, 36}, {62, 36}, 8.f) | ArrowHead({74, 36}, {1, 0}, 16, 12);
    Shape bottom = Shape::Line({70, 58}, {34, 58}, 8.f) | ArrowHead({22, 58}, {-1, 0}, 16, 12);
    DrawGlyph(c, top, Rgb(0x7ae050));
    DrawGlyph(c, bottom, Rgb(0xffd040));
  } else if (kind == "ExplodeArea") {
    Shape burst = Rounded(Shape::Star(at, 32, 18, 10, -90), 2.f);
    DrawGlossy(c, burst, Rgb(0xff8a20), 30.f, {.gloss = 0.5f});
    // Ten points are 36 degrees apart. Starting the small star at -72 instead of -90 turns it by
    // half a step, so its points face the notches of the large one.
    c.Fill(Rounded(Shape::Star(at, 18, 10, 10, -72), 1.5f), Rgb(0xfff080));
  } else if (kind == "Marmalade") {
    Inset(c, PaintMarmalade(4), at, 74);
  }
  return c;
}

Canvas PaintWheel() {
  Canvas c(512, 512);
  Vector2 at{256, 256};
  const uint32_t colours[8] = {0xff6a6a, 0xffc440, 0x6ad85a, 0x4aa8ff, 0xb27af0, 0x3ad8cc, 0xff9a3a, 0xff7ac0};
  c.Shadow(Shape::Circle(at, 244), Color{0, 0, 0, 0.5f}, {0, 6}, 5.f);
  // Segment i is centred at 45 i degrees clockwise from the top.
  for (int i = 0; i < 8; ++i) {
    Color col = Rgb(colours[i]);
    // Half a segment, 22.5 degrees, is taken off so that the middle of segment 0 falls at the top.
    // Segment 2 starts at -22.5 and is centred on 0, to the right. Code that turns the wheel to a
    // segment depends on this order.
    float start = -90.f - 22.5f + 45.f * float(i);
    Shape seg = Shape::Pie(at, 226, start, 45);
    c.Fill(seg, Paint::Radial(at, 226, Lighten(col, 0.45f), col));
  }
  // The dividers need their own loop: painted along with the segments, each could be half covered
  // by the next one.
  for (int i = 0; i < 8; ++i) {
    float deg = -90.f - 22.5f + 45.f * float(i);
    c.Fill(Shape::Line(at, Polar(at, 226, deg), 5.f), Color{1, 1, 1, 0.9f});
  }
  c.InnerShadow(Shape::Circle(at, 226), Color{0, 0, 0, 0.35f}, {0, -6}, 8.f);
  // The rim covers radii 223 to 245, so it hides the outer edge of the segments at 226.
  Shape rim = Shape::Ring(at, 234, 22);
  c.Fill(rim.Grown(2), Rgb(0x7a4a10));
  c.Fill(rim, Paint::Linear({0, 10}, {0, 502}, Rgb(0xffe890), Rgb(0xd08a20)));
  for (int i = 0; i < 16; ++i) {
    // At 22.5 degree steps the bulbs fall in turn on the middle of a segment and on a divider.
    Vector2 p = Polar(at, 234, -90.f + 22.5f * float(i));
    c.Glow(Shape::Circle(p, 5), Rgb(0xfff8c0, 0.9f), 3.f);
    c.Fill(Shape::Circle(p, 5.5f), Paint::Radial(p - Vector2{1.5f, 1.5f}, 6, Rgb(0xffffff), Rgb(0xfff0a0)));
  }
  Shape hub = Shape::Circle(at, 40);
  DrawGlossy(c, hub, Rgb(0xffc21e), 40.f);
  c.Fill(Rounded(Shape::Star(at, 24, 11, 5), 2), Paint::Linear({0, at.y - 24}, {0, at.y + 20}, Rgb(0xffffff), Rgb(0xffe8a0)));
  return c;
}

Canvas PaintWheelPointer() {
  Canvas c(64, 96);
  // Points down, at the wheel's top segment.
  Shape pin = DropShape({0, 0}, 28.f).Transformed({32, 44}, 180.f, 1.f, {0, 0});
  DrawGlossy(c, pin, Rgb(0xf03a4a), 28.f);
  c.Fill(Shape::Circle({32, 34}, 9), Paint::Radial({30, 32}, 10, Rgb(0xfff8d0), Rgb(0xe0a030)));
  return c;
}

Canvas PaintProgress(bool fill) {
  Canvas c(256, 36);
  if (!fill) {
    Shape track = Shape::RoundedRect({2, 2}, {254, 34}, 16);
    c.Fill(track, Rgb(0x1e1a40, 0.9f));
    c.InnerShadow(track, Color{0, 0, 0, 0.6f}, {0, 3}, 2.5f);
    c.Fill(track.Outline(2.f, -1.f), WithAlpha(Rgb(0x9a90e0), 0.6f));
  } else {
    // The bar lies 3 px inside the track on every side, and its corner radius is 3 px smaller (13
    // against 16). Laid over the track, it leaves an even border.
    Shape bar = Shape::RoundedRect({5, 5}, {251, 31}, 13);
    c.Fill(bar, Paint::Linear({0, 5}, {0, 31}, {{0, Rgb(0xd0ff80)}, {0.5f, Rgb(0x7ad83a)}, {1, Rgb(0x4aa828)}}));
    c.InnerShadow(bar, Color{1, 1, 1, 0.55f}, {0, 2}, 1.5f);
    c.Fill(Shape::RoundedRect({14, 8}, {242, 15}, 3.5f), Color{1, 1, 1, 0.45f});
  }
  return c;
}

// A bright rounded frame with a dark edge, sliced: the keyboard's focus mark, the
// field's cursor and the selected item's mark (tinted by their users).
Canvas PaintFocusRing() {
  Canvas c(96, 96);
  // The corners end 6 + 20 = 26 px from each side, so slicing has to keep at least that much
  // unstretched.
  Shape frame = Shape::RoundedRect({6, 6}, {90, 90}, 20);
  c.Fill(frame.Outline(11.f, 0.f), Color{0.1f, 0.05f, 0.2f, 0.55f});
  // White 6 px wide over dark 11 px wide leaves 2.5 px of dark on both sides, so the frame stands
  // out on light and dark grounds.
  c.Fill(frame.Outline(6.f, 0.f), Color::white());
  return c;
}

Canvas PaintWhite() {
  Canvas c(4, 4);
  c.Clear(Color::white());
  return c;
}

Canvas PaintCollectItems() {
  Canvas c(128, 128);
  Inset(c, PaintItem(3), {38, 46}, 78);
  Inset(c, PaintItem(1), {90, 46}, 78);
  // Painted last and largest, so this item stands in front of the other two.
  Inset(c, PaintItem(0), {64, 84}, 84);
  return c;
}

Canvas PaintIngredientsIcon() {
  Canvas c(128, 128);
  Inset(c, PaintIngredient(1), {84, 54}, 92);
  Inset(c, PaintIngredient(0), {46, 72}, 96);
  return c;
}

Canvas PaintTick() {
  Canvas c(64, 64);
  // The white layer grown by 3 px goes under the coloured one and stays visible as a border.
  Shape tick = Shape::Polyline({{14, 34}, {27, 47}, {51, 19}}, 10.f);
  c.Shadow(tick.Grown(3), Color{0, 0, 0, 0.35f}, {0, 2}, 2.f);
  c.Fill(tick.Grown(3), Color::white());
  c.Fill(tick, Paint::Linear({0, 18}, {0, 48}, Rgb(0x8aec50), Rgb(0x3aa828)));
  return c;
}

Canvas PaintCross() {
  Canvas c(64, 64);
  Shape cross = Shape::Line({18, 18}, {46, 46}, 10.f) | Shape::Line({46, 18}, {18, 46}, 10.f);
  c.Shadow(cross.Grown(3), Color{0, 0, 0, 0.35f}, {0, 2}, 2.f);
  c.Fill(cross.Grown(3), Color::white());
  c.Fill(cross, Paint::Linear({0, 16}, {0, 48}, Rgb(0xff7060), Rgb(0xd02830)));
  return c;
}

}  // namespace art
