#pragma once
// Paint functions of every picture of the atlas, by group. Each returns a fresh canvas and
// touches nothing shared, so the atlas may run them side by side.
#include "platform/Canvas.h"

#include <string>

namespace art {

// Items (kItemPx square, kItemPpu).
platform::Canvas PaintItem(int color);
platform::Canvas PaintStriped(int color, bool horizontal);
platform::Canvas PaintPackage(int color);
platform::Canvas PaintMarmalade(int color);
platform::Canvas PaintTimeBomb(int color);
platform::Canvas PaintMulticolor();
platform::Canvas PaintIngredient(int kind);  // 0 cherry, 1 acorn
platform::Canvas PaintSpiral();
platform::Canvas PaintMonster();
platform::Canvas PaintPlusTime();

// Cells, blocks and field furniture (kBoardPpu).
platform::Canvas PaintCell(int parity);
platform::Canvas PaintSugar(int layers);
platform::Canvas PaintWire();
platform::Canvas PaintSolid(int layers);
platform::Canvas PaintThriving();
platform::Canvas PaintJelly(int layers);
platform::Canvas PaintSpiralBlock();
platform::Canvas PaintMonsterGenerator();
platform::Canvas PaintGold(int cellsWide, int cellsHigh);
platform::Canvas PaintUndestroyable();
platform::Canvas PaintBorder();
platform::Canvas PaintTeleport(int kind);  // 0 in, 1 out, 2 entry
platform::Canvas PaintArrow();
platform::Canvas PaintOutlineCorner();
platform::Canvas PaintOutlineEdge();
platform::Canvas PaintMask();

// Effects (kBoardPpu).
platform::Canvas PaintSplash();
platform::Canvas PaintSpark();
platform::Canvas PaintBeam();
platform::Canvas PaintLightning();
platform::Canvas PaintExplosion();
platform::Canvas PaintScoreStar();

// Interface (kUiPpu).
platform::Canvas PaintStar(int size, bool filled);
platform::Canvas PaintPanel(bool dark);
platform::Canvas PaintButton(platform::Color base);
platform::Canvas PaintRoundButton();
// The round plate a count sits on over a corner of a button or icon.
platform::Canvas PaintBadge();
platform::Canvas PaintIcon(const std::string& which);  // pause, play, restart, map, sound, ...
platform::Canvas PaintGem();
platform::Canvas PaintLife();
platform::Canvas PaintLock();
platform::Canvas PaintMapNode(bool done);
platform::Canvas PaintPathDot();
platform::Canvas PaintCharacter();
platform::Canvas PaintBooster(const std::string& kind);
platform::Canvas PaintWheel();
platform::Canvas PaintWheelPointer();
platform::Canvas PaintProgress(bool fill);
platform::Canvas PaintWhite();
platform::Canvas PaintFocusRing();
platform::Canvas PaintCollectItems();
platform::Canvas PaintIngredientsIcon();
platform::Canvas PaintTick();
platform::Canvas PaintCross();
platform::Canvas PaintHand();  // the tutorial's pointing hand, fingertip at the top

}  // namespace art
