/*
 * Checks the picture atlas from packing to disk: small made-up atlases go through the builder, the
 * game's registered pictures are checked through the shared Atlas::Get(), and pages and canvases
 * are written as PNG. Later tests write an atlas out as bytes, read it back, and keep products of
 * a build in BuildCache. The small atlases have known sizes and colours, so exact pixels can be
 * compared, while the game's atlas is held to general rules on names, spacing, shape and
 * repeatability. BuildCache's folder is state shared by the whole process, so the test that sets
 * it clears it again before it ends.
 */
#include "art/Art.h"
#include "platform/Atlas.h"
#include "platform/BuildCache.h"
#include "platform/Log.h"
#include "platform/sdl/AtlasPng.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

Canvas Solid(int w, int h, Rgba8 c) {
  Canvas k(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) k.Set(x, y, c);
  return k;
}

// ---------------------------------------------------------------------------------------
// The builder on small made-up pictures

TEST(AtlasBuilder, PacksWithPaddingFilledFromTheEdges) {
  AtlasBuilder b;
  b.Add("red", Solid(10, 6, {255, 0, 0, 255}));
  // With 10 pixels to a unit, the 5 pixel wide picture must come out 0.5 units wide, which the
  // worldSize check below relies on.
  b.Add("blue", Solid(5, 5, {0, 0, 255, 255}), {.pivot = {0.5f, 0}, .pixelsPerUnit = 10, .border = {1, 2, 3, 4}});
  b.AddAlias("crimson", "red");
  Atlas a = b.Build(1);
  ASSERT_EQ(a.pageCount(), 1);
  const Sprite* red = a.Lookup("red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->rect.width, 10);
  EXPECT_EQ(red->rect.height, 6);
  // The two pixels around the sprite repeat its edge, and no farther.
  const AtlasPage& p = a.page(0);
  // Page pixels lie row by row with no gap between rows, so a pixel's index is y * width + x.
  auto at = [&](int x, int y) { return p.pixels[size_t(y) * size_t(p.width) + size_t(x)]; };
  // Red covers columns x to x+9 and rows y to y+5. With two pixels of padding the filled block
  // runs from (x-2, y-2) to (x+11, y+7), so these two checks hit its opposite outer corners.
  EXPECT_EQ(at(red->rect.x - 2, red->rect.y - 2), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(at(red->rect.x + 11, red->rect.y + 7), (Rgba8{255, 0, 0, 255}));
  // Row y+9 lies two rows past the last padding row, y+7, so it must still be transparent.
  EXPECT_EQ(at(red->rect.x + 10, red->rect.y + 9).a, 0);

  auto blue = a.Find("blue");
  ASSERT_TRUE(blue.has_value());
  EXPECT_EQ(blue->pivot, (Vector2{0.5f, 0}));
  EXPECT_EQ(blue->border, (SpriteBorder{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(blue->worldSize().x, 0.5f);
  EXPECT_FALSE(red->rect.Overlaps(blue->rect));

  ASSERT_TRUE(a.Has("crimson"));
  EXPECT_TRUE(a.IsAlias("crimson"));
  EXPECT_EQ(a.Find("crimson")->rect, red->rect);
  EXPECT_FALSE(a.Find("green").has_value());
  // Names come back in alphabetical order, not in the order of adding, and aliases are listed
  // among them.
  EXPECT_EQ(a.Names(), (std::vector<std::string>{"blue", "crimson", "red"}));
}

TEST(AtlasBuilder, RefusesWhatCannotBePacked) {
  // The capture stands before the builder, so it hears messages from the Add calls as well as from
  // Build.
  LogCapture log;
  AtlasBuilder b;
  b.Add("a", Solid(4, 4, {1, 2, 3, 4}));
  // On a duplicate name the first picture stays: the width checked below is 4, not 8.
  b.Add("a", Solid(8, 8, {9, 9, 9, 9}));
  // The picture is exactly as wide as a page, so no room is left for the padding on either side
  // and it is refused.
  b.Add("huge", Solid(Atlas::kPageSize, 8, {1, 1, 1, 1}));
  b.Add("nothing", Canvas{});
  // A picture may be given as a function that paints it. An exception from that function is logged
  // and costs this one sprite, while the rest of the atlas is still built.
  b.Add("throws", [] () -> Canvas { throw std::runtime_error("no paint"); });
  b.AddAlias("ghost", "missing");
  Atlas a = b.Build(2);
  EXPECT_EQ(a.Names(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(a.Find("a")->rect.width, 4);
  EXPECT_TRUE(log.Contains("\"a\" added twice"));
  EXPECT_TRUE(log.Contains("\"huge\" (2048x8) does not fit a page"));
  EXPECT_TRUE(log.Contains("\"nothing\" has no picture"));
  EXPECT_TRUE(log.Contains("painting \"throws\" failed: no paint"));
  EXPECT_TRUE(log.Contains("alias \"ghost\" names missing sprite \"missing\""));
}

TEST(AtlasBuilder, OverflowStartsANewPage) {
  AtlasBuilder b;
  // With padding each picture takes 1004 by 1004 pixels. Two fit side by side in 2048 (2008) but
  // three do not (3012), so a page holds four and the fifth starts the second page.
  for (int i = 0; i < 5; ++i) b.Add("big" + std::to_string(i), Solid(1000, 1000, {1, 1, 1, 255}));
  Atlas a = b.Build();
  ASSERT_EQ(a.pageCount(), 2);
  int onFirst = 0;
  for (const std::string& n : a.Names()) onFirst += a.Find(n)->page == 0;
  EXPECT_EQ(onFirst, 4);
  // The last page is only as tall as it needs: 1000 rows and the padding, in 8-row steps.
  EXPECT_EQ(a.page(1).height, 1008);
}

// ---------------------------------------------------------------------------------------
// The game's atlas

const std::vector<std::string>& ExpectedNames() {
  // The list is put together on the first call and kept, so later callers get a reference to the
  // same vector.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    // Six kinds in six colours give 36 names, "item_0" to "timebomb_5".
    for (const char* kind : {"item_", "striped_h_", "striped_v_", "package_", "marmalade_", "timebomb_"})
      for (int c = 0; c < 6; ++c) n.push_back(kind + std::to_string(c));
    for (const char* s : {
             "multicolor", "ingredient_0", "ingredient_1", "spiral", "monster",
             "cell_0", "cell_1", "SugarSquare", "SugarSquare_2", "SugarSquare_3", "WireBlock", "SolidBlock",
             "SolidBlock_2", "ThrivingBlock", "JellyBlock", "JellyBlock_2", "SpiralBlock", "MonsterGenerator",
             "GoldSquare", "GoldSquare1X2", "GoldSquare2X2", "GoldSquare2X3", "UndestrBlock", "EmptySquare",
             "border", "teleport_in", "teleport_out", "teleport_enter", "arrow", "outline_corner", "outline_edge", "mask",
             "splash", "spark", "line", "lightning", "explosion", "plus_time", "score_star",
             "CollectItems", "CollectMonster", "Ingredients", "Stars", "tick", "cross",
             "star", "star_empty", "star_small", "panel", "panel_dark", "button", "button_green", "button_red",
             "button_round", "icon_pause", "icon_play", "icon_restart", "icon_map", "icon_sound", "icon_sound_off",
             "icon_music", "icon_music_off", "icon_close", "gem", "life", "lock", "map_node", "map_node_done",
             "map_path_dot", "character", "wheel", "wheel_pointer", "progress_bar", "progress_fill", "white"})
      n.push_back(s);
    for (const char* b : {"ExtraMoves", "Packages", "Stripes", "ExtraTime", "Bomb", "MulticolorCandy", "FreeMove",
                          "ExplodeArea", "Marmalade"})
      n.push_back(std::string("booster_") + b);
    return n;
  }();
  return names;
}

TEST(GameAtlas, HasEveryPictureTheGameAsksFor) {
  const Atlas& a = Atlas::Get();
  // EXPECT rather than ASSERT lets the loop run on, so one run reports all the missing names.
  for (const std::string& n : ExpectedNames()) EXPECT_TRUE(a.Has(n)) << n;
  // Goal icons named like blocks are the block pictures themselves.
  ASSERT_TRUE(a.Has("EmptySquare") && a.Has("cell_0"));
  EXPECT_TRUE(a.IsAlias("EmptySquare"));
  EXPECT_EQ(a.Lookup("EmptySquare")->rect, a.Lookup("cell_0")->rect);
}

TEST(GameAtlas, SpritesLieInsideTheirPagesApart) {
  const Atlas& a = Atlas::Get();
  std::vector<const Sprite*> own;
  for (const std::string& n : a.Names()) {
    const Sprite* s = a.Lookup(n);
    ASSERT_GE(s->page, 0);
    ASSERT_LT(s->page, a.pageCount());
    const AtlasPage& p = a.page(s->page);
    // The padding too must be inside the page.
    EXPECT_GE(s->rect.x, Atlas::kPadding) << n;
    EXPECT_GE(s->rect.y, Atlas::kPadding) << n;
    EXPECT_LE(s->rect.x + s->rect.width + Atlas::kPadding, p.width) << n;
    EXPECT_LE(s->rect.y + s->rect.height + Atlas::kPadding, p.height) << n;
    EXPECT_GT(s->pixelsPerUnit, 0) << n;
    // An alias has the same rectangle as the sprite it names, so it would count as an overlap in
    // the pair check below.
    if (!a.IsAlias(n)) own.push_back(s);
  }
  for (size_t i = 0; i < own.size(); ++i)
    for (size_t j = i + 1; j < own.size(); ++j) {
      // Rectangles are relative to their own page, so equal positions on two pages do not collide.
      if (own[i]->page != own[j]->page) continue;
      RectInt r = own[i]->rect;
      // The rectangle grows by twice the padding on each side, room for this sprite's padding and
      // its neighbour's. With a padding of 2, a sprite at x 10 that is 10 wide grows to the span
      // from 6 to 24, so a neighbour on its right may start at 24 at the earliest.
      RectInt padded{r.x - 2 * Atlas::kPadding, r.y - 2 * Atlas::kPadding, r.width + 4 * Atlas::kPadding,
                     r.height + 4 * Atlas::kPadding};
      EXPECT_FALSE(padded.Overlaps(own[j]->rect)) << own[i]->name << " and " << own[j]->name;
    }
}

// Neither the argument, 1 or 8, nor a repeated build may change the result. The third hash ties
// the shared atlas to the same bytes.
TEST(GameAtlas, BuildsTheSameBytesEveryTime) {
  Atlas one = Atlas::BuildRegistered(1);
  Atlas many = Atlas::BuildRegistered(8);
  EXPECT_EQ(one.Hash(), many.Hash());
  EXPECT_EQ(one.Hash(), Atlas::Get().Hash());
  // The loop below indexes both atlases by the same page number, so unequal counts must stop the
  // test here.
  ASSERT_EQ(one.pageCount(), many.pageCount());
  // The comparison sits inside EXPECT_TRUE, so a mismatch is reported as a plain false without the
  // pixel data being printed.
  for (int i = 0; i < one.pageCount(); ++i) EXPECT_TRUE(one.page(i).pixels == many.page(i).pixels);
}

TEST(GameAtlas, GetIsBuiltOnceAcrossThreads) {
  // The vector has its full size before any thread starts and each thread writes its own element,
  // so no lock is needed. The elements are read after all the joins.
  std::vector<const Atlas*> seen(4);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop counter moves on while the thread may still be
  // starting.
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &Atlas::Get(); });
  for (std::thread& t : threads) t.join();
  for (const Atlas* a : seen) EXPECT_EQ(a, seen[0]);
}

TEST(GameAtlas, ItemsAreSolidInTheMiddleAndClearAtTheCorners) {
  const Atlas& a = Atlas::Get();
  for (int c = 0; c < art::kItemColorCount; ++c) {
    for (const char* kind : {"item_", "striped_h_", "striped_v_", "package_", "marmalade_", "timebomb_"}) {
      std::string n = kind + std::to_string(c);
      Canvas pic = a.Picture(n);
      ASSERT_EQ(pic.width(), art::kItemPx) << n;
      // The fixed points take 64 as the middle and 126 as a place near the far corner, which fits
      // a picture 128 pixels wide. A change of art::kItemPx means changing them too.
      EXPECT_EQ(pic.At(64, 64).a, 255) << n;
      EXPECT_EQ(pic.At(1, 1).a, 0) << n;
      EXPECT_EQ(pic.At(126, 126).a, 0) << n;
    }
    // An item sprite fills one cell at the items' local scale.
    EXPECT_NEAR(a.Lookup("item_" + std::to_string(c))->worldSize().x * art::kItemScale, art::kCellWorld, 1e-4f);
  }
  ASSERT_TRUE(a.Has("cell_0"));
  // A cell picture spans one cell at its own size, without the local scale that the items above
  // are multiplied by.
  EXPECT_NEAR(a.Lookup("cell_0")->worldSize().x, art::kCellWorld, 1e-4f);
}

// Pixels where one picture is clearly covered and the other clearly not.
int SilhouetteDifference(const Canvas& x, const Canvas& y) {
  // Both pictures must have the same size, since the loop runs over the pixels of x and uses the
  // same index in y. A pixel counts when exactly one alpha is above 160: 255 against 40 counts,
  // 200 against 170 does not. Colour plays no part.
  int diff = 0;
  for (size_t i = 0; i < x.pixels().size(); ++i) diff += (x.pixels()[i].a > 160) != (y.pixels()[i].a > 160);
  return diff;
}

TEST(GameAtlas, EveryColourHasItsOwnShape) {
  const Atlas& a = Atlas::Get();
  for (int c = 0; c < art::kItemColorCount; ++c)
    for (int d = c + 1; d < art::kItemColorCount; ++d) {
      // Whatever the two colours, about a tenth of the picture differs in outline alone.
      int diff = SilhouetteDifference(a.Picture("item_" + std::to_string(c)), a.Picture("item_" + std::to_string(d)));
      EXPECT_GT(diff, 1000) << art::ItemColor(c).shape << " vs " << art::ItemColor(d).shape;
    }
}

TEST(GameAtlas, ColourTableNamesSixHuesAndShapes) {
  for (int c = 0; c < art::kItemColorCount; ++c)
    for (int d = c + 1; d < art::kItemColorCount; ++d) {
      // The shape names are compared by their text, not by their addresses.
      EXPECT_STRNE(art::ItemColor(c).shape, art::ItemColor(d).shape);
      Color x = art::ItemColor(c).rgb, y = art::ItemColor(d).rgb;
      // The distance is the sum of the three channel differences, so two colours may agree in one
      // channel if the others make up for it.
      EXPECT_GT(std::fabs(x.r - y.r) + std::fabs(x.g - y.g) + std::fabs(x.b - y.b), 0.3f) << c << " vs " << d;
    }
  // The index wraps round in both directions: 6 gives colour 0 and -1 gives colour 5. A bare %
  // would not do for the second, as -1 % 6 is -1 in C++.
  EXPECT_STREQ(art::ItemColor(6).name, art::ItemColor(0).name);
  EXPECT_STREQ(art::ItemColor(-1).name, art::ItemColor(5).name);
}

TEST(GameAtlas, NineSliceSpritesKeepTheirCornersInside) {
  const Atlas& a = Atlas::Get();
  for (const char* n : {"panel", "panel_dark", "button", "button_green", "button_red", "progress_bar", "progress_fill"}) {
    const Sprite* s = a.Lookup(n);
    ASSERT_NE(s, nullptr) << n;
    EXPECT_TRUE(s->border.any()) << n;
    // The comparison is strict, so at least one column stays between the left and right borders to
    // be stretched. Borders of 4 and 5 would pass in a width of 10, 5 and 5 would not.
    EXPECT_LT(s->border.left + s->border.right, s->rect.width) << n;
    EXPECT_LT(s->border.top + s->border.bottom, s->rect.height) << n;
  }
}

// ---------------------------------------------------------------------------------------
// PNG

TEST(AtlasPng, WritesPagesThatReadBack) {
  AtlasBuilder b;
  // The circle is centred on (5, 5), the pixel sampled below. Its colour in bytes is 0.2, 0.4 and
  // 0.6 times 255, that is 51, 102 and 153, and the alpha 127.5 rounds to 128.
  b.Add("dot", [] {
    Canvas c(20, 10);
    c.Fill(Shape::Circle({5, 5}, 4), Color{0.2f, 0.4f, 0.6f, 0.5f});
    return c;
  });
  Atlas a = b.Build();
  auto dir = std::filesystem::temp_directory_path() / ("gd_atlas_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "atlas.png").string();
  std::string error;
  ASSERT_TRUE(sdl::SaveAtlasPng(a, path, &error)) << error;
  SDL_Surface* raw = IMG_Load(path.c_str());
  ASSERT_NE(raw, nullptr) << IMG_GetError();
  // The loader may hand back another pixel format. RGBA32 has its bytes in the order R, G, B, A on
  // every platform, so px[0] to px[3] can be read directly.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  // The loaded surface is freed before the next ASSERT, which could leave the test early.
  SDL_FreeSurface(raw);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, a.page(0).width);
  EXPECT_EQ(s->h, a.page(0).height);
  const Sprite* dot = a.Lookup("dot");
  // An SDL row may be longer than its pixels, so rows are stepped by pitch, in bytes. The atlas
  // page below is indexed by its width, in pixels.
  const uint8_t* px = static_cast<const uint8_t*>(s->pixels) + size_t(dot->rect.y + 5) * size_t(s->pitch) +
                      size_t(dot->rect.x + 5) * 4;
  Rgba8 want = a.page(0).pixels[size_t(dot->rect.y + 5) * size_t(a.page(0).width) + size_t(dot->rect.x + 5)];
  EXPECT_EQ((Rgba8{px[0], px[1], px[2], px[3]}), want);
  EXPECT_EQ(want, (Rgba8{51, 102, 153, 128}));  // straight alpha, kept through the round trip
  SDL_FreeSurface(s);
  // An atlas with this one small sprite has no page 3, and the saver must answer false. The next
  // call fails because the saver does not make missing folders.
  EXPECT_FALSE(sdl::SaveAtlasPagePng(a, 3, path, &error));
  EXPECT_FALSE(sdl::SaveCanvasPng(Canvas(4, 4), (dir / "no/such/folder.png").string(), &error));
  std::filesystem::remove_all(dir);
}

// Not a check: with GD_ATLAS_PREVIEW_DIR set, writes the atlas and contact sheets there to
// look at.
TEST(AtlasPreview, WritesSheetsWhenAsked) {
  // The folder must exist already: nothing here makes it, and SaveCanvasPng fails on a missing
  // one.
  const char* dir = std::getenv("GD_ATLAS_PREVIEW_DIR");
  if (!dir) GTEST_SKIP() << "set GD_ATLAS_PREVIEW_DIR to write previews";
  const Atlas& a = Atlas::Get();
  std::string d = dir;
  ASSERT_TRUE(sdl::SaveAtlasPng(a, d + "/atlas.png"));
  std::vector<std::string> items, bonus, blocks, effects, ui;
  for (int c = 0; c < 6; ++c) items.push_back("item_" + std::to_string(c));
  for (const char* kind : {"striped_h_", "striped_v_", "package_", "marmalade_", "timebomb_"})
    for (int c = 0; c < 6; ++c) bonus.push_back(kind + std::to_string(c));
  for (const char* s : {"multicolor", "ingredient_0", "ingredient_1", "spiral", "monster", "plus_time"}) bonus.push_back(s);
  for (const char* s : {"cell_0", "cell_1", "SugarSquare", "SugarSquare_2", "SugarSquare_3", "WireBlock", "SolidBlock",
                        "SolidBlock_2", "ThrivingBlock", "JellyBlock", "JellyBlock_2", "SpiralBlock", "MonsterGenerator",
                        "GoldSquare", "GoldSquare1X2", "GoldSquare2X2", "GoldSquare2X3", "UndestrBlock", "border",
                        "teleport_in", "teleport_out", "teleport_enter", "arrow", "outline_corner", "outline_edge", "mask"})
    blocks.push_back(s);
  for (const char* s : {"splash", "spark", "line", "lightning", "explosion", "score_star", "CollectItems",
                        "CollectMonster", "Ingredients", "Stars", "tick", "cross"})
    effects.push_back(s);
  // rfind with position 0 can match only at the very start, so it tests for a prefix: "star" takes
  // in "star_empty" but not "Stars".
  for (const std::string& n : a.Names())
    if (n.rfind("icon_", 0) == 0 || n.rfind("booster_", 0) == 0 || n.rfind("button", 0) == 0 || n.rfind("star", 0) == 0 ||
        n.rfind("map_", 0) == 0 || n.rfind("panel", 0) == 0 || n.rfind("progress", 0) == 0 || n.rfind("wheel", 0) == 0 ||
        n == "gem" || n == "life" || n == "lock" || n == "character")
      ui.push_back(n);
  Color bg = Rgb(0x2b2f5e);
  ASSERT_TRUE(sdl::SaveCanvasPng(a.ContactSheet(items, 128, 6, bg), d + "/items.png"));
  ASSERT_TRUE(sdl::SaveCanvasPng(a.ContactSheet(bonus, 128, 6, bg), d + "/bonus.png"));
  ASSERT_TRUE(sdl::SaveCanvasPng(a.ContactSheet(blocks, 128, 7, bg), d + "/blocks.png"));
  ASSERT_TRUE(sdl::SaveCanvasPng(a.ContactSheet(effects, 128, 6, bg), d + "/effects.png"));
  ASSERT_TRUE(sdl::SaveCanvasPng(a.ContactSheet(ui, 128, 8, bg), d + "/ui.png"));
  std::vector<std::string> preview = items;
  preview.insert(preview.end(), bonus.begin(), bonus.end());
  // The last entry is dropped by its position, so "mask" must stay at the end of the blocks list.
  preview.insert(preview.end(), blocks.begin(), blocks.end() - 1);  // not the plain white mask

  // A small board as the game lays it out (an item picture covers its cell), shrunk to
  // about phone size.
  const char* rows[] = {"0123450", "1w2j3s4", "52S0H1V", "3P4M5T0", "C2N1B3G", "0413250"};
  Canvas board(7 * 128, 6 * 128);
  board.Clear(Rgb(0x4a3a8a));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x) {
      auto put = [&](const std::string& n) { board.Draw(a.Picture(n), x * 128, y * 128); };
      put((x + y) % 2 ? "cell_1" : "cell_0");
      char ch = rows[y][x];
      // The colour of a special item follows from its place. The 'H' in column 4 of row 2 gives
      // (12 + 2) % 6 = 2 and so "striped_h_2".
      int colour = (x * 3 + y) % 6;
      switch (ch) {
        // Later pictures cover earlier ones, so the order of the calls sets the layers: the wire
        // lies over its item, while jelly, sugar and gold lie under theirs.
        case 'w': put("item_1"); put("WireBlock"); break;
        case 'j': put("JellyBlock"); put("item_4"); break;
        case 's': put("SugarSquare_2"); put("item_0"); break;
        case 'S': put("SolidBlock"); break;
        case 'H': put("striped_h_" + std::to_string(colour)); break;
        case 'V': put("striped_v_" + std::to_string(colour)); break;
        case 'P': put("package_" + std::to_string(colour)); break;
        case 'M': put("multicolor"); break;
        case 'T': put("timebomb_" + std::to_string(colour)); break;
        case 'C': put("ingredient_0"); break;
        case 'N': put("monster"); break;
        case 'B': put("marmalade_" + std::to_string(colour)); break;
        case 'G': put("GoldSquare"); put("item_2"); break;
        default: put(std::string("item_") + ch); break;
      }
    }
  Canvas small(7 * 64, 6 * 64);
  small.DrawScaled(board, {0, 0, float(small.width()), float(small.height())});
  ASSERT_TRUE(sdl::SaveCanvasPng(board, d + "/board.png"));
  ASSERT_TRUE(sdl::SaveCanvasPng(small, d + "/board-small.png"));

  // The sheet for the docs: the pictures, then the board under them.
  Canvas sheet = a.ContactSheet(preview, 80, 12, bg);
  // The 16 extra rows are split into 8 between the sheet and the board and 8 below the board.
  Canvas both(sheet.width(), sheet.height() + small.height() + 16);
  both.Clear(bg);
  both.Draw(sheet, 0, 0);
  both.Draw(small, (sheet.width() - small.width()) / 2, sheet.height() + 8);
  ASSERT_TRUE(sdl::SaveCanvasPng(both, d + "/atlas-preview.png"));
}


// ---------------------------------------------------------------------------------------
// The atlas file the start-up cache keeps

Atlas SmallAtlas() {
  // The values are chosen to show up losses: sides of 12 and 7 reveal swapped dimensions, the
  // marks in row 3 reveal shifted rows or columns, and the pivot, scale and border are all uneven
  // numbers.
  AtlasBuilder b;
  Canvas stripes = Solid(12, 7, {10, 200, 30, 255});
  for (int x = 0; x < 12; x += 2) stripes.Set(x, 3, {250, 5, 90, 128});
  b.Add("stripes", stripes, {.pivot = {0.25f, 0.9f}, .pixelsPerUnit = 37, .border = {2, 1, 3, 2}});
  b.Add("dot", Solid(3, 3, {1, 2, 3, 4}));
  b.AddAlias("spot", "dot");
  return b.Build(1);
}

std::filesystem::path TempFile(const std::string& name) {
  // The process ID keeps test programs running at the same time apart. Within one program the same
  // name gives the same path, so tests that must not meet need different names.
  auto dir = std::filesystem::temp_directory_path() / ("gd_atlas_file_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file can be read at once. Opening it also empties an older file, so a shorter content leaves
  // no old tail behind.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool SamePicture(const Canvas& a, const Canvas& b) {
  // Sizes are compared first, so the loop stays inside both pictures.
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.At(x, y) == b.At(x, y))) return false;
  return true;
}

TEST(AtlasFile, ReadsBackTheSameAtlasAndItsPixelsAfterTheyWereLetGo) {
  const Atlas made = SmallAtlas();
  const auto path = TempFile("round.bin");
  WriteBytes(path, made.FileBytes());
  std::optional<Atlas> read = Atlas::ReadFile(path.string());
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->BackedByFile());
  EXPECT_EQ(read->Names(), made.Names());
  EXPECT_TRUE(read->IsAlias("spot"));
  const Sprite* s = read->Lookup("stripes");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->rect, made.Lookup("stripes")->rect);
  EXPECT_EQ(s->border, (SpriteBorder{2, 1, 3, 2}));
  EXPECT_FLOAT_EQ(s->pivot.x, 0.25f);
  EXPECT_FLOAT_EQ(s->pixelsPerUnit, 37.f);
  EXPECT_EQ(read->Hash(), made.Hash());
  // Let go, a picture is read from the file's rows and the page comes back whole.
  read->ReleasePixels(0);
  EXPECT_TRUE(SamePicture(read->Picture("stripes"), made.Picture("stripes")));
  // The alias must still lead to its sprite's pixels when they come from the file.
  EXPECT_TRUE(SamePicture(read->Picture("spot"), made.Picture("dot")));
  // Hashing brings the page back into memory. That is why the pixels are let go a second time
  // before the file is removed; otherwise the last checks would not need the file.
  EXPECT_EQ(read->Hash(), made.Hash());
  // The file may be removed (another build's start tidied the cache): what was opened
  // is still read.
  read->ReleasePixels(0);
  std::filesystem::remove(path);
  EXPECT_TRUE(SamePicture(read->Picture("stripes"), made.Picture("stripes")));
  EXPECT_EQ(read->Hash(), made.Hash());
  // An atlas made in memory has nowhere to read them back from: it keeps them.
  made.ReleasePixels(0);
  EXPECT_FALSE(made.page(0).pixels.empty());
}

TEST(AtlasFile, AFileOfAnotherShapeIsNotRead) {
  // Byte 0 belongs to the magic and byte 8 to the version, which the cases below rely on. A change
  // of the file's header means looking at them again, as well as at the cut at 30 bytes, which
  // must fall inside the table.
  const std::vector<uint8_t> good = SmallAtlas().FileBytes();
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  const std::vector<Case> cases = {
      {"cut short by a byte", [](auto& b) { b.pop_back(); }},
      {"a byte too many", [](auto& b) { b.push_back(0); }},
      {"another magic", [](auto& b) { b[0] = 'X'; }},
      {"another version", [](auto& b) { b[8] += 1; }},
      {"cut inside the table", [](auto& b) { b.resize(30); }},
      {"empty", [](auto& b) { b.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case spoils a fresh copy, so a failure to refuse points to that one change.
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes);
    const auto path = TempFile("spoilt.bin");
    WriteBytes(path, bytes);
    EXPECT_FALSE(Atlas::ReadFile(path.string()));
  }
  EXPECT_FALSE(Atlas::ReadFile(TempFile("missing.bin").string()));
}

TEST(BuildCache, StoresPerBuildAndForgetsOtherBuilds) {
  // An empty folder name switches the cache off: paths come back empty and storing reports false.
  BuildCache::SetFolder({});
  EXPECT_EQ(BuildCache::PathFor("atlas", "k1"), "");
  const uint8_t one[] = {1, 2, 3}, two[] = {9, 8};
  EXPECT_FALSE(BuildCache::Store("atlas", "k1", one, sizeof one));

  const auto folder = TempFile("cache");
  // A leftover folder from an earlier process with the same ID would upset the count of kept
  // builds.
  std::filesystem::remove_all(folder);
  BuildCache::SetFolder(folder.string());
  EXPECT_EQ(BuildCache::PathFor("atlas", ""), "") << "no key, no cache";
  // A name or key with path parts in it could lead out of the cache folder, so it gets an empty
  // path.
  EXPECT_EQ(BuildCache::PathFor("../atlas", "k1"), "") << "only plain names";
  EXPECT_EQ(BuildCache::PathFor("atlas", "k1/.."), "");
  ASSERT_TRUE(BuildCache::Store("atlas", "k1", one, sizeof one));
  ASSERT_TRUE(BuildCache::Store("sounds", "k1", two, sizeof two));
  EXPECT_EQ(BuildCache::Load("atlas", "k1"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(BuildCache::Load("atlas", "k2"));
  // Newer builds' products push out the oldest beyond three and leave other products alone.
  for (const char* key : {"k2", "k3"}) {
    // Files written within moments of each other may carry nearly equal times. Setting "k1" back
    // by an hour makes it clearly the oldest, so the fourth product pushes out this one and no
    // other.
    std::filesystem::last_write_time(BuildCache::PathFor("atlas", "k1"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    ASSERT_TRUE(BuildCache::Store("atlas", key, two, sizeof two));
  }
  EXPECT_TRUE(std::filesystem::exists(BuildCache::PathFor("atlas", "k1"))) << "three builds are kept";
  ASSERT_TRUE(BuildCache::Store("atlas", "k4", two, sizeof two));
  EXPECT_FALSE(std::filesystem::exists(BuildCache::PathFor("atlas", "k1"))) << "the oldest of four goes";
  for (const char* key : {"k2", "k3", "k4"}) EXPECT_EQ(BuildCache::Load("atlas", key), (std::vector<uint8_t>{9, 8}));
  // The limit counts per product: four atlas builds have been stored, yet the one sounds file
  // stays.
  EXPECT_EQ(BuildCache::Load("sounds", "k1"), (std::vector<uint8_t>{9, 8}));

  // A folder that cannot be made (a file stands in its place): nothing is stored, no throw.
  const auto blocked = TempFile("blocked");
  std::filesystem::remove_all(blocked);
  std::ofstream(blocked) << "x";
  BuildCache::SetFolder((blocked / "cache").string());
  EXPECT_FALSE(BuildCache::Store("atlas", "k1", one, sizeof one));
  EXPECT_FALSE(BuildCache::Load("atlas", "k1"));
  // The folder outlives this test, so it is cleared to leave the cache off for whatever runs next.
  BuildCache::SetFolder({});
}

// These two serve only as two different addresses inside the test program.
void OneFunction() {}
void AnotherFunction() {}

TEST(BuildCache, KeysComeFromTheBuildOfTheCode) {
  const std::string here = BuildCache::ModuleBuildId(reinterpret_cast<const void*>(&OneFunction));
  ASSERT_FALSE(here.empty()) << "the test program is linked with a build ID";
  EXPECT_EQ(here, BuildCache::ModuleBuildId(reinterpret_cast<const void*>(&AnotherFunction)));
  // getpid comes from the C library. The check that its ID differs needs that library to be linked
  // dynamically, as a module of its own.
  const std::string libc = BuildCache::ModuleBuildId(reinterpret_cast<const void*>(&::getpid));
  EXPECT_FALSE(libc.empty());
  EXPECT_NE(libc, here) << "another module, another build";
  // An address in no module gives an empty ID, and an empty key in turn means no cache path.
  EXPECT_EQ(BuildCache::ModuleBuildId(nullptr), "");
}

}  // namespace
