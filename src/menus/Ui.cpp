/*
 * Builds the interface out of scene objects and decides which of them a pointer press belongs to.
 * Layout starts in ViewFor, which fits the design box into the safe area; UiCanvas puts that view
 * on the menus' root, and Anchor shifts single objects by what the safe area has to spare. The
 * builders stack picture, label and hit area on child objects, with sorting orders that serve both
 * drawing and hit testing. UiPointer turns a press and its release into Button::Click, which hands
 * over to the MenuButton on the same object. Its consumed state is what PointerConsumed reports to
 * the game.
 */
#include "menus/Ui.h"

#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Template.h"

#include <algorithm>
#include <cmath>

namespace Quillet::Scripts::Menus::Ui {

using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// The rectangle is centred on the object and uses its world scale, so an area shrinks and grows
// with the canvas. The absolute values keep width and height positive when a scale is negative, as
// RectContains needs. Rotation is not taken into account.
platform::Rect RectOf(const platform::Transform& t, Vector2 size) {
  const Vector3 s = t.lossyScale();
  const Vector3 c = t.position();
  const float w = std::abs(size.x * s.x), h = std::abs(size.y * s.y);
  return {c.x - w / 2, c.y - h / 2, w, h};
}

// All four edges count as inside, so two areas that touch both contain a point on their common
// edge; the order then decides in OnInput.
bool RectContains(const platform::Rect& r, Vector2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// Without a main camera the pixel position itself is returned as the world position.
Vector2 PointerWorld() {
  const Vector2 p = platform::Input::mousePosition();
  if (platform::Camera* cam = platform::Camera::main()) {
    const Vector3 w = cam->ScreenToWorldPoint({p.x, p.y, 0});
    return {w.x, w.y};
  }
  return p;
}

// With a null parent the object goes to the root of the running engine's scene; otherwise it joins
// the parent's scene.
GameObject* MakeChild(GameObject* parent, std::string_view name, Vector2 pos) {
  platform::Scene& scene = parent ? parent->scene() : platform::Engine::Current().scene();
  GameObject* go = scene.CreateObject(std::string(name), parent ? &parent->transform() : nullptr);
  go->transform().SetLocalPosition({pos.x, pos.y, 0});
  return go;
}

}  // namespace

// ---- Canvas ---------------------------------------------------------------------------

CanvasView ViewFor(float aspect, float orthoSize, platform::Camera::Insets f) {
  // Example with aspect 0.5, orthoSize 5 and no insets: the view is 5 by 10, the ratios are 5 /
  // 5.9625 = 0.839 and 10 / 10.6 = 0.943, so scale is 0.839. half becomes {2.98, 5.96}: the width
  // is used up and 0.66 design units are left both above and below the box.
  CanvasView v;
  aspect = aspect > 0 ? aspect : 9.f / 16.f;
  // The safe area in world units, and its middle relative to the camera's.
  const float fullW = 2 * orthoSize * aspect, fullH = 2 * orthoSize;
  // The floor keeps the scale above zero when the insets take up the whole screen; the divisions
  // for half depend on it.
  const float w = std::max(1e-4f, fullW * (1 - f.left - f.right));
  const float h = std::max(1e-4f, fullH * (1 - f.top - f.bottom));
  // An inset on one side moves the middle by half its size away from that side. With a height of
  // 10 and a top inset of 0.1 the safe area runs from -5 to 4, and its middle is -0.5.
  v.centre = {fullW * (f.left - f.right) / 2, fullH * (f.bottom - f.top) / 2};
  // The smaller ratio lets the whole box fit in both directions. It also means that half does not
  // fall below the design half extents, so Anchor moves objects outwards.
  v.scale = std::min(w / (2 * kDesignHalfWidth), h / (2 * kDesignHalfHeight));
  v.half = {w / 2 / v.scale, h / 2 / v.scale};
  return v;
}

CanvasView ViewOfCanvas() {
  platform::Camera* cam = platform::Camera::main();
  // The default view is the plain design box at the world origin with scale 1, so anchored objects
  // then stay at their designPos.
  if (!cam) return {};
  const platform::Camera::Insets in = platform::Camera::safeArea();
  const float sw = float(platform::Camera::screenWidth()), sh = float(platform::Camera::screenHeight());
  CanvasView v = ViewFor(cam->aspect(), cam->orthographicSize,
                         {in.left / sw, in.top / sh, in.right / sw, in.bottom / sh});
  // ViewFor gives the middle relative to the camera; adding the camera's position makes it a world
  // position.
  const Vector3 p = cam->transform().position();
  v.centre = {v.centre.x + p.x, v.centre.y + p.y};
  return v;
}

void UiCanvas::Follow() {
  // Without a camera the canvas keeps its last place and scale instead of jumping to the default
  // view.
  if (!platform::Camera::main()) return;
  const CanvasView v = ViewOfCanvas();
  transform().SetPosition({v.centre.x, v.centre.y, 0});
  transform().SetLocalScale({v.scale, v.scale, 1});
}

// The position is worked out from designPos each time, never from the current position, so
// repeated calls do not add up. With half.y at 5.96 an object with edge.y 1 moves up by 0.66, and
// one with edge.y 0 stays. The local z is kept.
void Anchor::Apply() {
  const CanvasView v = ViewOfCanvas();
  const Vector2 shift{edge.x * (v.half.x - kDesignHalfWidth), edge.y * (v.half.y - kDesignHalfHeight)};
  transform().SetLocalPosition({designPos.x + shift.x, designPos.y + shift.y, transform().localPosition().z});
}

Anchor* AnchorTo(GameObject* go, Vector2 edge) {
  if (!go) return nullptr;
  auto* a = go->GetComponent<Anchor>();
  if (!a) a = go->AddComponent<Anchor>();
  // The local position is read here as the design place, so it has to be set before this call.
  // Later moves go through Place.
  const Vector3 p = go->transform().localPosition();
  a->designPos = {p.x, p.y};
  a->edge = edge;
  a->Apply();
  return a;
}

// A position written directly to an anchored object would be overwritten by the Anchor's next
// LateUpdate, so the design place is changed instead.
void Place(GameObject* go, Vector2 pos) {
  if (!go) return;
  if (auto* a = go->GetComponent<Anchor>()) {
    a->designPos = pos;
    a->Apply();
  } else {
    go->transform().SetLocalPosition({pos.x, pos.y, go->transform().localPosition().z});
  }
}

GameObject* Canvas() {
  platform::Scene& scene = platform::Engine::Current().scene();
  GameObject* canvas = scene.Find("CanvasGlobal", true);
  if (!canvas) canvas = scene.CreateObject("CanvasGlobal");
  // Follow runs at once, so the root is fitted to the view before its first Start or LateUpdate
  // and world positions under it can be used straight away.
  if (!canvas->GetComponent<UiCanvas>()) canvas->AddComponent<UiCanvas>()->Follow();
  return canvas;
}

Vector2 ScreenPoint(Vector3 world) {
  if (platform::Camera* cam = platform::Camera::main()) {
    const Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  return {world.x, world.y};
}

Vector2 ScreenPointOf(const GameObject& go) { return ScreenPoint(go.transform().position()); }

// ---- Hit areas and buttons ------------------------------------------------------------

platform::Rect HitArea::WorldRect() const { return RectOf(transform(), size); }
bool HitArea::Contains(Vector2 world) const { return RectContains(WorldRect(), world); }
// Button does not derive from HitArea, so it carries the same test itself and OnInput searches the
// two types separately.
platform::Rect Button::WorldRect() const { return RectOf(transform(), size); }
bool Button::Contains(Vector2 world) const { return RectContains(WorldRect(), world); }

void Button::Click() {
  if (!interactable) return;
  if (MenuButton* b = menuButton()) b->Press();
}

platform::TextLabel* Button::label() const { return gameObject().GetComponentInChildren<platform::TextLabel>(true); }

void Button::SetText(const Localization::LocalText& text) {
  if (platform::TextLabel* l = label()) Localization::Show(*l, text);
}

void Button::SetText(std::string text) {
  if (platform::TextLabel* l = label()) l->SetText(std::move(text));
}

// The state and the icon change before OnChanged runs, so the callback sees the new isOn. With
// notify off the change is silent, which suits setting the first state. An object without an
// "Icon" child still switches.
void Toggle::Set(bool on, bool notify) {
  isOn = on;
  if (auto* icon = ChildComponent<platform::SpriteRenderer>(&gameObject(), "Icon"))
    icon->sprite = on ? onSprite : offSprite;
  if (notify && OnChanged) OnChanged(on);
}

// ---- Pointer --------------------------------------------------------------------------

UiPointer::UiPointer() {
  // Input must be sampled before this module reads it.
  platform::Engine::Current().Get<platform::Input>();
}

UiPointer& UiPointer::Instance() { return platform::Engine::Current().Get<UiPointer>(); }

void UiPointer::OnInput() {
  using platform::Input;
  // A press ends in the frame after its up frame.
  if (releaseSeen_) {
    // The press stays consumed through its up frame, so code that runs later in that frame does
    // not take the release for its own. Clearing comes before the test for a new press, which may
    // begin in this very frame.
    consumed_ = false;
    releaseSeen_ = false;
    pressed_.reset();
  }
  platform::Engine* engine = platform::Engine::CurrentOrNull();
  if (!engine) return;
  if (Input::GetMouseButtonDown(0)) {
    const Vector2 p = PointerWorld();
    int best = 0;
    bool hit = false;
    Button* top = nullptr;
    // Among buttons of equal order the one found later wins. Testing hit first lets an area with a
    // negative order be chosen although best starts at 0.
    for (Button* b : engine->scene().FindObjectsOfType<Button>())
      if (b->isActiveAndEnabled() && b->Contains(p) && (!hit || b->order >= best)) hit = true, best = b->order, top = b;
    // A blocking area must be strictly higher to win, so a button with the same order as its panel
    // still gets the press. A backdrop of order 10 over a button of order 5 clears top: the press
    // is consumed, but no button is pressed.
    for (HitArea* a : engine->scene().FindObjectsOfType<HitArea>())
      if (a->isActiveAndEnabled() && a->Contains(p) && (!hit || a->order > best)) hit = true, best = a->order, top = nullptr;
    consumed_ = hit;
    pressed_ = top;
    if (top) top->transform().SetLocalScale({0.94f, 0.94f, 1});
  }
  if (Input::GetMouseButtonUp(0)) {
    releaseSeen_ = true;
    if (Button* b = pressed_.get()) {
      // The full size comes back before the release test, because Contains depends on the scale.
      // Otherwise a button 1 unit wide would be tested at 0.94.
      b->transform().SetLocalScale({1, 1, 1});
      if (b->isActiveAndEnabled() && b->Contains(PointerWorld())) {
        clicks += 1;
        if (platform::SoundBase* sounds = platform::SoundBase::Instance.get()) sounds->PlayOneShot("click");
        // This is the last use of b here, as the action behind a click may take the button's
        // screen apart.
        b->Click();
      }
    }
  }
}

// With no engine or no UiPointer module the answer is false, and the press is left to the game.
bool PointerConsumed() {
  platform::Engine* engine = platform::Engine::CurrentOrNull();
  if (!engine) return false;
  UiPointer* m = engine->Find<UiPointer>();
  return m && m->consumed();
}

// ---- Builders -------------------------------------------------------------------------

platform::SpriteRenderer* Image(GameObject* parent, std::string_view name, std::string_view sprite, Vector2 pos,
                                Vector2 size, int order, platform::Color tint) {
  GameObject* go = MakeChild(parent, name, pos);
  auto* sr = go->AddComponent<platform::SpriteRenderer>();
  sr->sprite = std::string(sprite);
  sr->size = size;
  sr->sortingLayerName = kLayer;
  sr->sortingOrder = order;
  sr->color = tint;
  return sr;
}

// The blocker shares the picture's order, so buttons on the panel need no more than that same
// order to be pressed.
platform::SpriteRenderer* Panel(GameObject* parent, std::string_view name, Vector2 pos, Vector2 size, int order,
                                std::string_view sprite) {
  platform::SpriteRenderer* sr = Image(parent, name, sprite, pos, size, order);
  auto* block = sr->gameObject().AddComponent<PointerBlocker>();
  block->size = size;
  block->order = order;
  return sr;
}

// The side is 5.3 * 5 = 26.5 units. In a 2.5 : 1 view without insets the box fills the height of
// 10.6, which makes the view 26.5 wide.
platform::SpriteRenderer* Backdrop(GameObject* parent, int order, platform::Color tint) {
  // Larger than the view of any shape the game runs in (up to 2.5 : 1 either way), so it
  // covers the screen.
  const Vector2 size{kDesignHalfHeight * 5.f, kDesignHalfHeight * 5.f};
  platform::SpriteRenderer* sr = Image(parent, "Backdrop", "white", {0, 0}, size, order, tint);
  auto* block = sr->gameObject().AddComponent<PointerBlocker>();
  block->size = size;
  block->order = order;
  return sr;
}

platform::TextLabel* Label(GameObject* parent, std::string_view name, std::string text, Vector2 pos, int fontSize,
                           int order, platform::Color color, platform::TextAlignment align) {
  GameObject* go = MakeChild(parent, name, pos);
  auto* l = go->AddComponent<platform::TextLabel>();
  l->SetText(std::move(text));
  l->fontSize = fontSize;
  l->color = color;
  l->outlineColor = Colors::TextOutline;
  l->outlineWidth = fontSize >= 40 ? 3.f : 2.f;
  l->alignment = align;
  l->sortingLayerName = kLayer;
  l->sortingOrder = order;
  return l;
}

platform::TextLabel* Label(GameObject* parent, std::string_view name, const Localization::LocalText& text,
                           Vector2 pos, int fontSize, int order, platform::Color color, platform::TextAlignment align) {
  platform::TextLabel* l = Label(parent, name, std::string(), pos, fontSize, order, color, align);
  Localization::Show(*l, text);
  return l;
}

namespace {
// The button object: the MenuButton child of that name when it exists, else a new one.
GameObject* ButtonObject(GameObject* parent, std::string_view name, Vector2 pos) {
  GameObject* go = nullptr;
  if (parent)
    for (GameObject* c : parent->transform().children())
      if (c->name == name && c->GetComponent<MenuButton>()) go = c;
  if (!go) {
    go = MakeChild(parent, name, pos);
    go->AddComponent<MenuButton>();
  }
  // A reused object is placed like a new one; the scale is reset too, since a press leaves a
  // button at 0.94 until its release.
  go->transform().SetLocalPosition({pos.x, pos.y, 0});
  go->transform().SetLocalScale({1, 1, 1});
  return go;
}

// Building the same button again updates its one Button component instead of adding a second that
// would also be hit.
Button* AddButton(GameObject* go, Vector2 size, int order) {
  auto* b = go->GetComponent<Button>();
  if (!b) b = go->AddComponent<Button>();
  b->size = size;
  b->order = order;
  return b;
}
}  // namespace

Button* TextButton(GameObject* parent, std::string_view name, std::string text, Vector2 pos, Vector2 size, int order,
                   std::string_view sprite, int fontSize) {
  GameObject* go = ButtonObject(parent, name, pos);
  auto* sr = go->GetComponent<platform::SpriteRenderer>();
  if (!sr) sr = go->AddComponent<platform::SpriteRenderer>();
  sr->sprite = std::string(sprite);
  sr->size = size;
  sr->sortingLayerName = kLayer;
  sr->sortingOrder = order;
  // A label that is already there gets the new text and box, while its font size and sorting order
  // stay as first made.
  if (!Child(go, "Text")) Label(go, "Text", std::move(text), {0, 0.04f}, fontSize, order + 1);
  else ChildComponent<platform::TextLabel>(go, "Text")->SetText(std::move(text));
  // The text stays on the button: a margin at the ends for the rounded corners.
  Boxed(ChildComponent<platform::TextLabel>(go, "Text"), {size.x - 0.36f, size.y - 0.2f});
  return AddButton(go, size, order);
}

Button* TextButton(GameObject* parent, std::string_view name, const Localization::LocalText& text, Vector2 pos,
                   Vector2 size, int order, std::string_view sprite, int fontSize) {
  Button* b = TextButton(parent, name, std::string(), pos, size, order, sprite, fontSize);
  b->SetText(text);
  return b;
}

// Null passes straight through, so the result of a child lookup can be handed in unchecked.
platform::TextLabel* Boxed(platform::TextLabel* label, Vector2 box, platform::TextFit fit) {
  if (!label) return nullptr;
  label->box = box;
  label->fit = fit;
  return label;
}

// Plate and label are siblings under parent, so hiding the badge means switching both objects; the
// plate's name is the label's with "Badge" added.
platform::TextLabel* Badge(GameObject* parent, std::string_view name, Vector2 pos, float diameter, int fontSize,
                           int order) {
  Image(parent, std::string(name) + "Badge", "badge", pos, {diameter, diameter}, order);
  platform::TextLabel* l = Label(parent, name, "", pos, fontSize, order + 1);
  // The text keeps inside the plate's round part.
  return Boxed(l, {diameter * 0.74f, diameter * 0.74f});
}

void KeepTextClearOf(Button* button, float iconLeft, float iconRight) {
  if (!button) return;
  platform::TextLabel* l = ChildComponent<platform::TextLabel>(&button->gameObject(), "Text");
  if (!l) return;
  const float margin = 0.18f, gap = 0.06f;
  const float left = -button->size.x / 2 + margin, right = button->size.x / 2 - margin;
  // Example for a button 3 wide with an icon from -1.3 to -0.7: the usable span is -1.32 to 1.32,
  // the left room is -0.04 and the right room 1.96. The text gets -0.64 to 1.32, so its centre
  // moves to 0.34. Equal rooms go to the left.
  const float roomLeft = iconLeft - gap - left, roomRight = right - (iconRight + gap);
  const float x0 = roomLeft >= roomRight ? left : iconRight + gap;
  const float x1 = roomLeft >= roomRight ? iconLeft - gap : right;
  const Vector3 p = l->transform().localPosition();
  l->transform().SetLocalPosition({(x0 + x1) / 2, p.y, p.z});
  l->alignment = platform::TextAlignment::Center;
  // The width stays positive even when the icon leaves hardly any room. A box height set earlier
  // is kept.
  l->box = {std::max(0.1f, x1 - x0), l->box.y > 0 ? l->box.y : button->size.y - 0.2f};
}

Button* IconButton(GameObject* parent, std::string_view name, std::string_view icon, Vector2 pos, float diameter,
                   int order) {
  GameObject* go = ButtonObject(parent, name, pos);
  auto* sr = go->GetComponent<platform::SpriteRenderer>();
  if (!sr) sr = go->AddComponent<platform::SpriteRenderer>();
  sr->sprite = "button_round";
  sr->size = {diameter, diameter};
  sr->sortingLayerName = kLayer;
  sr->sortingOrder = order;
  // An existing icon child is left as it is, so icon counts when the child is first made;
  // IconToggle sets the picture afterwards through Set.
  if (!Child(go, "Icon")) Image(go, "Icon", icon, {0, 0}, {diameter * 0.6f, diameter * 0.6f}, order + 1);
  return AddButton(go, {diameter, diameter}, order);
}

Toggle* IconToggle(GameObject* parent, std::string_view name, std::string_view onIcon, std::string_view offIcon,
                   Vector2 pos, float diameter, int order, bool isOn) {
  Button* b = IconButton(parent, name, isOn ? onIcon : offIcon, pos, diameter, order);
  GameObject& go = b->gameObject();
  auto* t = go.GetComponent<Toggle>();
  if (!t) t = go.AddComponent<Toggle>();
  t->onSprite = std::string(onIcon);
  t->offSprite = std::string(offIcon);
  t->Set(isOn);
  platform::Ref<Toggle> ref(t);
  // This replaces an OnClick the button already had; callers listen through OnChanged. The Ref is
  // checked on each click, so the handler does nothing once the toggle is gone.
  b->menuButton()->OnClick = [ref] {
    if (Toggle* tt = ref.get()) tt->Set(!tt->isOn, true);
  };
  return t;
}

// Looks at direct children, not deeper ones, and returns the first match that is still alive.
GameObject* Child(GameObject* parent, std::string_view name) {
  if (!parent) return nullptr;
  for (GameObject* c : parent->transform().children())
    if (c->name == name && c->IsAlive()) return c;
  return nullptr;
}

void ClearChildren(GameObject* parent) {
  if (!parent) return;
  // The loop runs over a list of its own, because SetParent takes each child away from parent on
  // the way. Detaching before Destroy means a rebuilt screen can use the same names at once
  // without Child finding the old objects.
  const auto children = parent->transform().children();
  for (GameObject* c : children) {
    c->transform().SetParent(nullptr, false);
    platform::Destroy(c);
  }
}

}  // namespace Quillet::Scripts::Menus::Ui
