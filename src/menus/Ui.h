#pragma once
// interface stable
// A small interface toolkit on scene objects: panels, images, labels, buttons and
// toggles drawn in world space on the "UI" sorting layer.
//
// Layout happens in a fixed design space: a box 2 * kDesignHalfHeight units tall and
// 2 * kDesignHalfWidth wide (9:16), centred on (0, 0). UiCanvas (put on the menus' root
// "CanvasGlobal" by Ui::Canvas()) follows the main camera every frame and scales the whole
// box into the camera's safe area, whatever the screen's shape, so screens keep their
// place and size whatever the camera does (the level moves and zooms it onto the field);
// Anchor keeps the bars at the safe area's edges beyond the box.
//
// Pointer: the UiPointer engine module samples the pointer right after Input, before any
// Update. A press that lands on an active button (or on a panel that blocks the pointer)
// belongs to the interface from its down frame to its up frame: Ui::PointerConsumed() is
// true then, and the level controller's touch handling leaves such a press alone. The
// topmost hit (highest sorting order) wins. A button is clicked when the press is
// released over it; its OnClick is MenuButton's, so MenuReference::Press(menu, name)
// presses it headless just as well.
#include "localisation/Texts.h"
#include "menus/MenuReference.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Render.h"

#include <functional>
#include <string>
#include <string_view>

namespace Quillet::Scripts::Menus::Ui {

inline constexpr float kDesignHalfHeight = 5.3f;
inline constexpr float kDesignHalfWidth = kDesignHalfHeight * 9.f / 16.f;  // 2.98
inline constexpr const char* kLayer = "UI";
// How far the bars of play reach into the design box from its top and its bottom.
inline constexpr float kTopBarHeight = 1.44f;
inline constexpr float kBottomBarHeight = 1.1f;

// Palette of the interface.
namespace Colors {
inline constexpr platform::Color Text{1, 1, 1, 1};
inline constexpr platform::Color TextOutline{0.16f, 0.08f, 0.30f, 1};
inline constexpr platform::Color Title{1, 0.89f, 0.47f, 1};
inline constexpr platform::Color Dim{0, 0, 0, 0.55f};
}  // namespace Colors

// Keeps its object on the main camera (z = 0) scaled from the design space to the view.
// The whole design box (2 * kDesignHalfWidth by 2 * kDesignHalfHeight) fits inside the
// camera's safe area, whatever the window's shape: a tall phone scales it by its width,
// a landscape window or a tablet by its height, and the box sits in the middle of the
// safe area. What is left over at the edges is where Anchor moves the bars to.
class UiCanvas : public platform::Component {
 public:
  void LateUpdate() override { Follow(); }
  void Start() override { Follow(); }
  void Follow();
};

// Half the width and height of the safe area in design units (never less than the
// design box's half extents), and world units per design unit: what UiCanvas uses.
struct CanvasView {
  platform::Vector2 half{kDesignHalfWidth, kDesignHalfHeight};
  platform::Vector2 centre{};   // world
  float scale = 1;              // world units per design unit
};
CanvasView ViewOfCanvas();
// The same for a camera of `aspect` (width / height) and half-height `orthoSize`, with
// the safe area's insets as fractions of the screen's width and height.
CanvasView ViewFor(float aspect, float orthoSize, platform::Camera::Insets insetFractions = {});

// Keeps its object at an edge of the safe area: its place in the design box (`designPos`,
// local) moved by as much as the safe area reaches past the box on that side. `edge.x`
// -1 left, 1 right, 0 neither; `edge.y` 1 top, -1 bottom, 0 neither. Applied every
// LateUpdate, so a window that changes shape lays out again.
class Anchor : public platform::Component {
 public:
  platform::Vector2 designPos{};
  platform::Vector2 edge{};
  void LateUpdate() override { Apply(); }
  void Start() override { Apply(); }
  void Apply();
};
// Anchors `go` at `edge`, its current local position being its place in the design box.
Anchor* AnchorTo(platform::GameObject* go, platform::Vector2 edge);
// Moves `go` to `pos` in the design box (through its Anchor when it has one).
void Place(platform::GameObject* go, platform::Vector2 pos);

// The area a press is tested against: `size` world units (before the object's scale),
// centred on the object.
class HitArea : public platform::Component {
 public:
  platform::Vector2 size{1, 1};
  int order = 0;            // higher is on top
  bool Contains(platform::Vector2 world) const;
  platform::Rect WorldRect() const;
};

// Swallows presses on its area (a modal screen's backdrop).
class PointerBlocker : public HitArea {};

// A button: a hit area pressed by pointer, clicked on release over it. A click presses
// the MenuButton on the same object (its OnClick is what the button does), so
// MenuReference::Press(menu, name) does headless what a tap does in the window.
// Interactable off: presses are still swallowed but do nothing.
class Button : public platform::Component {
 public:
  platform::Vector2 size{1, 1};
  int order = 0;
  bool interactable = true;
  bool Contains(platform::Vector2 world) const;
  platform::Rect WorldRect() const;
  MenuButton* menuButton() const { return gameObject().GetComponent<MenuButton>(); }
  void Click();
  // The label on the button, if it has one.
  platform::TextLabel* label() const;
  void SetText(std::string text);
  void SetText(const Localization::LocalText& text);
};

// A two-state button: each click (or MenuReference::Press) flips isOn, shows the matching
// icon and calls OnChanged.
class Toggle : public platform::Component {
 public:
  bool isOn = true;
  std::string onSprite, offSprite;  // the icon child's picture in each state
  std::function<void(bool)> OnChanged;
  void Set(bool on, bool notify = false);
};

// The interface's pointer sampling (see the top of this file).
class UiPointer : public platform::EngineModule {
 public:
  UiPointer();
  static UiPointer& Instance();
  void OnInput() override;
  // The pointer press being played belongs to the interface (down frame to up frame).
  bool consumed() const { return consumed_; }
  // The button under the press, while it is held.
  Button* pressed() const { return pressed_.get(); }
  // Clicks since the module was made (tests).
  int clicks = 0;

 private:
  bool consumed_ = false;
  bool releaseSeen_ = false;
  platform::Ref<Button> pressed_;
};

// True while the current pointer press belongs to the interface; the level controller
// ignores such presses.
bool PointerConsumed();

// The menus' root "CanvasGlobal" with its UiCanvas (made when missing).
platform::GameObject* Canvas();

// Screen pixels (bottom-left origin) of a world point through the main camera; for
// scripted input in tests and the window's scripts.
platform::Vector2 ScreenPoint(platform::Vector3 world);
platform::Vector2 ScreenPointOf(const platform::GameObject& go);

// ---- Builders (positions and sizes in the parent's space, design units) ----
// Each makes a child object of `parent` named `name`. Orders are sorting orders on the
// "UI" layer; a label goes one above the picture it sits on.

// A sliced panel ("panel", "panel_dark", "button", ... or "white" for flat colour).
platform::SpriteRenderer* Image(platform::GameObject* parent, std::string_view name, std::string_view sprite,
                                platform::Vector2 pos, platform::Vector2 size, int order,
                                platform::Color tint = platform::Color::white());
// A panel that also swallows presses on its area.
platform::SpriteRenderer* Panel(platform::GameObject* parent, std::string_view name, platform::Vector2 pos,
                                platform::Vector2 size, int order, std::string_view sprite = "panel");
// A full-view dim backdrop that swallows presses (modal screens).
platform::SpriteRenderer* Backdrop(platform::GameObject* parent, int order,
                                   platform::Color tint = Colors::Dim);
platform::TextLabel* Label(platform::GameObject* parent, std::string_view name, std::string text,
                           platform::Vector2 pos, int fontSize, int order,
                           platform::Color color = Colors::Text,
                           platform::TextAlignment align = platform::TextAlignment::Center);
// A label of a text from the language files (see localisation/Texts.h); a plain one
// follows a change of language.
platform::TextLabel* Label(platform::GameObject* parent, std::string_view name, const Localization::LocalText& text,
                           platform::Vector2 pos, int fontSize, int order, platform::Color color = Colors::Text,
                           platform::TextAlignment align = platform::TextAlignment::Center);
// A text button on a sliced button picture. An existing MenuButton child of that name
// (made by MenuReference::Button for wiring) is reused with its OnClick kept.
Button* TextButton(platform::GameObject* parent, std::string_view name, std::string text, platform::Vector2 pos,
                   platform::Vector2 size, int order, std::string_view sprite = "button_green", int fontSize = 44);
Button* TextButton(platform::GameObject* parent, std::string_view name, const Localization::LocalText& text,
                   platform::Vector2 pos, platform::Vector2 size, int order, std::string_view sprite = "button_green",
                   int fontSize = 44);
// Gives a label a box to keep its text in (see platform/TextFit.h); returns the label.
platform::TextLabel* Boxed(platform::TextLabel* label, platform::Vector2 box,
                           platform::TextFit fit = platform::TextFit::Shrink);
// Keeps a text button's text clear of an icon on it between `iconLeft` and `iconRight`
// (the button's own units): the text moves into the wider part that is left and is
// fitted there.
void KeepTextClearOf(Button* button, float iconLeft, float iconRight);
// A count on a round plate ("badge") at `pos` over a corner of a button or icon: the
// plate at `order`, the label (named `name`) one above it, its text kept on the plate.
platform::TextLabel* Badge(platform::GameObject* parent, std::string_view name, platform::Vector2 pos, float diameter,
                           int fontSize, int order);
// A round button with an icon ("icon_pause", "icon_close", ...).
Button* IconButton(platform::GameObject* parent, std::string_view name, std::string_view icon,
                   platform::Vector2 pos, float diameter, int order);
Toggle* IconToggle(platform::GameObject* parent, std::string_view name, std::string_view onIcon,
                   std::string_view offIcon, platform::Vector2 pos, float diameter, int order, bool isOn);

// The child named `name` of `parent` (null when none); the child's first component T.
platform::GameObject* Child(platform::GameObject* parent, std::string_view name);
template <class T> T* ChildComponent(platform::GameObject* parent, std::string_view name) {
  platform::GameObject* c = Child(parent, name);
  return c ? c->GetComponent<T>() : nullptr;
}

// Removes every child of `parent` (a screen rebuilding its content).
void ClearChildren(platform::GameObject* parent);

}  // namespace Quillet::Scripts::Menus::Ui
