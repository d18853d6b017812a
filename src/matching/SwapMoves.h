#pragma once
// The swaps the game would take on a settled field, judged by the swap's own rules
// (Item::WouldSwapStand): two neighbouring items whose exchange lines up three or more of
// a colour or makes a bonus shape, a multicolour item next to an item it may be swapped
// with, or two bonus items side by side. The level controller asks it whether any move is
// left (no move: the field is regenerated); the headless bot picks its moves from it.
#include "platform/Math.h"

#include <vector>

namespace Quillet::Scripts::Level { class FieldBoard; }

namespace Quillet::Scripts::System {

struct SwapMove {
  platform::Vector2Int from;  // (col, row); `to` is its right or lower neighbour
  platform::Vector2Int to;
  // Items lined up at `from` and at `to` after the exchange (0: no line there; a square
  // of four counts 4).
  int linedFrom = 0;
  int linedTo = 0;
  // The colours that end up at `from` and at `to` (-1: none).
  int colourFrom = -1;
  int colourTo = -1;
  // A multicolour item or a pair of bonus items: it acts without lining up.
  bool bonus = false;
  // The cells of the lines the exchange makes (each once).
  std::vector<platform::Vector2Int> lineCells;
};

// Every such swap, scanning rows from the bottom up and columns from the left. Two plain
// items are put to the swap's own question only when the exchange leaves three of a
// colour together at either cell; `askEveryPair` puts every pair with a neighbour of its
// colour to it (the same answer, more slowly: the reference for that shortcut).
std::vector<SwapMove> FindSwapMoves(const Level::FieldBoard& field, bool askEveryPair = false);
// True also while the field is still in motion (items falling or being destroyed, a
// free cell empty): only a settled field can be without moves.
bool HasPossibleMove(const Level::FieldBoard& field);

}  // namespace Quillet::Scripts::System
