#include "platform/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform;

namespace {

// Sum of alpha over the canvas, in pixels.
float Area(const Canvas& c) {
  float sum = 0;
  for (Rgba8 p : c.pixels()) sum += float(p.a) / 255.f;
  return sum;
}

TEST(Canvas, AntiAliasedAreasMatchTheGeometry) {
  constexpr float kPi = std::numbers::pi_v<float>;
  struct Case {
    const char* name;
    Shape shape;
    float area;
  };
  const Case cases[] = {
      {"circle", Shape::Circle({50, 50}, 30), kPi * 900},
      {"ellipse", Shape::Ellipse({50, 50}, {40, 20}), kPi * 800},
      {"ring", Shape::Ring({50, 50}, 30, 10), kPi * (35 * 35 - 25 * 25)},
      {"rounded rect", Shape::RoundedRect({10, 20}, {90, 70}, 10), 80 * 50 - (4 - kPi) * 100},
      {"square turned 45", Shape::Rectangle({30, 30}, {70, 70}).Transformed({}, 45, 1, {50, 50}), 1600},
      {"hexagon", Shape::RegularPolygon({50, 50}, 40, 6), 1.5f * std::sqrt(3.f) * 1600},
      {"line with caps", Shape::Line({20, 50}, {80, 50}, 10), 60 * 10 + kPi * 25},
      {"half arc", Shape::Arc({50, 50}, 30, 0, 180, 6), kPi * 30 * 6 + kPi * 9},
      {"difference", Shape::Circle({50, 50}, 30) - Shape::Circle({50, 50}, 20), kPi * 500},
      {"grown square", Shape::Rectangle({30, 30}, {70, 70}).Grown(5), 50 * 50 - (4 - kPi) * 25},
  };
  for (const Case& k : cases) {
    Canvas c(100, 100);
    c.Fill(k.shape, Color::white());
    EXPECT_NEAR(Area(c), k.area, k.area * 0.01f + 2.f) << k.name;
  }
}

TEST(Canvas, FillRulesDifferOnlyWhereTheOutlineCrossesItself) {
  // A pentagram drawn in one stroke: its middle is wound twice.
  std::vector<Vector2> pts;
  for (int i = 0; i < 5; ++i) {
    float a = (-90.f + 144.f * float(i)) * Deg2Rad;
    pts.push_back({50 + 40 * std::cos(a), 50 + 40 * std::sin(a)});
  }
  Shape nonZero = Shape::Polygon(pts, FillRule::NonZero);
  Shape evenOdd = Shape::Polygon(pts, FillRule::EvenOdd);
  EXPECT_LT(nonZero.Distance({50, 50}), 0);
  EXPECT_GT(evenOdd.Distance({50, 50}), 0);
  // A point tip is inside either way.
  EXPECT_LT(nonZero.Distance({50, 16}), 0);
  EXPECT_LT(evenOdd.Distance({50, 16}), 0);
}

TEST(Canvas, EdgesAreSoftAndInsideIsSolid) {
  Canvas c(64, 64);
  c.Fill(Shape::Circle({32, 32}, 20.3f), Rgb(0x336699));
  EXPECT_EQ(c.At(32, 32), (Rgba8{0x33, 0x66, 0x99, 255}));
  EXPECT_EQ(c.At(2, 2).a, 0);
  // Pixel 52 (centre 52.5) is 20.5 from the centre: about 30 % covered.
  EXPECT_GT(c.At(52, 31).a, 40);
  EXPECT_LT(c.At(52, 31).a, 120);
}

TEST(Canvas, CompositesSourceOverWithStraightAlpha) {
  Canvas c(4, 4);
  Shape all = Shape::Rectangle({0, 0}, {4, 4});
  c.Fill(all, Color{1, 0, 0, 0.5f});
  // On transparent, the colour stays pure and only alpha says "half".
  EXPECT_EQ(c.At(1, 1), (Rgba8{255, 0, 0, 128}));
  c.Fill(all, Color{0, 0, 1, 0.5f});
  // Half blue over half red: alpha 0.75, colour two parts blue to one part red.
  Rgba8 p = c.At(1, 1);
  EXPECT_NEAR(p.a, 191, 1);
  EXPECT_NEAR(p.r, 85, 2);
  EXPECT_NEAR(p.b, 170, 2);
  c.Erase(all, 1.f);
  EXPECT_EQ(c.At(1, 1).a, 0);
}

TEST(Canvas, GradientsRunBetweenTheirEnds) {
  Canvas c(101, 3);
  c.Fill(Shape::Rectangle({0, 0}, {101, 3}), Paint::Linear({0.5f, 0}, {100.5f, 0}, Rgb(0x000000), Rgb(0xffffff)));
  EXPECT_EQ(c.At(0, 1).r, 0);
  EXPECT_NEAR(c.At(50, 1).r, 128, 2);
  EXPECT_EQ(c.At(100, 1).r, 255);
  Canvas d(41, 41);
  d.Fill(Shape::Rectangle({0, 0}, {41, 41}), Paint::Radial({20.5f, 20.5f}, 20, Rgb(0xffffff), Rgb(0x000000)));
  EXPECT_EQ(d.At(20, 20).r, 255);
  EXPECT_EQ(d.At(0, 20).r, 0);
}

TEST(Canvas, ShadowSpreadsTheMaskWithoutLosingIt) {
  Canvas c(120, 120);
  Shape sq = Shape::Rectangle({40, 40}, {80, 80});
  c.Shadow(sq, Color::black(), {6, 6}, 5.f);
  // About the same amount of shadow as shape, moved by the offset, soft at the edges.
  EXPECT_NEAR(Area(c), 1600.f, 40.f);
  EXPECT_GT(c.At(66, 66).a, 250);
  EXPECT_GT(c.At(88, 60).a, 5);
  EXPECT_LT(c.At(88, 60).a, 128);
  EXPECT_EQ(c.At(40, 100).a, 0);
  // A glow is a shadow in place: symmetric about the shape.
  Canvas g(120, 120);
  g.Glow(Shape::Circle({60, 60}, 20), Color::white(), 6.f);
  EXPECT_NEAR(g.At(60, 85).a, g.At(85, 60).a, 2);
  EXPECT_NEAR(g.At(60, 85).a, g.At(60, 34).a, 2);
}

TEST(Canvas, InnerShadowStaysInsideTheShape) {
  Canvas c(100, 100);
  Shape s = Shape::Circle({50, 50}, 30);
  c.InnerShadow(s, Color::black(), {0, 6}, 3.f);
  EXPECT_EQ(c.At(50, 85).a, 0);  // outside
  EXPECT_GT(c.At(50, 22).a, 100);   // under the upper edge
  EXPECT_LT(c.At(50, 76).a, 10);    // the lower edge is lit
}

TEST(Canvas, BakedShapesDrawTheSamePixels) {
  // A long polygon (a wavy blob) and its sampled copy, filled, outlined and shadowed.
  std::vector<Vector2> pts;
  for (int i = 0; i < 90; ++i) {
    float a = float(i) * 4.f * Deg2Rad;
    float r = 34.f + 6.f * std::sin(5.f * a);
    pts.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
  }
  Shape exact = Shape::Polygon(pts);
  Shape baked = exact.Baked(10.f);
  EXPECT_LT(baked.complexity(), exact.complexity());
  auto draw = [](const Shape& s) {
    Canvas c(100, 100);
    c.Fill(s.Grown(3), Rgb(0x202040));
    c.Fill(s, Paint::Radial({40, 40}, 50, Rgb(0xffffff), Rgb(0x4080ff)));
    c.Stroke(s, 2.f, Color::white());
    return c;
  };
  EXPECT_EQ(draw(exact).Hash(), draw(baked).Hash());
  // Off the pixel centres the copy stays within a tenth of a pixel.
  for (Vector2 p : {Vector2{50.3f, 16.7f}, Vector2{83.1f, 50.6f}, Vector2{21.25f, 70.75f}})
    EXPECT_NEAR(baked.Distance(p), exact.Distance(p), 0.1f);
}

TEST(Canvas, HashFollowsThePixels) {
  Canvas a(16, 16), b(16, 16);
  EXPECT_EQ(a.Hash(), b.Hash());
  a.Fill(Shape::Circle({8, 8}, 3), Color::white());
  EXPECT_NE(a.Hash(), b.Hash());
  b.Fill(Shape::Circle({8, 8}, 3), Color::white());
  EXPECT_EQ(a.Hash(), b.Hash());
  EXPECT_NE(Canvas(16, 8).Hash(), Canvas(8, 16).Hash());
}

TEST(Canvas, ScaledDrawKeepsColourAtTransparentEdges) {
  Canvas src(64, 64);
  src.Fill(Shape::Circle({32, 32}, 20), Rgb(0xff0000));
  Canvas dst(16, 16);
  dst.DrawScaled(src, {0, 0, 16, 16});
  // Averaging with transparent black must not darken the red.
  for (Rgba8 p : dst.pixels()) {
    if (p.a > 0) {
      EXPECT_EQ(p.r, 255);
    }
  }
  EXPECT_NEAR(Area(dst), Area(src) / 16.f, 3.f);
}

}  // namespace
