/*
 * Checks the drawing side of the platform without drawing: how a camera maps pixels to world
 * units, which camera counts as the main one, in what order sprites are drawn, and how render
 * components read their settings from a template. Each test builds its objects in the fixture's
 * own engine and compares computed values, so no window or image is needed. The screen size is the
 * one thing set on the Camera class rather than on an object.
 */
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/Template.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The screen size is static and would outlive the engine, so it is set to 720 x 1280 before each
// test and put back afterwards. The landscape size used in one test therefore cannot leak into
// another.
struct RenderTest : ::testing::Test {
  Engine engine;
  void SetUp() override { Camera::SetScreenSize(720, 1280); }
  void TearDown() override { Camera::SetScreenSize(720, 1280); }
};

TEST_F(RenderTest, CameraMapsScreenPixelsToWorldAndBack) {
  GameObject* go = engine.scene().CreateObject("Main Camera");
  go->tag = "MainCamera";
  go->transform().SetPosition({1, 2, -10});
  auto* cam = go->AddComponent<Camera>();
  // The size is half the height of the view, so the camera at (1, 2) sees y from -2 to 6. Half the
  // width is 4 * 720 / 1280 = 2.25, which gives the corners below.
  cam->orthographicSize = 4;

  struct Case { Vector3 screen, world; };
  const Case cases[] = {
      {{360, 640, 10}, {1, 2, 0}},         // centre, 10 in front of the camera
      {{0, 0, 10}, {1 - 2.25f, -2, 0}},    // bottom-left: screen y grows upwards, as Input's
      {{720, 1280, 10}, {1 + 2.25f, 6, 0}},
  };
  for (const auto& c : cases) {
    const Vector3 w = cam->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4f);
    EXPECT_NEAR(w.y, c.world.y, 1e-4f);
    EXPECT_NEAR(w.z, c.world.z, 1e-4f);
    const Vector3 back = cam->WorldToScreenPoint(w);
    // The tolerance is wider in pixels because a world unit covers 1280 / 8 = 160 of them, which
    // magnifies a rounding error on the way back.
    EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
  }
  Camera::SetScreenSize(1280, 720);  // a landscape window widens the view
  EXPECT_NEAR(cam->WorldRect().width, 2 * 4 * 1280.f / 720.f, 1e-4f);
}

// With no camera the answer is null, so callers have to check. The tag wins over the order of
// creation, but only while its object is active: switching it off hands the role back to the
// untagged camera.
TEST_F(RenderTest, MainCameraIsTheTaggedOneElseTheFirstActive) {
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject* ui = engine.scene().CreateObject("UICamera");
  auto* uiCam = ui->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), uiCam);
  GameObject* mainGo = engine.scene().CreateObject("Main Camera");
  mainGo->tag = "MainCamera";
  auto* mainCam = mainGo->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), mainCam);
  mainGo->SetActive(false);
  EXPECT_EQ(Camera::main(), uiCam);
}

// The entries are out of order on purpose. "ui" is drawn last despite its order of -5, because the
// layer outranks the order, and "back" precedes "front" because, at equal layer and order, the
// larger z is drawn first.
TEST_F(RenderTest, RenderersSortByLayerThenOrderThenDepth) {
  struct Entry { const char* name; const char* layer; int order; float z; };
  const Entry entries[] = {
      {"ui", "UI", -5, 0},          {"mask", "Item mask", 0, 0}, {"front", "Default", 2, 0},
      {"back", "Default", 2, 1},    {"first", "Default", -1, 0}, {"itemMask", "ItemMask", 0, 0},
  };
  std::vector<SpriteRenderer*> sprites;
  for (const auto& e : entries) {
    GameObject* go = engine.scene().CreateObject(e.name);
    go->transform().SetPosition({0, 0, e.z});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sortingLayerName = e.layer;
    r->sortingOrder = e.order;
    sprites.push_back(r);
  }
  // A stable sort keeps sprites with equal keys in the order they were created, so the expected
  // list does not depend on how the sort treats ties.
  std::stable_sort(sprites.begin(), sprites.end(),
                   [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortKey() < b->sortKey(); });
  std::vector<std::string> drawn;
  for (auto* s : sprites) drawn.push_back(s->gameObject().name);
  EXPECT_EQ(drawn, (std::vector<std::string>{"first", "back", "front", "mask", "itemMask", "ui"}));
}

TEST_F(RenderTest, RenderComponentsReadTheirTemplateSettings) {
  Template t("Items/Red", nlohmann::json::parse(R"({
    "name": "Red",
    "components": [
      {"type": "SpriteRenderer", "sprite": "item_red", "color": "#ff000080", "sortingLayer": "Item mask",
       "order": 3, "maskInteraction": "inside", "flipX": true},
      {"type": "TextLabel", "text": "+50", "fontSize": 40, "outlineColor": [0, 0, 1], "alignment": "left"},
      {"type": "LineRenderer", "points": [[0, 0], [1, 2, 3]], "width": 0.2, "useWorldSpace": false}
    ],
    "transform": {"position": [5, 0, 0]}
  })"));
  GameObject* go = engine.scene().Instantiate(t);
  ASSERT_NE(go, nullptr);
  auto* sprite = go->GetComponent<SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->sprite, "item_red");
  // The last two hex digits are the alpha: 80 is 128 of 255, about 0.5. A colour given as three
  // numbers, like the outline below, gets an alpha of 1.
  EXPECT_NEAR(sprite->color.a, 128 / 255.f, 1e-5f);
  EXPECT_EQ(sprite->sortingLayerName, "Item mask");
  EXPECT_EQ(sprite->sortingOrder, 3);
  EXPECT_EQ(sprite->maskInteraction, SpriteMaskInteraction::VisibleInsideMask);
  EXPECT_TRUE(sprite->flipX);
  EXPECT_TRUE(sprite->visible());
  auto* label = go->GetComponent<TextLabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "+50");
  EXPECT_EQ(label->fontSize, 40);
  EXPECT_EQ(label->outlineColor, (Color{0, 0, 1, 1}));
  EXPECT_EQ(label->alignment, TextAlignment::Left);
  auto* line = go->GetComponent<LineRenderer>();
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->positionCount(), 2u);
  // The points are local here, so the object's position is added: (1, 2, 3) moved by (5, 0, 0) is
  // (6, 2, 3).
  EXPECT_EQ(line->WorldPoints()[1], (Vector3{6, 2, 3}));

  Template bad("Items/Bad", nlohmann::json::parse(R"({"components": [
      {"type": "SpriteRenderer", "maskInteraction": "sometimes", "order": "top"},
      {"type": "LineRenderer", "points": [[0, 0], "x"]}]})"));
  ContentErrors errs;
  errs.SetQuiet(true);
  EXPECT_FALSE(bad.Validate(errs));
  // Three wrong values give three errors: the unknown mask word, the text given as an order and
  // the point that is not a list. The first fault in a component does not hide the second.
  EXPECT_EQ(errs.size(), 3u);
}

}  // namespace
