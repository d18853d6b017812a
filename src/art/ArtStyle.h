#pragma once
// The house style of the game's pictures and the sizes they are drawn at.
//
// Sizes: the board's cells are 1.2 world units apart and a cell's picture is 128 px, so
// board pictures (cells, blocks, walls, effects) use kBoardPpu = 128 / 1.2 pixels per
// unit. Items stand on their cell at local scale 0.42, so an item picture must be
// 1.2 / 0.42 = 2.857 units across to fill its cell: item pictures (every item kind, bonus,
// ingredient, the "+5" badge an item carries) are 128 px at kItemPpu = 44.8, which makes
// them exactly one cell wide on the board. Interface pictures use kUiPpu = 100.
//
// Look: a soft drop shadow, a body with a top-to-bottom gradient, a darker rim, a light
// inner edge on top, a darker one below and a glossy highlight. Every item colour also has
// its own silhouette, so no player needs to tell colours apart.
#include "platform/Canvas.h"

#include <string>

namespace art {

// The drawing vocabulary every picture file uses.
using platform::Box;
using platform::Canvas;
using platform::Color;
using platform::Darken;
using platform::Lighten;
using platform::Paint;
using platform::Rgb;
using platform::Shape;
using platform::Vector2;
using platform::WithAlpha;

constexpr int kCellPx = 128;
constexpr float kCellWorld = 1.2f;
constexpr float kBoardPpu = float(kCellPx) / kCellWorld;   // 106.67
constexpr float kItemScale = 0.42f;
constexpr int kItemPx = 128;
constexpr float kItemPpu = kBoardPpu * kItemScale;         // 44.8
constexpr float kUiPpu = 100.f;

constexpr int kItemColorCount = 6;

struct ItemColorInfo {
  platform::Color rgb;  // the display colour (tints of effects use it)
  const char* name;     // "red", ...
  const char* shape;    // "heart", ...
};

// Colour c's display colour and silhouette; c outside 0..5 wraps around.
const ItemColorInfo& ItemColor(int c);

// The silhouette of colour c's item, centred at `centre`, about 2 x `radius` across.
platform::Shape ItemShape(int c, platform::Vector2 centre, float radius);

// Shapes the style needs more than once.
platform::Shape HeartShape(platform::Vector2 centre, float radius);
platform::Shape LeafShape(platform::Vector2 centre, float radius, float angleDeg = -45);
platform::Shape DropShape(platform::Vector2 centre, float radius);
// Convex corners rounded by r (shrink then grow, both exact for polygons).
platform::Shape Rounded(const platform::Shape& s, float r);

struct GlossOptions {
  float outline = 0.07f;      // rim width, as a fraction of the radius
  float shadow = 1.f;         // drop shadow strength
  float gloss = 1.f;          // highlight strength
  bool jelly = false;         // more see-through body, brighter highlight
};

// Draws `shape` in the house look. `radius` is the shape's rough half size (sets the
// widths of shadow, rim and highlight).
void DrawGlossy(platform::Canvas& c, const platform::Shape& shape, platform::Color base, float radius,
                const GlossOptions& o = {});
// Only the shading on top of a body already drawn: the inner shade below, the light edge
// on top and the highlight (for bodies filled some other way, such as the rainbow ball).
void DrawShading(platform::Canvas& c, const platform::Shape& shape, platform::Color base, float radius,
                 const GlossOptions& o = {});
// A four-pointed twinkle.
void DrawTwinkle(platform::Canvas& c, platform::Vector2 at, float size, float alpha = 1.f);
// Outline glyphs for the few labels drawn into pictures ("+5", "x2", ...): digits, '+',
// 'x'. Height is the cap height in pixels; stroke the line width.
platform::Shape TextShape(const std::string& text, platform::Vector2 centre, float height, float stroke);
// A label in white with a dark rim, as the interface writes numbers.
void DrawLabel(platform::Canvas& c, const std::string& text, platform::Vector2 centre, float height,
               platform::Color fill = platform::Color::white(), platform::Color rim = platform::Rgb(0x3a2458));

}  // namespace art
