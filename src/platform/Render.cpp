/*
 * Reads the settings of sprites, lines, text labels and cameras, gives each drawable a sort key,
 * and converts between pixels, viewport fractions and world units. The sorting layers, screen
 * size, safe area and mask clip are process-wide state, so a change shows in the next key or
 * conversion computed. Pixel conversions go through viewport coordinates, which depend on the
 * camera's position, its orthographicSize and the shared screen size.
 */
#include "platform/Render.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Template.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace platform {

// ---- Sorting layers -------------------------------------------------------------------

namespace {
std::vector<std::string> DefaultLayers() { return {"Default", "Item mask", "ItemMask", "UI"}; }

std::vector<std::string>& LayerNames() {
  static std::vector<std::string> names = DefaultLayers();
  return names;
}
}  // namespace

namespace SortingLayers {
// The rank is the name's index in the list, so "UI" gives 3 with the default layers. An unknown
// name is warned about once and then ranks as "Default". The recursion ends because both the
// default list and SetOrder keep that name present.
int Order(std::string_view layerName) {
  const auto& names = LayerNames();
  auto it = std::find(names.begin(), names.end(), layerName);
  if (it != names.end()) return int(it - names.begin());
  static std::set<std::string, std::less<>> warned;
  if (warned.insert(std::string(layerName)).second)
    Log::Warn("unknown sorting layer \"{}\", drawn with \"Default\"", layerName);
  return Order("Default");
}
bool Has(std::string_view layerName) {
  const auto& names = LayerNames();
  return std::find(names.begin(), names.end(), layerName) != names.end();
}
// Without "Default" in the list it goes to the back: {"A", "B"} ranks Default 0, A 1, B 2. If a
// name is listed twice, its first place counts.
void SetOrder(std::vector<std::string> backToFront) {
  if (std::find(backToFront.begin(), backToFront.end(), "Default") == backToFront.end())
    backToFront.insert(backToFront.begin(), "Default");  // "Default" always exists
  LayerNames() = std::move(backToFront);
}
// Refers to the live list, so a later SetOrder or ResetToDefault changes what the caller sees.
const std::vector<std::string>& Names() { return LayerNames(); }
void ResetToDefault() { LayerNames() = DefaultLayers(); }
}  // namespace SortingLayers

namespace {
// The layer is looked up by name on each call, so a new layer order applies without touching the
// renderers.
SortKey KeyOf(const Component& c, const std::string& layer, int order) {
  return {SortingLayers::Order(layer), order, c.transform().position().z};
}
void ReadSorting(Settings& s, std::string& layer, int& order) {
  s.Read("sortingLayer", layer);
  s.Read("order", order);
}
}  // namespace

// ---- SpriteRenderer --------------------------------------------------------------------

SortKey SpriteRenderer::sortKey() const { return KeyOf(*this, sortingLayerName, sortingOrder); }

void SpriteRenderer::Configure(Settings& s) {
  s.Read("sprite", sprite);
  s.Read("color", color);
  ReadSorting(s, sortingLayerName, sortingOrder);
  s.Read("flipX", flipX);
  s.Read("flipY", flipY);
  s.Read("size", size);
  std::string mask;
  // The word is read into a local first, so an unknown one is reported and leaves the field as it
  // was.
  if (s.Read("maskInteraction", mask)) {
    if (mask == "none") maskInteraction = SpriteMaskInteraction::None;
    else if (mask == "inside") maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    else if (mask == "outside") maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
    else s.Fail("maskInteraction", "expected \"none\", \"inside\" or \"outside\"");
  }
}

// ---- LineRenderer ----------------------------------------------------------------------

std::vector<Vector3> LineRenderer::WorldPoints() const {
  // Local points are transformed anew on each call, so the line follows its object.
  if (useWorldSpace) return points;
  std::vector<Vector3> out;
  out.reserve(points.size());
  for (const auto& p : points) out.push_back(transform().TransformPoint(p));
  return out;
}

SortKey LineRenderer::sortKey() const { return KeyOf(*this, sortingLayerName, sortingOrder); }

void LineRenderer::Configure(Settings& s) {
  if (s.Has("points")) {
    const auto& arr = s.raw().at("points");
    // Points are gathered aside and swapped in only when all of them parse, so one bad element
    // leaves the old line whole. An empty array is valid and clears the line.
    std::vector<Vector3> read;
    bool ok = arr.is_array();
    for (size_t i = 0; ok && i < arr.size(); ++i) {
      Vector3 v;
      ok = ReadVector3(arr[i], v);
      read.push_back(v);
    }
    if (ok) points = std::move(read);
    else s.Fail("points", "expected an array of [x, y(, z)] points");
  }
  s.Read("width", width);
  s.Read("color", color);
  ReadSorting(s, sortingLayerName, sortingOrder);
  s.Read("useWorldSpace", useWorldSpace);
}

// ---- TextLabel -------------------------------------------------------------------------

SortKey TextLabel::sortKey() const { return KeyOf(*this, sortingLayerName, sortingOrder); }

// Alignment and fit are read as words first; an unknown word is reported and the field keeps its
// value.
void TextLabel::Configure(Settings& s) {
  s.Read("text", text);
  s.Read("fontSize", fontSize);
  s.Read("color", color);
  s.Read("outlineColor", outlineColor);
  s.Read("outline", outlineWidth);
  std::string align;
  if (s.Read("alignment", align)) {
    if (align == "left") alignment = TextAlignment::Left;
    else if (align == "center") alignment = TextAlignment::Center;
    else if (align == "right") alignment = TextAlignment::Right;
    else s.Fail("alignment", "expected \"left\", \"center\" or \"right\"");
  }
  ReadSorting(s, sortingLayerName, sortingOrder);
  s.Read("box", box);
  std::string f;
  if (s.Read("fit", f)) {
    if (f == "none") fit = TextFit::None;
    else if (f == "shrink") fit = TextFit::Shrink;
    else if (f == "wrap") fit = TextFit::Wrap;
    else s.Fail("fit", "expected \"none\", \"shrink\" or \"wrap\"");
  }
  s.Read("minScale", minScale);
}

// ---- Camera ----------------------------------------------------------------------------

namespace {
// Both stay above 0 because SetScreenSize ignores anything else; aspect() and the pixel
// conversions divide by them.
int g_screenW = 720;
int g_screenH = 1280;
}  // namespace

void Camera::SetScreenSize(int widthPx, int heightPx) {
  if (widthPx <= 0 || heightPx <= 0) {
    Log::Warn("Camera::SetScreenSize: ignoring {}x{}", widthPx, heightPx);
    return;
  }
  g_screenW = widthPx;
  g_screenH = heightPx;
}
int Camera::screenWidth() { return g_screenW; }
int Camera::screenHeight() { return g_screenH; }

namespace {
Camera::Insets g_safeArea;
}  // namespace

void Camera::SetSafeArea(Insets px) {
  // Negative insets count as 0, so the safe area can't grow past the screen.
  g_safeArea = {std::max(0.f, px.left), std::max(0.f, px.top), std::max(0.f, px.right), std::max(0.f, px.bottom)};
}
Camera::Insets Camera::safeArea() { return g_safeArea; }

Rect Camera::SafeWorldRect() const {
  const Rect r = WorldRect();
  // One factor serves both axes because the view's width is its height times the screen's aspect.
  // With orthographicSize 5 and 1280 pixels of height, k is 10 / 1280, so a 128 pixel top inset
  // removes 1 unit.
  const float k = r.height / float(g_screenH);  // world units a pixel
  const Insets& in = g_safeArea;
  // Insets larger than the screen give a zero size instead of a negative one.
  const float w = std::max(0.f, r.width - (in.left + in.right) * k);
  const float h = std::max(0.f, r.height - (in.top + in.bottom) * k);
  return {r.x + in.left * k, r.y + in.bottom * k, w, h};
}

float Camera::aspect() const { return float(g_screenW) / float(g_screenH); }

// Maps 0..1 across the view, with 0.5 at the camera's position. At size 5 on 720x1280, halfW is
// 2.8125, so x = 1 lands 2.8125 units right of centre. The z is an offset from the camera, and the
// transform's rotation and scale play no part.
Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  const Vector3 c = transform().position();
  const float halfH = orthographicSize, halfW = orthographicSize * aspect();
  return {c.x + (v.x * 2 - 1) * halfW, c.y + (v.y * 2 - 1) * halfH, c.z + v.z};
}

// The inverse of ViewportToWorldPoint; it divides by the half extents, so orthographicSize must
// not be 0.
Vector3 Camera::WorldToViewportPoint(Vector3 w) const {
  const Vector3 c = transform().position();
  const float halfH = orthographicSize, halfW = orthographicSize * aspect();
  return {((w.x - c.x) / halfW + 1) / 2, ((w.y - c.y) / halfH + 1) / 2, w.z - c.z};
}

namespace SpriteMask {
namespace {
struct Clip {
  std::optional<Rect> rect;
  std::string layer;
};
Clip& ClipStore() {
  static Clip clip;
  return clip;
}
}  // namespace
// Replaces rectangle and layer together; passing nullopt removes the rectangle.
void SetClip(std::optional<Rect> world, std::string clippedLayer) {
  ClipStore() = {world, std::move(clippedLayer)};
}
const std::optional<Rect>& ClipRect() { return ClipStore().rect; }
const std::string& ClippedLayer() { return ClipStore().layer; }
}  // namespace SpriteMask

// Pixel y counts up from the bottom edge, matching world y. On 720x1280, pixel (360, 640) becomes
// (0.5, 0.5), the view's centre.
Vector3 Camera::ScreenToWorldPoint(Vector3 px) const {
  return ViewportToWorldPoint({px.x / float(g_screenW), px.y / float(g_screenH), px.z});
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  return {v.x * float(g_screenW), v.y * float(g_screenH), v.z};
}

Rect Camera::WorldRect() const {
  const Vector3 c = transform().position();
  const float halfH = orthographicSize, halfW = orthographicSize * aspect();
  return {c.x - halfW, c.y - halfH, 2 * halfW, 2 * halfH};
}

// A tagged enabled camera wins over an earlier untagged one; otherwise the first enabled camera
// found is used. Null when no engine is current or no camera is enabled. The scene is searched on
// every call.
Camera* Camera::main() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  Camera* first = nullptr;
  for (Camera* cam : e->scene().FindObjectsOfType<Camera>()) {
    if (!cam->enabled()) continue;
    if (cam->CompareTag("MainCamera")) return cam;
    if (!first) first = cam;
  }
  return first;
}

void Camera::Configure(Settings& s) {
  // The field already holds the refused value by now, so it is set to 5 and does not return to its
  // earlier value.
  if (s.Read("orthographicSize", orthographicSize) && orthographicSize <= 0) {
    s.Fail("orthographicSize", "must be above 0");
    orthographicSize = 5;
  }
  s.Read("backgroundColor", backgroundColor);
  s.Read("depth", depth);
}

}  // namespace platform
