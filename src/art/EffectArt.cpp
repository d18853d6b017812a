// Effects. Most are white or nearly so: the game tints them with the colour of the item
// that made them (ItemColor), and a tint can only darken.
#include "art/ArtStyle.h"
#include "art/Pictures.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Vector2 Polar(Vector2 c, float r, float deg) {
  float a = deg * kPi / 180.f;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

}  // namespace

Canvas PaintSplash() {
  Canvas c(128, 128);
  Vector2 at{64, 64};
  c.Glow(Shape::Circle(at, 26), Color{1, 1, 1, 0.6f}, 10.f);
  // Eight drops flung outwards, alternately long and short, each a tapering streak.
  for (int i = 0; i < 8; ++i) {
    float deg = 22.5f + 45.f * float(i);
    float len = i % 2 ? 42.f : 54.f, r = i % 2 ? 5.f : 6.5f;
    Vector2 tip = Polar(at, len, deg);
    Vector2 side = Polar({0, 0}, 1.f, deg + 90.f);
    Shape streak = Shape::Polygon({Polar(at, 14, deg) + side * 1.f, tip + side * r, tip - side * r, Polar(at, 14, deg) - side * 1.f});
    Shape drop = streak | Shape::Circle(tip, r);
    c.Fill(drop, Paint::Radial(at, len + r, Color{1, 1, 1, 0.45f}, Color{1, 1, 1, 0.95f}));
    c.Fill(Shape::Circle(Polar(at, len + r + 7, deg + 12), 2.5f), Color{1, 1, 1, 0.8f});
  }
  c.Fill(Shape::Circle(at, 24), Paint::Radial(at, 24, Color{1, 1, 1, 1}, Color{1, 1, 1, 0.55f}));
  return c;
}

Canvas PaintSpark() {
  Canvas c(32, 32);
  DrawTwinkle(c, {16, 16}, 14.f);
  return c;
}

Canvas PaintBeam() {
  // A horizontal beam, meant to be stretched along its length: bright core, soft glow,
  // faded ends.
  Canvas c(256, 48);
  Shape core = Shape::RoundedRect({8, 19}, {248, 29}, 5);
  c.Glow(core, Color{1, 1, 1, 0.85f}, 7.f);
  c.Fill(core, Paint::Linear({0, 19}, {0, 29}, {{0, Color{1, 1, 1, 0.9f}}, {0.5f, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 0.9f}}}));
  // Fade the two ends.
  for (int x = 0; x < c.width(); ++x) {
    float t = std::min(float(x) + 0.5f, float(c.width()) - float(x) - 0.5f) / 40.f;
    if (t >= 1) continue;
    for (int y = 0; y < c.height(); ++y) {
      platform::Rgba8 p = c.At(x, y);
      p.a = uint8_t(float(p.a) * std::max(t, 0.f) + 0.5f);
      c.Set(x, y, p);
    }
  }
  return c;
}

Canvas PaintLightning() {
  // A bolt from the left middle to the right middle, to be stretched and turned between
  // two points.
  Canvas c(128, 48);
  std::vector<Vector2> pts{{4, 24}, {22, 14}, {38, 30}, {56, 12}, {72, 32}, {90, 16}, {106, 30}, {124, 24}};
  Shape bolt = Shape::Polyline(pts, 5.f);
  c.Glow(bolt, Rgb(0xb8d8ff, 0.9f), 5.f);
  c.Fill(bolt.Grown(1.f), Rgb(0xd8ecff));
  c.Fill(Shape::Polyline(pts, 2.2f), Color::white());
  Shape branch = Shape::Polyline({{56, 12}, {62, 4}, {68, 6}}, 2.f) | Shape::Polyline({{72, 32}, {78, 42}, {86, 40}}, 2.f);
  c.Fill(branch, Rgb(0xe8f4ff, 0.9f));
  return c;
}

Canvas PaintExplosion() {
  Canvas c(256, 256);
  Vector2 at{128, 128};
  c.Glow(Shape::Ring(at, 86, 18), Color{1, 0.97f, 0.85f, 0.8f}, 10.f);
  c.Fill(Shape::Ring(at, 86, 14), Paint::Radial(at, 100, Color{1, 1, 1, 1}, Color{1, 0.9f, 0.6f, 0.8f}));
  c.Fill(Shape::Circle(at, 80), Paint::Radial(at, 80, Color{1, 1, 0.95f, 0.5f}, Color{1, 1, 1, 0.1f}));
  for (int i = 0; i < 12; ++i) {
    float deg = 15.f + 30.f * float(i);
    float len = i % 2 ? 112.f : 124.f;
    Shape ray = Shape::Polygon({Polar(at, 40, deg - 6), Polar(at, len, deg), Polar(at, 40, deg + 6)});
    c.Fill(ray, Paint::Radial(at, len, Color{1, 1, 1, 0.9f}, Color{1, 0.95f, 0.8f, 0.1f}));
  }
  return c;
}

Canvas PaintScoreStar() {
  Canvas c(48, 48);
  Shape star = Rounded(Shape::Star({24, 26}, 20, 9.5f, 5), 2.f);
  DrawGlossy(c, star, Rgb(0xffc81e), 18.f, {.outline = 0.08f});
  return c;
}

}  // namespace art
