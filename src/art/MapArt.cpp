// The level map's pictures: the meadow it is painted on, the scenery beside the path, the
// level markers (open, locked, the latest reached), the glow under the latest one, the
// small stars of a marker and the character who walks the path.
#include "art/ArtStyle.h"
#include "platform/Atlas.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace art {

namespace {

// Paints the level map's pictures and registers them by name with an atlas builder. The painters
// are private to the file; AddMapSprites is the way in and pairs each one with a pivot and a pixel
// scale. Each painter layers shapes from back to front on its own canvas, starting with
// GroundShadow where the object stands on the meadow. Random details come from a Scatter local to
// the painter, so no state passes from one picture to another.
constexpr float kPi = std::numbers::pi_v<float>;
const Color kInk = Rgb(0x2a1f4a);

// A small fixed sequence for scattering details, so the pictures are the same every build
// (and the game's own generator is left alone).
struct Scatter {
  // The whole state is this one number, set by the caller as the seed.
  uint32_t s;
  float Next() {
    // The unsigned product wraps at 32 bits, which is well defined. The top 24 bits fit a float
    // exactly, so the result is at least 0 and below 1. Seed 7 gives 1025555898, then 4006077
    // after the shift, and so about 0.239.
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

// Call it before the object is painted, since the shadow is a plain translucent fill that would
// otherwise lie over it.
void GroundShadow(Canvas& c, Vector2 at, Vector2 radii, float alpha = 0.28f) {
  c.Fill(Shape::Ellipse(at, radii), Color{0.1f, 0.2f, 0.05f, alpha});
}

// A tile of meadow 8 x 6 units. Lighter in the middle where the path runs, darker towards
// the edges; nothing crosses the top or bottom edge, so tiles stack without seams.
Canvas PaintGround() {
  Canvas c(400, 300);
  // The colour changes only with x, so the top and bottom rows of the tile match. The same stops
  // on both sides make the left half mirror the right.
  c.Fill(Shape::Rectangle({0, 0}, {400, 300}),
         Paint::Linear({0, 0}, {400, 0},
                       {{0.f, Rgb(0x4f9a3e)}, {0.3f, Rgb(0x74c455)}, {0.5f, Rgb(0x82cf5e)}, {0.7f, Rgb(0x74c455)},
                        {1.f, Rgb(0x4f9a3e)}}));
  // The patches, tufts and flowers draw from this one sequence in turn. Adding a draw or changing
  // a count shifts everything after it.
  Scatter r{7};
  // Soft patches of lighter and darker grass.
  for (int i = 0; i < 14; ++i) {
    // The braces make the two calls run left to right, so x takes the first number. The y range
    // keeps even the tallest patch, 24 px from its centre, between 16 and 284, clear of the edges
    // where tiles meet.
    Vector2 at{r.Range(20, 380), r.Range(40, 260)};
    Vector2 radii{r.Range(22, 46), r.Range(12, 24)};
    bool light = r.Next() < 0.5f;
    c.Fill(Shape::Ellipse(at, radii), light ? Color{1, 1, 0.8f, 0.07f} : Color{0.1f, 0.3f, 0.05f, 0.08f});
  }
  // Tufts: three blades each.
  for (int i = 0; i < 46; ++i) {
    Vector2 at{r.Range(8, 392), r.Range(14, 290)};
    float h = r.Range(6, 10);
    Color blade = r.Next() < 0.5f ? Rgb(0x3f8a30, 0.8f) : Rgb(0x9ee070, 0.7f);
    // The middle blade stands h tall; the outer two lean 3.9 px aside and end 1.8 px lower.
    for (float dx : {-3.f, 0.f, 3.f})
      c.Fill(Shape::Line(at, at + Vector2{dx * 1.3f, -h + std::fabs(dx) * 0.6f}, 1.6f), blade);
  }
  // Tiny flowers.
  const Color petals[] = {Rgb(0xffffff), Rgb(0xffe066), Rgb(0xff9ec8)};
  for (int i = 0; i < 18; ++i) {
    // A flower reaches 2.6 + 1.9 = 4.5 px from its centre, so this y range also stays clear of the
    // top and bottom edges.
    Vector2 at{r.Range(10, 390), r.Range(12, 288)};
    Color p = petals[i % 3];
    for (int k = 0; k < 5; ++k) {
      float a = float(k) * 72.f * kPi / 180.f;
      c.Fill(Shape::Circle(at + Vector2{std::cos(a) * 2.6f, std::sin(a) * 2.6f}, 1.9f), p);
    }
    c.Fill(Shape::Circle(at, 1.5f), Rgb(0xf5a623));
  }
  return c;
}

Canvas PaintTree() {
  Canvas c(120, 150);
  GroundShadow(c, {60, 138}, {34, 9});
  Shape trunk = Shape::RoundedRect({52, 88}, {68, 140}, 5);
  c.Fill(trunk, Paint::Linear({52, 0}, {68, 0}, Rgb(0x8a5a32), Rgb(0x6a4024)));
  Shape crown = Shape::Circle({60, 58}, 40).SmoothUnion(Shape::Circle({34, 78}, 24), 10).SmoothUnion(
      Shape::Circle({86, 78}, 24), 10);
  DrawGlossy(c, crown, Rgb(0x3faa3c), 44.f, {.outline = 0.05f, .gloss = 0.5f});
  Scatter r{11};
  for (int i = 0; i < 5; ++i)
    c.Fill(Shape::Circle({r.Range(30, 90), r.Range(40, 90)}, r.Range(3, 5)), Rgb(0xff5a5a));
  return c;
}

Canvas PaintPine() {
  Canvas c(100, 160);
  GroundShadow(c, {50, 150}, {28, 8});
  c.Fill(Shape::RoundedRect({44, 120}, {56, 152}, 3), Rgb(0x6a4024));
  // The tiers go from top to bottom, each wider and painted over the one above. The first spans y
  // 10 to 72 and the second 42 to 104, so its tip overlaps the first by 30 px.
  for (int i = 0; i < 3; ++i) {
    float top = 10 + float(i) * 32, w = 24 + float(i) * 12;
    Shape tier = Rounded(Shape::Polygon({{50, top}, {50 + w, top + 62}, {50 - w, top + 62}}), 5);
    DrawGlossy(c, tier, Rgb(0x2e8a4a), 30.f, {.outline = 0.06f, .shadow = 0.6f, .gloss = 0.3f});
  }
  return c;
}

Canvas PaintBush() {
  Canvas c(110, 80);
  GroundShadow(c, {55, 70}, {42, 8});
  Shape bush = Shape::Circle({36, 46}, 24).SmoothUnion(Shape::Circle({62, 38}, 28), 8).SmoothUnion(
      Shape::Circle({84, 50}, 20), 8);
  // Cuts the base level at y 70, the line on which the shadow is centred.
  bush = bush & Shape::Rectangle({0, 0}, {110, 70});
  DrawGlossy(c, bush, Rgb(0x4cba48), 30.f, {.outline = 0.06f, .gloss = 0.45f});
  for (Vector2 at : {Vector2{40, 34}, Vector2{66, 26}, Vector2{82, 44}}) {
    for (int k = 0; k < 5; ++k) {
      float a = float(k) * 72.f * kPi / 180.f;
      c.Fill(Shape::Circle(at + Vector2{std::cos(a) * 3.f, std::sin(a) * 3.f}, 2.4f), Rgb(0xfff2f8));
    }
    c.Fill(Shape::Circle(at, 2), Rgb(0xffc83a));
  }
  return c;
}

Canvas PaintRock() {
  Canvas c(90, 64);
  GroundShadow(c, {46, 54}, {36, 7});
  Shape rock = Rounded(Shape::Polygon({{10, 52}, {18, 24}, {40, 12}, {64, 16}, {80, 34}, {82, 54}}), 8);
  DrawGlossy(c, rock, Rgb(0x9aa3b8), 34.f, {.outline = 0.05f, .gloss = 0.35f});
  c.Fill(Shape::Line({40, 22}, {48, 40}, 2.f), Rgb(0x6a7288, 0.6f));
  return c;
}

Canvas PaintFlowers() {
  Canvas c(90, 60);
  const Color petals[] = {Rgb(0xff6a8a), Rgb(0xffd23a), Rgb(0xb48cff), Rgb(0xffffff)};
  // The three rear flowers come first, so those in the front row are painted over them.
  const Vector2 spots[] = {{18, 34}, {40, 22}, {62, 32}, {30, 48}, {54, 48}, {76, 46}};
  for (int i = 0; i < 6; ++i) {
    Vector2 at = spots[i];
    c.Fill(Shape::Line(at, at + Vector2{0, 12}, 2.f), Rgb(0x3a8a30));
    Shape flower = Shape::Circle(at, 3);
    for (int k = 0; k < 5; ++k) {
      float a = (float(k) * 72.f - 90.f) * kPi / 180.f;
      flower = flower | Shape::Circle(at + Vector2{std::cos(a) * 5.f, std::sin(a) * 5.f}, 4.f);
    }
    DrawGlossy(c, flower, petals[i % 4], 9.f, {.outline = 0.08f, .shadow = 0.5f, .gloss = 0.3f});
    c.Fill(Shape::Circle(at, 2.6f), Rgb(0xf59a23));
  }
  return c;
}

Canvas PaintPond() {
  Canvas c(200, 120);
  Shape rim = Shape::Ellipse({100, 62}, {92, 48});
  c.Fill(rim, Rgb(0x8a6a44));
  // The sand is centred 2 px higher than the rim and the water, which leaves 4 px of bank above it
  // and 8 px below.
  c.Fill(Shape::Ellipse({100, 60}, {86, 42}), Rgb(0xd8c08a));
  Shape water = Shape::Ellipse({100, 62}, {78, 36});
  c.Fill(water, Paint::Linear({0, 26}, {0, 98}, Rgb(0x5ac8f0), Rgb(0x2a8ad0)));
  c.InnerShadow(water, Color{0, 0.15f, 0.4f, 0.45f}, {0, 4}, 5.f);
  c.Fill(Shape::Arc({84, 58}, 40, 200, 70, 4), Color{1, 1, 1, 0.45f});
  c.Fill(Shape::Ellipse({138, 74}, {14, 8}), Rgb(0x4caa48));
  c.Fill(Shape::Circle({138, 72}, 3), Rgb(0xff8ab8));
  return c;
}

// A level marker: a round stone with a white rim; the number is a label drawn on top.
Canvas PaintLevelMarker(Color base, bool locked) {
  Canvas c(100, 100);
  Vector2 at{50, 47};
  Shape rim = Shape::Circle(at, 42);
  c.Shadow(rim, Color{0, 0, 0, 0.4f}, {0, 5}, 3.f);
  c.Fill(rim, Paint::Linear({0, 5}, {0, 89}, Rgb(0xffffff), locked ? Rgb(0xb8bccc) : Rgb(0xf3e6c8)));
  c.Fill(rim.Outline(2.f, -1.f), WithAlpha(kInk, 0.35f));
  Shape face = Shape::Circle(at, 34);
  // The face casts no shadow because it lies within the rim, which has cast one already.
  DrawGlossy(c, face, base, 34.f, {.outline = 0.06f, .shadow = 0.f, .gloss = locked ? 0.35f : 0.8f});
  return c;
}

Canvas PaintLevelGlow() {
  Canvas c(150, 150);
  Vector2 at{75, 75};
  // The ring's radius of 52 lies outside the marker's rim of 42 at the same pixel scale, so it
  // stays visible around the marker. The twinkles reach 64 + 7 = 71 px, inside the half width of
  // 75.
  c.Glow(Shape::Ring(at, 52, 10), Rgb(0xfff3a0, 0.9f), 9.f);
  c.Fill(Shape::Ring(at, 52, 5), Rgb(0xfffbe0, 0.85f));
  for (int i = 0; i < 8; ++i) {
    float a = float(i) * 45.f * kPi / 180.f;
    DrawTwinkle(c, at + Vector2{std::cos(a) * 64.f, std::sin(a) * 64.f}, 7.f, 0.8f);
  }
  return c;
}

Canvas PaintMapStar() {
  Canvas c(40, 40);
  Shape star = Rounded(Shape::Star({20, 21}, 17, 8, 5), 2.f);
  c.Shadow(star, Color{0, 0, 0, 0.4f}, {0, 1.5f}, 1.2f);
  c.Fill(star.Grown(1.6f), Rgb(0x8a4a08));
  DrawGlossy(c, star, Rgb(0xffce2a), 16.f, {.outline = 0.08f, .shadow = 0.f, .gloss = 0.7f});
  return c;
}

Canvas PaintMapStarEmpty() {
  Canvas c(40, 40);
  // The same outline as in PaintMapStar, so a filled star and an empty one line up; change both
  // together.
  Shape star = Rounded(Shape::Star({20, 21}, 17, 8, 5), 2.f);
  c.Fill(star.Grown(1.6f), Color{0.16f, 0.1f, 0.3f, 0.55f});
  c.Fill(star, Paint::Linear({0, 4}, {0, 38}, Rgb(0x6a5a8a, 0.85f), Rgb(0x4a3a6a, 0.85f)));
  return c;
}

// A little lantern-bearer: a round sprite with a leaf cap, feet and a glowing lantern.
Canvas PaintMapCharacter() {
  Canvas c(96, 112);
  GroundShadow(c, {48, 106}, {24, 5}, 0.35f);
  // Feet.
  for (float x : {38.f, 58.f}) DrawGlossy(c, Shape::Ellipse({x, 100}, {9, 5.5f}), Rgb(0x7a4a9a), 8.f, {.shadow = 0.f, .gloss = 0.2f});
  // Body.
  Shape body = Shape::Ellipse({48, 68}, {30, 32});
  DrawGlossy(c, body, Rgb(0x8a6af0), 30.f, {.outline = 0.06f});
  // Leaf cap.
  Shape leaf = LeafShape({48, 32}, 14, -90).Transformed({-6, 0}, -30, 1, {48, 32});
  DrawGlossy(c, leaf, Rgb(0x5ad04a), 12.f, {.outline = 0.08f, .shadow = 0.4f, .gloss = 0.5f});
  // Face.
  for (int side : {-1, 1}) {
    Vector2 e{48 + float(side) * 10, 62};
    c.Fill(Shape::Ellipse(e, {4, 5.5f}), kInk);
    c.Fill(Shape::Circle(e + Vector2{-1.2f, -2.2f}, 1.6f), Color::white());
    c.Fill(Shape::Ellipse({48 + float(side) * 18, 72}, {5, 3}), Rgb(0xff9ac8, 0.65f));
  }
  c.Fill(Shape::Arc({48, 70}, 7, 30, 120, 2.6f), kInk);
  // The lantern held out on a little arm, glowing.
  c.Fill(Shape::Line({72, 74}, {82, 66}, 5), Rgb(0x7a5ae0));
  Vector2 lantern{84, 60};
  c.Glow(Shape::Circle(lantern, 8), Rgb(0xfff0a0, 0.9f), 6.f);
  c.Fill(Shape::RoundedRect({lantern.x - 6, lantern.y - 7}, {lantern.x + 6, lantern.y + 8}, 3), Rgb(0xffe680));
  c.Fill(Shape::Rectangle({lantern.x - 7, lantern.y - 9}, {lantern.x + 7, lantern.y - 6}), Rgb(0x6a4024));
  DrawTwinkle(c, {lantern.x + 1, lantern.y - 1}, 5.f, 1.f);
  return c;
}

}  // namespace

// Each sprite is handed over as a function that paints it, not as a finished canvas. The functions
// capture nothing, so the builder can call them without anything from here staying alive.
void AddMapSprites(platform::AtlasBuilder& b) {
  using platform::SpriteOptions;
  const SpriteOptions ui{.pixelsPerUnit = kUiPpu};
  // Scenery stands on its base, like the character.
  const SpriteOptions standing{.pivot = {0.5f, 0.06f}, .pixelsPerUnit = kUiPpu};
  // At 50 pixels per unit the 400 x 300 canvas comes out as the 8 x 6 unit tile.
  b.Add("map_ground", [] { return PaintGround(); }, {.pixelsPerUnit = 50.f});
  b.Add("map_tree", [] { return PaintTree(); }, standing);
  b.Add("map_pine", [] { return PaintPine(); }, standing);
  b.Add("map_bush", [] { return PaintBush(); }, standing);
  b.Add("map_rock", [] { return PaintRock(); }, standing);
  b.Add("map_flowers", [] { return PaintFlowers(); }, ui);
  b.Add("map_pond", [] { return PaintPond(); }, ui);
  b.Add("map_level_open", [] { return PaintLevelMarker(Rgb(0xffb21e), false); }, ui);
  b.Add("map_level_locked", [] { return PaintLevelMarker(Rgb(0x8a90a8), true); }, ui);
  b.Add("map_level_current", [] { return PaintLevelMarker(Rgb(0xff5ab4), false); }, ui);
  b.Add("map_level_glow", [] { return PaintLevelGlow(); }, ui);
  b.Add("map_star", [] { return PaintMapStar(); }, ui);
  b.Add("map_star_empty", [] { return PaintMapStarEmpty(); }, ui);
  // 0.04 of 112 px is about 4.5 px from the bottom, just under the middle of the ground shadow.
  b.Add("map_character", [] { return PaintMapCharacter(); }, {.pivot = {0.5f, 0.04f}, .pixelsPerUnit = kUiPpu});
}

}  // namespace art
