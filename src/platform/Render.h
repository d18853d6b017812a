#pragma once
// What the picture is made of: sprites, lines, text labels and the camera that looks at
// them. Nothing here draws; the SDL backend reads these components each frame, and
// headless runs and tests read them to see what would be on screen.
#include "platform/GameObject.h"
#include "platform/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Sorting layers by name, back to front. The game's order is
// "Default" < "Item mask" < "ItemMask" < "UI" unless SetOrder says otherwise.
// An unknown name sorts with "Default" (and is logged once).
namespace SortingLayers {
int Order(std::string_view layerName);
bool Has(std::string_view layerName);
void SetOrder(std::vector<std::string> backToFront);
const std::vector<std::string>& Names();
void ResetToDefault();
}  // namespace SortingLayers

// Draw order of one renderer: by layer, then order in layer, then farther (larger z) first.
struct SortKey {
  int layer = 0;
  int order = 0;
  float z = 0;
  friend bool operator<(const SortKey& a, const SortKey& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.z > b.z;
  }
};

enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

// A sprite from the atlas, drawn at its object's transform.
// Template settings: "sprite", "color", "sortingLayer", "order", "flipX", "flipY",
// "size" ([w, h] in world units; absent = the sprite's own size), "maskInteraction"
// ("none", "inside", "outside").
class SpriteRenderer : public Component {
 public:
  std::string sprite;                 // atlas name; empty draws nothing
  Color color = Color::white();
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;
  Vector2 size{};                     // zero = natural size of the sprite
  // VisibleInsideMask / VisibleOutsideMask: drawn only inside / outside SpriteMask's rectangle.
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

  bool visible() const { return isActiveAndEnabled() && !sprite.empty() && color.a > 0; }
  SortKey sortKey() const;
  void Configure(Settings& s) override;
};

// A polyline in world units (or in its object's space when useWorldSpace is false).
// Template settings: "points", "width", "color", "sortingLayer", "order", "useWorldSpace".
class LineRenderer : public Component {
 public:
  std::vector<Vector3> points;
  float width = 0.1f;
  Color color = Color::white();
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  bool useWorldSpace = true;

  size_t positionCount() const { return points.size(); }
  void SetPositionCount(size_t n) { points.resize(n); }
  void SetPosition(size_t i, Vector3 p) { if (i < points.size()) points[i] = p; }
  Vector3 GetPosition(size_t i) const { return i < points.size() ? points[i] : Vector3{}; }
  // The points in world units, whatever useWorldSpace says.
  std::vector<Vector3> WorldPoints() const;
  SortKey sortKey() const;
  void Configure(Settings& s) override;
};

enum class TextAlignment { Left, Center, Right };

// How a label keeps its text inside its box (platform/TextFit.h): not at all, by drawing
// it smaller (down to minScale), or by breaking it onto lines first.
enum class TextFit { None, Shrink, Wrap };

// A line of text in world space, drawn by the text renderer.
// Template settings: "text", "fontSize", "color", "outlineColor", "outline" (width in
// pixels, 0 = none), "alignment" ("left", "center", "right"), "sortingLayer", "order",
// "box" ([w, h] in world units before the object's scale; absent = none), "fit"
// ("none", "shrink", "wrap"), "minScale".
class TextLabel : public Component {
 public:
  std::string text;
  int fontSize = 32;
  Color color = Color::white();
  Color outlineColor = Color::black();
  float outlineWidth = 0;
  TextAlignment alignment = TextAlignment::Center;
  std::string sortingLayerName = "UI";
  int sortingOrder = 0;
  // The box the text must stay in, centred vertically on the object and placed
  // horizontally as the text is aligned; zero = no box (an axis of zero: no limit on it).
  Vector2 box{};
  TextFit fit = TextFit::Shrink;
  float minScale = 0.6f;   // the smallest the text is shrunk to, of fontSize

  // Where the text came from, so that a check can tell a translated text from one that
  // is not: the ids of the language texts it was made of (none for a number, or for a
  // text that was written in code), and whether it is shown as another service gave it (a
  // language's own code). A text set without them has neither.
  std::vector<int> textIds;
  bool textGiven = false;

  void SetText(std::string t) {
    text = std::move(t);
    textIds.clear();
    textGiven = false;
  }
  void SetText(std::string t, std::vector<int> ids) {
    text = std::move(t);
    textIds = std::move(ids);
    textGiven = false;
  }
  void SetGivenText(std::string t) {
    SetText(std::move(t));
    textGiven = true;
  }
  SortKey sortKey() const;
  void Configure(Settings& s) override;
};

// A clip rectangle of the picture in world units and the one sorting layer it clips:
// renderers on that layer (and sprites that show only inside the mask) are hidden outside
// the rectangle. The engine knows no layer of the game: the game sets both (the level
// controller: the field in play, and the layer items enter the field on, so that they
// appear only once they are inside it).
namespace SpriteMask {
void SetClip(std::optional<Rect> world, std::string clippedLayer = {});
const std::optional<Rect>& ClipRect();
const std::string& ClippedLayer();
}  // namespace SpriteMask

// An orthographic camera looking down -z at its object's position.
// Template settings: "orthographicSize", "backgroundColor", "depth".
class Camera : public Component {
 public:
  float orthographicSize = 5;        // half the visible height, world units
  Color backgroundColor = Color::black();
  int depth = 0;

  // Width over height of the screen.
  float aspect() const;
  // Pixels, origin bottom-left, y up, as Input reports the pointer (the window backend
  // turns its top-left pixels round). z of a screen point is the distance in front of
  // the camera.
  Vector3 ScreenToWorldPoint(Vector3 screenPx) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;  // (0,0) bottom-left, (1,1) top-right
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Rect WorldRect() const;                                 // what the camera sees

  // The first active camera tagged "MainCamera", else the first active camera; null when none.
  static Camera* main();

  // The drawable size in pixels; the window sets it, headless runs keep the default 720x1280.
  static void SetScreenSize(int widthPx, int heightPx);
  static int screenWidth();
  static int screenHeight();

  // The pixels along the screen's edges that the system covers (a camera notch, rounded
  // corners, the gesture bar). The game keeps its buttons and texts out of them. A phone's
  // backend sets them from the system (docs/android.md); a desktop window has none; tests
  // set them by hand. Negative values count as 0.
  struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  static void SetSafeArea(Insets px);
  static Insets safeArea();
  // What the camera sees inside the safe area, in world units.
  Rect SafeWorldRect() const;

  void Configure(Settings& s) override;
};

}  // namespace platform
