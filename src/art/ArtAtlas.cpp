/*
 * Pairs sprite names with the functions that paint them and with the options that set their scale,
 * pivot and sliced border. RegisterAtlasContents gives the atlas AddSprites as a function pointer,
 * and AddSprites receives the builder and fills it, group by group. Painters go in as lambdas
 * without arguments, so anything they need, such as a colour index, is captured when the entry is
 * added. Aliases give a picture a second name without a second painter. The names are plain
 * strings, so a renamed sprite must also be renamed in the aliases that point to it.
 */
#include "art/Art.h"
#include "art/Pictures.h"

#include <string>

namespace art {

using platform::AtlasBuilder;
using platform::SpriteOptions;

// The options objects are shared by whole groups, so an entry's scale comes from the object passed
// last: item pictures use 44.8 pixels per unit, board pictures about 106.67 and interface pictures
// 100. Moving an entry to another group's options changes its size in the world, even though its
// pixels stay the same.
void AddSprites(AtlasBuilder& b) {
  const SpriteOptions item{.pixelsPerUnit = kItemPpu};
  // Six pictures for each of the six colours, 36 in all, with the colour index as suffix: colour 2
  // gives item_2, striped_h_2 and so on.
  for (int c = 0; c < kItemColorCount; ++c) {
    std::string n = std::to_string(c);
    // The index is captured by value, so each painter keeps its own colour even when it is called
    // after the loop has ended.
    b.Add("item_" + n, [c] { return PaintItem(c); }, item);
    b.Add("striped_h_" + n, [c] { return PaintStriped(c, true); }, item);
    b.Add("striped_v_" + n, [c] { return PaintStriped(c, false); }, item);
    b.Add("package_" + n, [c] { return PaintPackage(c); }, item);
    b.Add("marmalade_" + n, [c] { return PaintMarmalade(c); }, item);
    b.Add("timebomb_" + n, [c] { return PaintTimeBomb(c); }, item);
  }
  b.Add("multicolor", [] { return PaintMulticolor(); }, item);
  b.Add("ingredient_0", [] { return PaintIngredient(0); }, item);
  b.Add("ingredient_1", [] { return PaintIngredient(1); }, item);
  b.Add("spiral", [] { return PaintSpiral(); }, item);
  b.AddAlias("game_item_e", "spiral");  // the spiral target's icon, as levels name it
  b.Add("monster", [] { return PaintMonster(); }, item);
  b.Add("plus_time", [] { return PaintPlusTime(); }, item);

  // Cells and blocks: one 128 px cell is 1.2 units.
  const SpriteOptions board{.pixelsPerUnit = kBoardPpu};
  b.Add("cell_0", [] { return PaintCell(0); }, board);
  b.Add("cell_1", [] { return PaintCell(1); }, board);
  b.AddAlias("EmptySquare", "cell_0");
  // The first stage has no suffix and later ones carry their number: SugarSquare paints 1 and
  // SugarSquare_2 paints 2. SolidBlock and JellyBlock follow the same pattern.
  b.Add("SugarSquare", [] { return PaintSugar(1); }, board);
  b.Add("SugarSquare_2", [] { return PaintSugar(2); }, board);
  b.Add("SugarSquare_3", [] { return PaintSugar(3); }, board);
  b.Add("WireBlock", [] { return PaintWire(); }, board);
  b.Add("SolidBlock", [] { return PaintSolid(1); }, board);
  b.Add("SolidBlock_2", [] { return PaintSolid(2); }, board);
  b.Add("ThrivingBlock", [] { return PaintThriving(); }, board);
  b.Add("JellyBlock", [] { return PaintJelly(1); }, board);
  b.Add("JellyBlock_2", [] { return PaintJelly(2); }, board);
  b.Add("SpiralBlock", [] { return PaintSpiralBlock(); }, board);
  b.Add("MonsterGenerator", [] { return PaintMonsterGenerator(); }, board);
  // Gold pieces, (columns, rows): 2 x 1, 1 x 2, 2 x 2 and 2 x 3 cells (rows x columns).
  b.Add("GoldSquare", [] { return PaintGold(1, 2); }, board);
  b.Add("GoldSquare1X2", [] { return PaintGold(2, 1); }, board);
  b.Add("GoldSquare2X2", [] { return PaintGold(2, 2); }, board);
  // The name gives rows first but the painter takes columns first, so 2X3 becomes PaintGold(3, 2):
  // three columns, two rows.
  b.Add("GoldSquare2X3", [] { return PaintGold(3, 2); }, board);
  b.Add("UndestrBlock", [] { return PaintUndestroyable(); }, board);
  b.Add("border", [] { return PaintBorder(); }, board);
  b.Add("teleport_in", [] { return PaintTeleport(0); }, board);
  b.Add("teleport_out", [] { return PaintTeleport(1); }, board);
  b.Add("teleport_enter", [] { return PaintTeleport(2); }, board);
  b.Add("arrow", [] { return PaintArrow(); }, board);
  b.Add("outline_corner", [] { return PaintOutlineCorner(); }, board);
  b.Add("outline_edge", [] { return PaintOutlineEdge(); }, board);
  b.Add("mask", [] { return PaintMask(); }, board);

  // Effects, at board size: a 128 px effect covers one cell at scale 1.
  b.Add("splash", [] { return PaintSplash(); }, board);
  b.Add("spark", [] { return PaintSpark(); }, board);
  b.Add("line", [] { return PaintBeam(); }, board);
  b.Add("lightning", [] { return PaintLightning(); }, board);
  b.Add("explosion", [] { return PaintExplosion(); }, board);
  b.Add("score_star", [] { return PaintScoreStar(); }, board);

  // Goal icons. Kinds named like a block show that block's picture (the block names are
  // sprites already); the others get their own.
  const SpriteOptions ui{.pixelsPerUnit = kUiPpu};
  b.Add("CollectItems", [] { return PaintCollectItems(); }, ui);
  b.AddAlias("CollectMonster", "monster");
  b.Add("Ingredients", [] { return PaintIngredientsIcon(); }, ui);
  // The target is added further down, with the interface pictures.
  b.AddAlias("Stars", "star");
  b.Add("tick", [] { return PaintTick(); }, ui);
  b.Add("cross", [] { return PaintCross(); }, ui);

  // Interface. Sliced pictures record their fixed corners.
  b.Add("star", [] { return PaintStar(128, true); }, ui);
  b.Add("star_empty", [] { return PaintStar(128, false); }, ui);
  b.Add("star_small", [] { return PaintStar(48, true); }, ui);
  // Designated initialisers must follow the order in which the fields are declared: pivot,
  // pixelsPerUnit, border.
  const SpriteOptions panel{.pixelsPerUnit = kUiPpu, .border = {36, 36, 36, 36}};
  b.Add("panel", [] { return PaintPanel(false); }, panel);
  b.Add("panel_dark", [] { return PaintPanel(true); }, panel);
  const SpriteOptions button{.pixelsPerUnit = kUiPpu, .border = {40, 34, 40, 38}};
  // The three buttons differ only in colour and share one border, so a change to the corners in
  // PaintButton must be matched in these four values, which are not all equal.
  b.Add("button", [] { return PaintButton(platform::Rgb(0x3a8ef0)); }, button);
  b.Add("button_green", [] { return PaintButton(platform::Rgb(0x46c43a)); }, button);
  b.Add("button_red", [] { return PaintButton(platform::Rgb(0xe8463c)); }, button);
  b.Add("button_round", [] { return PaintRoundButton(); }, ui);
  b.Add("badge", [] { return PaintBadge(); }, ui);
  // One word serves twice: "pause" is registered as icon_pause and also passed bare to PaintIcon.
  // The lambda copies only the pointer, which stays valid because string literals live as long as
  // the program.
  for (const char* icon : {"pause", "play", "restart", "map", "sound", "sound_off", "music", "music_off", "close", "settings"})
    b.Add(std::string("icon_") + icon, [icon] { return PaintIcon(icon); }, ui);
  b.Add("gem", [] { return PaintGem(); }, ui);
  b.Add("life", [] { return PaintLife(); }, ui);
  b.Add("lock", [] { return PaintLock(); }, ui);
  b.Add("map_node", [] { return PaintMapNode(false); }, ui);
  b.Add("map_node_done", [] { return PaintMapNode(true); }, ui);
  b.Add("map_path_dot", [] { return PaintPathDot(); }, ui);
  // The map marker stands on its point.
  b.Add("character", [] { return PaintCharacter(); }, {.pivot = {0.5f, 0.04f}, .pixelsPerUnit = kUiPpu});
  for (const char* kind : {"ExtraMoves", "Packages", "Stripes", "ExtraTime", "Bomb", "MulticolorCandy", "FreeMove",
                           "ExplodeArea", "Marmalade"})
    b.Add(std::string("booster_") + kind, [kind] { return PaintBooster(kind); }, ui);
  b.Add("wheel", [] { return PaintWheel(); }, ui);
  b.Add("wheel_pointer", [] { return PaintWheelPointer(); }, ui);
  const SpriteOptions bar{.pixelsPerUnit = kUiPpu, .border = {18, 17, 18, 17}};
  // Bar and fill share one border, so both are sliced alike when stretched to the same size.
  b.Add("progress_bar", [] { return PaintProgress(false); }, bar);
  b.Add("progress_fill", [] { return PaintProgress(true); }, bar);
  b.Add("white", [] { return PaintWhite(); }, ui);
  const SpriteOptions ring{.pixelsPerUnit = kUiPpu, .border = {30, 30, 30, 30}};
  b.Add("focus_ring", [] { return PaintFocusRing(); }, ring);
  // The tutorial's hand points with its fingertip (the pivot) at the cell.
  b.Add("tutorial_hand", [] { return PaintHand(); }, {.pivot = {0.40f, 0.93f}, .pixelsPerUnit = kUiPpu});
}

// Calls neither function itself; it only passes their addresses, under separate names.
void RegisterAtlasContents() {
  platform::Atlas::RegisterContents("art", &AddSprites);
  platform::Atlas::RegisterContents("map", &AddMapSprites);
}

}  // namespace art
