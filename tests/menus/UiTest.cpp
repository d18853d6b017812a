// The interface toolkit on its own: the canvas follows the camera, a tap clicks the
// topmost button under it, a press released elsewhere clicks nothing, and a toggle flips.
#include "menus/Ui.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Scene.h"

#include <gtest/gtest.h>

#include <memory>

namespace menus_test {
namespace {

namespace Ui = Quillet::Scripts::Menus::Ui;
using Quillet::Scripts::Menus::MenuReference;

struct UiWorld {
  platform::Engine engine;
  platform::Camera* camera = nullptr;
  platform::GameObject* canvas = nullptr;
  std::shared_ptr<platform::ScriptedInput> input = std::make_shared<platform::ScriptedInput>();
  UiWorld() {
    platform::GameObject* cam = engine.scene().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({3, -2, -10});
    camera = cam->AddComponent<platform::Camera>();
    camera->orthographicSize = 8;  // a zoomed-out view: the design space scales with it
    canvas = Ui::Canvas();
    Ui::UiPointer::Instance();
    platform::Input::Instance().AddSource(input);
    engine.RunFrames(1);
  }
  // Clicks counted per button.
  int* Counter(Ui::Button* b) {
    auto n = std::make_shared<int>(0);
    counters.push_back(n);
    b->menuButton()->OnClick = [n] { ++*n; };
    return n.get();
  }
  std::vector<std::shared_ptr<int>> counters;
};

TEST(Ui, TheCanvasFollowsTheCameraAndScalesTheDesignSpace) {
  UiWorld w;
  const platform::Vector3 p = w.canvas->transform().position();
  EXPECT_FLOAT_EQ(p.x, 3);
  EXPECT_FLOAT_EQ(p.y, -2);
  EXPECT_FLOAT_EQ(w.canvas->transform().localScale().x, 8 / Ui::kDesignHalfHeight);
  // The top of the design space is the top of the view.
  Ui::Button* b = Ui::TextButton(w.canvas, "Top", "x", {0, Ui::kDesignHalfHeight - 0.5f}, {1, 1}, 0);
  w.engine.RunFrames(1);
  const platform::Vector2 s = Ui::ScreenPointOf(b->gameObject());
  EXPECT_NEAR(s.y, float(platform::Camera::screenHeight()) * (1 - 0.5f / (2 * Ui::kDesignHalfHeight)), 1.f);
}

TEST(Ui, ATapClicksTheTopmostButtonAndAReleaseElsewhereNothing) {
  UiWorld w;
  Ui::Button* under = Ui::TextButton(w.canvas, "Under", "u", {0, 0}, {2, 1}, 1);
  Ui::Button* over = Ui::TextButton(w.canvas, "Over", "o", {0.5f, 0}, {2, 1}, 5);
  int* nUnder = w.Counter(under);
  int* nOver = w.Counter(over);
  w.engine.RunFrames(1);

  w.input->Tap(Ui::ScreenPointOf(over->gameObject()));  // where both overlap, near "Over"'s centre
  w.engine.RunFrames(3);
  EXPECT_EQ(*nOver, 1);
  EXPECT_EQ(*nUnder, 0);

  // The left end belongs to "Under" alone.
  w.input->Tap(Ui::ScreenPoint({-0.9f * w.canvas->transform().localScale().x + 3, -2, 0}));
  w.engine.RunFrames(3);
  EXPECT_EQ(*nUnder, 1);

  // Pressed on a button, released far away: no click, and the press is over.
  w.input->Press(Ui::ScreenPointOf(over->gameObject())).Wait(1).MoveTo({5, 5}).Wait(1).Release();
  w.engine.RunFrames(5);
  EXPECT_EQ(*nOver, 1);
  EXPECT_FALSE(Ui::PointerConsumed());

  // A hidden button takes no press.
  over->gameObject().SetActive(false);
  w.input->Tap(Ui::ScreenPointOf(under->gameObject()));
  w.engine.RunFrames(3);
  EXPECT_EQ(*nUnder, 2);
  EXPECT_EQ(*nOver, 1);
}

TEST(Ui, AToggleFlipsItsStateAndIcon) {
  UiWorld w;
  bool seen = true;
  int calls = 0;
  Ui::Toggle* t = Ui::IconToggle(w.canvas, "Sound", "icon_sound", "icon_sound_off", {0, 0}, 1, 0, true);
  t->OnChanged = [&](bool on) {
    seen = on;
    ++calls;
  };
  auto* icon = Ui::ChildComponent<platform::SpriteRenderer>(&t->gameObject(), "Icon");
  EXPECT_EQ(icon->sprite, "icon_sound");
  EXPECT_TRUE(MenuReference::Press(w.canvas, "Sound"));
  EXPECT_FALSE(t->isOn);
  EXPECT_FALSE(seen);
  EXPECT_EQ(icon->sprite, "icon_sound_off");
  w.input->Tap(Ui::ScreenPointOf(t->gameObject()));
  w.engine.RunFrames(3);
  EXPECT_TRUE(t->isOn);
  EXPECT_EQ(calls, 2);
  // Set without notifying (a screen showing the stored value).
  t->Set(false);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(icon->sprite, "icon_sound_off");
}

}  // namespace
}  // namespace menus_test

namespace menus_test {
namespace {

// The screen's size and safe area are process-wide: each case puts them back.
struct ScreenShape {
  ScreenShape(int w, int h, platform::Camera::Insets in) {
    platform::Camera::SetScreenSize(w, h);
    platform::Camera::SetSafeArea(in);
  }
  ~ScreenShape() {
    platform::Camera::SetScreenSize(720, 1280);
    platform::Camera::SetSafeArea({});
  }
};

TEST(Ui, TheDesignBoxFitsTheSafeAreaOfEveryShapeAndAnchorsReachItsEdges) {
  struct Case {
    const char* name;
    int w, h;
    platform::Camera::Insets safe;
    bool byWidth;  // the box's width is the tight side
  } cases[] = {
      {"9:16 exactly", 540, 960, {}, true},
      {"a pixel wider than 9:16", 541, 960, {}, false},
      {"tall phone", 443, 960, {}, true},
      {"tall phone with a notch and a gesture bar", 443, 960, {0, 48, 0, 30}, true},
      {"tablet", 768, 1024, {}, false},
      {"landscape with rounded corners", 960, 540, {40, 0, 40, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenShape shape(c.w, c.h, c.safe);
    UiWorld w;
    platform::GameObject* top = &Ui::Image(w.canvas, "Top", "white", {-1, Ui::kDesignHalfHeight - 0.5f}, {1, 1}, 0)->gameObject();
    Ui::AnchorTo(top, {-1, 1});
    w.engine.RunFrames(1);
    const platform::Rect safe = w.camera->SafeWorldRect();
    const float k = w.canvas->transform().localScale().x;
    const platform::Vector3 c0 = w.canvas->transform().position();
    const float left = c0.x - Ui::kDesignHalfWidth * k, right = c0.x + Ui::kDesignHalfWidth * k;
    const float bottom = c0.y - Ui::kDesignHalfHeight * k, topY = c0.y + Ui::kDesignHalfHeight * k;
    constexpr float eps = 1e-3f;
    EXPECT_GE(left, safe.x - eps);
    EXPECT_LE(right, safe.x + safe.width + eps);
    EXPECT_GE(bottom, safe.y - eps);
    EXPECT_LE(topY, safe.y + safe.height + eps);
    // The tight side is filled edge to edge.
    if (c.byWidth) EXPECT_NEAR(right - left, safe.width, eps);
    else EXPECT_NEAR(topY - bottom, safe.height, eps);
    // Anchored to the top left corner, it stands as far in from that corner of the safe
    // area as it stood from the box's.
    const platform::Vector3 p = top->transform().position();
    EXPECT_NEAR(p.x, safe.x + (-1 + Ui::kDesignHalfWidth) * k, eps);
    EXPECT_NEAR(p.y, safe.y + safe.height - 0.5f * k, eps);
  }
}

}  // namespace
}  // namespace menus_test
