// What the SDL renderer puts on screen: placement through the camera, sorting, tints,
// flips, 9-slices, the field mask, lines and text, read back from the software renderer.
#include "SdlTestSupport.h"

#include "platform/Log.h"

#include <SDL_image.h>

#include <functional>
#include <vector>

using namespace sdltest;

namespace {

using RendererTest = SdlScene;

TEST_F(RendererTest, SpritesLandWhereTheCameraPutsThem) {
  // A red square, 0.4 wide, at (0.5, 1): pixels 130..170 x 80..120.
  AddSprite("white", {0.5f, 1, 0}, {1, 0, 0, 1}, {0.4f, 0.4f});
  // Natural size 1x1 scaled by 0.25 under a parent scaled by 2: half a unit at (-0.5, -1).
  GameObject* parent = engine->scene().CreateObject("parent");
  parent->transform().SetLocalScale({2, 2, 1});
  SpriteRenderer* scaled = AddSprite("white", {-0.5f, -1, 0}, {0, 1, 0, 1}, {}, &parent->transform());
  scaled->transform().SetLocalScale({0.25f, 0.25f, 1});
  // A bar pivoted on its left end, turned a quarter counter-clockwise: it points up.
  SpriteRenderer* bar = AddSprite("bar", {0.5f, -1.5f, 0}, {0, 0, 1, 1});
  bar->transform().SetRotation(90);

  Pixels px = Draw("placement");
  EXPECT_TRUE(Near(px.At(150, 100), 255, 0, 0));
  EXPECT_TRUE(Near(px.At(133, 83), 255, 0, 0));
  EXPECT_TRUE(Near(px.At(126, 100), 0, 0, 0));
  EXPECT_TRUE(Near(px.At(150, 124), 0, 0, 0));

  EXPECT_TRUE(Near(px.At(50, 300), 0, 255, 0));
  EXPECT_TRUE(Near(px.At(28, 278), 0, 255, 0));
  EXPECT_TRUE(Near(px.At(22, 300), 0, 0, 0));
  EXPECT_TRUE(Near(px.At(78, 300), 0, 0, 0));

  const Vector2Int pivot = P(0.5f, -1.5f);  // (150, 350)
  EXPECT_TRUE(Near(px.At(pivot.x, pivot.y - 50), 0, 0, 255));  // above the pivot
  EXPECT_TRUE(Near(px.At(pivot.x, pivot.y - 95), 0, 0, 255));
  EXPECT_TRUE(Near(px.At(pivot.x + 30, pivot.y), 0, 0, 0));    // where it lay before turning
  EXPECT_TRUE(Near(px.At(pivot.x, pivot.y + 10), 0, 0, 0));    // nothing below the pivot
  EXPECT_EQ(renderer->stats().sprites, 3);

  // The camera moves, the picture follows.
  camera->transform().SetPosition({0.5f, 1, -10});
  px = Draw();
  EXPECT_TRUE(Near(px.At(100, 200), 255, 0, 0));
  EXPECT_TRUE(Near(px.At(150, 100), 0, 0, 0));
}

TEST_F(RendererTest, SortingLayerThenOrderThenDepthThenCreation) {
  struct Pair {
    const char* backLayer; int backOrder; float backZ;
    const char* frontLayer; int frontOrder; float frontZ;
  };
  // Each pair overlaps; the second listed must be on top although it was made first.
  const Pair pairs[] = {
      {"Default", 5, 0, "UI", 0, 0},          // layer beats order
      {"Default", 1, 0, "Default", 2, 0},     // order in layer
      {"Default", 0, 0, "Default", 0, -1},    // nearer the camera (smaller z) in front
      {"Item mask", 0, 0, "ItemMask", -3, 0}, // the game's layer order
  };
  for (size_t i = 0; i < std::size(pairs); ++i) {
    const float y = 1.5f - float(i);
    SpriteRenderer* front = AddSprite("white", {0, y, pairs[i].frontZ}, {0, 0, 1, 1}, {0.5f, 0.5f});
    front->sortingLayerName = pairs[i].frontLayer;
    front->sortingOrder = pairs[i].frontOrder;
    SpriteRenderer* back = AddSprite("white", {0, y, pairs[i].backZ}, {1, 0, 0, 1}, {0.5f, 0.5f});
    back->sortingLayerName = pairs[i].backLayer;
    back->sortingOrder = pairs[i].backOrder;
  }
  // Equal keys: the one made later is drawn later.
  AddSprite("white", {0.7f, -1.7f, 0}, {1, 0, 0, 1}, {0.5f, 0.5f});
  AddSprite("white", {0.7f, -1.7f, 0}, {0, 0, 1, 1}, {0.5f, 0.5f});

  Pixels px = Draw("sorting");
  for (size_t i = 0; i < std::size(pairs); ++i) {
    const Vector2Int at = P(0, 1.5f - float(i));
    EXPECT_TRUE(Near(px.At(at.x, at.y), 0, 0, 255)) << "pair " << i;
  }
  const Vector2Int last = P(0.7f, -1.7f);
  EXPECT_TRUE(Near(px.At(last.x, last.y), 0, 0, 255));
}

TEST_F(RendererTest, TintsBlendOverTheBackgroundAndHiddenThingsDrawNothing) {
  camera->backgroundColor = {0, 0, 0.4f, 1};
  AddSprite("white", {-0.5f, 1, 0}, {1, 1, 1, 0.5f}, {0.5f, 0.5f});
  AddSprite("white", {0.5f, 1, 0}, {1, 0.5f, 0, 1}, {0.5f, 0.5f});
  AddSprite("white", {-0.5f, -1, 0}, {1, 1, 1, 0}, {0.5f, 0.5f});   // transparent
  SpriteRenderer* off = AddSprite("white", {0.5f, -1, 0}, {1, 1, 1, 1}, {0.5f, 0.5f});
  off->SetEnabled(false);
  SpriteRenderer* inactive = AddSprite("white", {0, 0, 0}, {1, 1, 1, 1}, {0.5f, 0.5f});
  inactive->gameObject().SetActive(false);

  Pixels px = Draw("tints");
  EXPECT_TRUE(Near(px.At(50, 100), 128, 128, 128 + 51, 6));   // half of white over the blue
  EXPECT_TRUE(Near(px.At(150, 100), 255, 128, 0, 6));
  EXPECT_TRUE(Near(px.At(50, 300), 0, 0, 102, 3));
  EXPECT_TRUE(Near(px.At(150, 300), 0, 0, 102, 3));
  EXPECT_TRUE(Near(px.At(100, 200), 0, 0, 102, 3));
  EXPECT_EQ(renderer->stats().sprites, 2);
}

TEST_F(RendererTest, FlipsAndNegativeScaleMirrorTheSprite) {
  struct Case { bool flipX; float scaleX; bool mirrored; };
  const Case cases[] = {{false, 1, false}, {true, 1, true}, {false, -1, true}, {true, -1, false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SpriteRenderer* r = AddSprite("halves", {0, 1.5f - float(i), 0}, Color::white(), {0.8f, 0.8f});
    r->flipX = cases[i].flipX;
    r->transform().SetLocalScale({cases[i].scaleX, 1, 1});
  }
  Pixels px = Draw("flips");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Vector2Int c = P(0, 1.5f - float(i));
    const auto left = px.At(c.x - 20, c.y), right = px.At(c.x + 20, c.y);
    if (cases[i].mirrored) {
      EXPECT_TRUE(Near(left, 0, 0, 255) && Near(right, 255, 0, 0)) << "case " << i;
    } else {
      EXPECT_TRUE(Near(left, 255, 0, 0) && Near(right, 0, 0, 255)) << "case " << i;
    }
  }
}

TEST_F(RendererTest, SlicedSpritesKeepTheirBordersWhenSized) {
  // 40x40 picture with a 10-pixel frame at 100 pixels a unit: the frame is 10 screen
  // pixels wide whatever the size, where a stretched picture would widen it.
  AddSprite("framed", {0, 1, 0}, Color::white(), {1.6f, 0.8f});  // 160x80 pixels from (20, 60)
  Pixels px = Draw("sliced");
  EXPECT_TRUE(Near(px.At(25, 100), 255, 0, 0, 20));   // in the left frame
  EXPECT_TRUE(Near(px.At(36, 100), 0, 255, 0, 20));   // already inside: stretched it would be red up to x=60
  EXPECT_TRUE(Near(px.At(100, 65), 255, 0, 0, 20));   // top frame
  EXPECT_TRUE(Near(px.At(100, 76), 0, 255, 0, 20));
  EXPECT_TRUE(Near(px.At(175, 135), 255, 0, 0, 20));  // bottom-right corner
  EXPECT_TRUE(Near(px.At(100, 100), 0, 255, 0, 20));
}

TEST_F(RendererTest, TheItemMaskLayerIsClippedToTheField) {
  // Three squares straddling the top edge of the field (y = 0).
  SpriteRenderer* masked = AddSprite("white", {-0.6f, 0, 0}, {1, 0, 0, 1}, {0.6f, 0.6f});
  masked->sortingLayerName = "Item mask";
  SpriteRenderer* inside = AddSprite("white", {0, 0, 0}, {0, 1, 0, 1}, {0.6f, 0.6f});
  inside->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  SpriteRenderer* outside = AddSprite("white", {0.6f, 0, 0}, {0, 0, 1, 1}, {0.6f, 0.6f});
  outside->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
  SpriteRenderer* plain = AddSprite("white", {0, 1.2f, 0}, {1, 1, 1, 1}, {0.6f, 0.6f});

  // No mask: everything whole.
  Pixels px = Draw();
  for (float x : {-0.6f, 0.f, 0.6f}) {
    EXPECT_FALSE(Near(px.At(P(x, 0.2f).x, P(x, 0.2f).y), 0, 0, 0));
    EXPECT_FALSE(Near(px.At(P(x, -0.2f).x, P(x, -0.2f).y), 0, 0, 0));
  }

  const Rect field{-1, -2, 2, 2};  // the lower half of the screen
  renderer->SetMaskRect(&field, "Item mask");
  px = Draw("mask");
  auto at = [&](float x, float y) { return px.At(P(x, y).x, P(x, y).y); };
  EXPECT_TRUE(Near(at(-0.6f, -0.2f), 255, 0, 0));  // inside the field: drawn
  EXPECT_TRUE(Near(at(-0.6f, 0.2f), 0, 0, 0));     // above it: hidden
  EXPECT_TRUE(Near(at(-0.6f, 0.02f), 0, 0, 0));    // the cut is exactly at the field's top
  EXPECT_TRUE(Near(at(-0.6f, -0.02f), 255, 0, 0));
  EXPECT_TRUE(Near(at(0, -0.2f), 0, 255, 0));
  EXPECT_TRUE(Near(at(0, 0.2f), 0, 0, 0));
  EXPECT_TRUE(Near(at(0.6f, -0.2f), 0, 0, 0));     // outside-only: the reverse
  EXPECT_TRUE(Near(at(0.6f, 0.2f), 0, 0, 255));
  EXPECT_TRUE(Near(at(0, 1.2f), 255, 255, 255));   // others are not clipped
  (void)plain;

  renderer->SetMaskRect(nullptr);
  px = Draw();
  EXPECT_TRUE(Near(at(-0.6f, 0.2f), 255, 0, 0));
}

TEST_F(RendererTest, AMissingSpriteDrawsNothingAndIsLoggedOnce) {
  LogCapture log;
  AddSprite("no such sprite", {0, 0, 0}, Color::white(), {1, 1});
  AddSprite("no such sprite", {0.5f, 0, 0}, Color::white(), {1, 1});
  Pixels px = Draw();
  Draw();
  EXPECT_EQ(log.Count("no such sprite"), 1u);
  EXPECT_TRUE(Near(px.At(100, 200), 0, 0, 0));
  EXPECT_EQ(renderer->stats().sprites, 0);
}

TEST_F(RendererTest, LinesAreThickQuadsWithFilledJoints) {
  GameObject* go = engine->scene().CreateObject("line");
  auto* line = go->AddComponent<LineRenderer>();
  line->points = {{-0.6f, -1, 0}, {0.4f, -1, 0}, {0.4f, 0, 0}};
  line->width = 0.1f;
  line->color = {1, 1, 0, 1};
  // In the object's space: moved up by the object.
  GameObject* go2 = engine->scene().CreateObject("local line");
  go2->transform().SetPosition({0, 1.5f, 0});
  auto* local = go2->AddComponent<LineRenderer>();
  local->useWorldSpace = false;
  local->points = {{-0.5f, 0, 0}, {0.5f, 0, 0}};
  local->width = 0.2f;
  local->color = {0, 1, 1, 1};

  Pixels px = Draw("lines");
  EXPECT_TRUE(Near(px.At(60, 300), 255, 255, 0));   // first segment
  EXPECT_TRUE(Near(px.At(60, 304), 255, 255, 0));
  EXPECT_TRUE(Near(px.At(60, 310), 0, 0, 0));       // half the width is 5 pixels
  EXPECT_TRUE(Near(px.At(140, 250), 255, 255, 0));  // second segment, going up
  EXPECT_TRUE(Near(px.At(141, 301), 255, 255, 0));  // the outer corner of the joint (bevelled)
  for (int y = 296; y < 304; ++y) EXPECT_TRUE(Near(px.At(138, y), 255, 255, 0)) << "no seam at the joint, y " << y;
  EXPECT_TRUE(Near(px.At(100, 50), 0, 255, 255));
  EXPECT_TRUE(Near(px.At(100, 59), 0, 255, 255));
  EXPECT_TRUE(Near(px.At(100, 65), 0, 0, 0));
  EXPECT_EQ(renderer->stats().lines, 2);
}

TEST_F(RendererTest, TextLabelsDrawInTheirBoxWithOutlines) {
  GameObject* go = engine->scene().CreateObject("label");
  go->transform().SetPosition({0, 1, 0});
  auto* label = go->AddComponent<TextLabel>();
  label->text = "Level 12";
  label->fontSize = 30;  // 0.3 world units: 30 pixels here
  label->color = {1, 1, 1, 1};
  label->outlineColor = {1, 0, 0, 1};
  label->outlineWidth = 3;

  Pixels px = Draw("label");
  int inside = 0, white = 0, red = 0, outsideBox = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const auto p = px.At(x, y);
      const bool lit = p.r > 40 || p.g > 40 || p.b > 40;
      const bool inBox = std::abs(y - 100) <= 30;
      if (lit && inBox) ++inside;
      if (lit && !inBox) ++outsideBox;
      if (Near(p, 255, 255, 255, 30)) ++white;
      if (Near(p, 255, 0, 0, 40)) ++red;
    }
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outsideBox, 0);
  EXPECT_GT(white, 100);
  EXPECT_GT(red, 100);
  // Centred on its object: as much ink left of x=100 as right of it, roughly.
  int left = 0, right = 0;
  for (int y = 70; y < 130; ++y)
    for (int x = 0; x < kW; ++x)
      if (px.At(x, y).r > 40) (x < 100 ? left : right)++;
  EXPECT_NEAR(double(left) / double(left + right), 0.5, 0.12);
  EXPECT_EQ(renderer->stats().labels, 1);

  // Left-aligned text starts at the object; a faded-out label draws nothing.
  label->alignment = TextAlignment::Left;
  px = Draw();
  for (int y = 70; y < 130; ++y)
    for (int x = 0; x < 95; ++x) ASSERT_LT(px.At(x, y).r, 41) << x << "," << y;
  label->color.a = 0;
  px = Draw();
  EXPECT_EQ(renderer->stats().labels, 0);
}

TEST_F(RendererTest, ScreenshotsAreWrittenAsPng) {
  AddSprite("white", {0.5f, 1, 0}, {1, 0, 0, 1}, {0.4f, 0.4f});
  renderer->Draw(*engine);
  const std::string path = (OutputDir() / "screenshot.png").string();
  std::filesystem::remove(path);
  std::string error;
  ASSERT_TRUE(sdl::SaveScreenshot(window->renderer(), path, &error)) << error;
  sdl::SdlPtr<SDL_Surface> loaded(IMG_Load(path.c_str()));
  ASSERT_TRUE(loaded) << IMG_GetError();
  EXPECT_EQ(loaded->w, kW);
  EXPECT_EQ(loaded->h, kH);
  sdl::SdlPtr<SDL_Surface> rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  ASSERT_TRUE(rgba);
  const auto* p = static_cast<const uint8_t*>(rgba->pixels) + 100 * rgba->pitch + 150 * 4;
  EXPECT_TRUE(Near({p[0], p[1], p[2], p[3]}, 255, 0, 0));
}

}  // namespace

namespace {

// A still picture is drawn once: DrawIfChanged draws again only when something that shows
// changed, and after Invalidate.
TEST_F(RendererTest, AnUnchangedPictureIsNotDrawnAgain) {
  SpriteRenderer* s = AddSprite("white", {0.5f, 1, 0}, {1, 0, 0, 1}, {0.4f, 0.4f});
  GameObject* textObject = engine->scene().CreateObject("label");
  auto* label = textObject->AddComponent<TextLabel>();
  label->text = "12";
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"moved", [&] { s->transform().SetPosition({0.5f, 1.01f, 0}); }},
      {"scaled", [&] { s->transform().SetLocalScale({1.1f, 1, 1}); }},
      {"turned", [&] { s->transform().SetRotation(3); }},
      {"tinted", [&] { s->color.a = 0.9f; }},
      {"another sprite", [&] { s->sprite = "halves"; }},
      {"resized", [&] { s->size = {0.5f, 0.4f}; }},
      {"flipped", [&] { s->flipX = true; }},
      {"a new text", [&] { label->text = "11"; }},
      {"hidden", [&] { s->SetEnabled(false); }},
      {"the camera moved", [&] { camera->transform().SetPosition({0, 0.01f, -10}); }},
      {"invalidated", [&] { renderer->Invalidate(); }},
  };
  EXPECT_TRUE(renderer->DrawIfChanged(*engine)) << "the first picture";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(renderer->DrawIfChanged(*engine)) << "nothing changed";
    c.change();
    EXPECT_TRUE(renderer->DrawIfChanged(*engine));
  }
  EXPECT_FALSE(renderer->DrawIfChanged(*engine));
}


// When only a few sprites change, the software renderer draws again only the area they
// covered and cover now. The picture must be the one a whole redraw gives, also with the
// field's mask clipping some of them and a sprite turning.
TEST_F(RendererTest, APartialRedrawGivesTheSamePictureAsAWholeOne) {
  renderer->SetPrescale(false);  // copies made between two draws would differ by sampling
  renderer->SetMaskRect(Rect{-0.6f, -1.2f, 1.2f, 1.5f});
  SpriteRenderer* a = AddSprite("halves", {-0.4f, 0.9f, 0}, {1, 1, 1, 1}, {0.3f, 0.3f});
  SpriteRenderer* b = AddSprite("white", {0.3f, -0.5f, 0}, {0, 0.8f, 0.2f, 0.7f}, {0.5f, 0.25f});
  b->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  SpriteRenderer* c = AddSprite("bar", {-0.7f, -1.6f, 0}, {0.9f, 0.3f, 0.1f, 1}, {0.3f, 0.08f});
  AddSprite("framed", {0.1f, 0.3f, 0}, {1, 1, 1, 0.8f}, {0.5f, 0.4f});  // under and over the others
  GameObject* textObject = engine->scene().CreateObject("label");
  auto* label = textObject->AddComponent<TextLabel>();
  label->text = "7";
  textObject->transform().SetPosition({0.6f, 1.6f, 0});
  struct Case {
    const char* what;
    std::function<void()> change;
    bool partial;
  };
  const std::vector<Case> cases = {
      {"moved a little", [&] { a->transform().SetPosition({-0.35f, 0.95f, 0}); }, true},
      {"moved across the mask's edge", [&] { b->transform().SetPosition({0.55f, -1.1f, 0}); }, true},
      {"turned about a pivot at its end", [&] { c->transform().SetRotation(35); }, true},
      {"tinted", [&] { a->color = {0.2f, 0.4f, 1, 0.5f}; }, true},
      {"another picture", [&] { b->sprite = "halves"; }, true},
      {"two at once", [&] { a->transform().SetLocalScale({1.3f, 0.8f, 1}); c->transform().SetPosition({-0.65f, -1.55f, 0}); }, true},
      {"two far apart", [&] { a->transform().SetPosition({-0.4f, 1.0f, 0}); c->transform().SetRotation(20); }, true},
      {"a new text", [&] { label->text = "6"; }, false},
      {"most of the screen", [&] { a->size = {1.9f, 3.8f}; }, false},
  };
  renderer->DrawIfChanged(*engine);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.change();
    ASSERT_TRUE(renderer->DrawIfChanged(*engine));
    EXPECT_EQ(renderer->stats().partial, k.partial);
    Pixels part;
    std::string error;
    ASSERT_TRUE(sdl::ReadPixels(window->renderer(), part, &error)) << error;
    renderer->Invalidate();
    ASSERT_TRUE(renderer->DrawIfChanged(*engine));
    EXPECT_FALSE(renderer->stats().partial);
    Pixels whole;
    ASSERT_TRUE(sdl::ReadPixels(window->renderer(), whole, &error)) << error;
    ASSERT_EQ(part.width, whole.width);
    int differ = 0;
    for (int y = 0; y < whole.height; ++y)
      for (int x = 0; x < whole.width; ++x) {
        const auto p = part.At(x, y), q = whole.At(x, y);
        differ += p.r != q.r || p.g != q.g || p.b != q.b;
      }
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
