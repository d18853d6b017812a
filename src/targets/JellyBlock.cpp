/*
 * Compares two live tallies, open cells and jelly layers, instead of keeping a running count, so
 * nothing has to be adjusted when a cell changes. Both fulfil methods filter their squares and
 * hand them to Spread, which acts on the whole list or on none of it. The first sub-target's
 * starting count comes from the level record and plays no part in the reached tests.
 */
#include "targets/JellyBlock.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "targets/BlockTarget.h"
#include "level/TargetKinds.h"

#include <algorithm>
#include <vector>

namespace Quillet::Scripts::TargetScripts {

namespace {

bool IsOpen(const Blocks::Square* s) { return s && s->type != SquareTypes::NONE && !s->undestroyable; }

int OpenCells(const Level::FieldBoard* f) {
  if (!f) return 0;
  return int(std::count_if(f->squaresArray.begin(), f->squaresArray.end(), IsOpen));
}

// Walks each cell's whole stack, so jelly lying under another layer is counted too, and a cell
// with two jelly layers would add 2.
int JellyLayers(const Level::FieldBoard* f) {
  if (!f) return 0;
  int n = 0;
  for (const Blocks::Square* s : f->squaresArray)
    if (s)
      for (const Blocks::Square* layer : s->subSquares)
        if (layer && layer->type == SquareTypes::JellyBlock) ++n;
  return n;
}

// The function passed in must accept a null field, as entries are not checked here; OpenCells and
// JellyLayers both return 0 for one.
template <class PerField>
int OverAllFields(PerField perField) {
  const Core::LevelManager* lm = Core::LevelManager::THIS.get();
  if (!lm) return 0;
  int n = 0;
  for (const Level::FieldBoard* f : lm->fieldBoards) n += perField(f);
  return n;
}

// Every square of the list gets one jelly layer at its bottom when one of them shows
// jelly now; a cell that already has jelly keeps the one it has.
void Spread(const std::vector<Blocks::Square*>& squares) {
  // The entries are dereferenced unchecked, so callers must drop nulls first. An empty list shows
  // no jelly and leaves at the next line.
  const bool jellyShown = std::any_of(squares.begin(), squares.end(),
                                      [](const Blocks::Square* s) { return s->type == SquareTypes::JellyBlock; });
  if (!jellyShown) return;
  for (Blocks::Square* s : squares) s->SetType(SquareTypes::JellyBlock, 1, SquareTypes::NONE, 1);
}

}  // namespace

int JellyBlock::GetDestinationCount() { return OverAllFields(OpenCells); }

int JellyBlock::GetDestinationCountSublevel() { return OpenCells(BlockCounts::CurrentField()); }

void JellyBlock::InitTarget() {
  description = "Spread the jelly everywhere";
  BlockCounts::SetFirstCount(*this, BlockCounts::CountRecords([](const Level::SquareBlocks& cell) {
    return cell.block == SquareTypes::JellyBlock;
  }));
}

int JellyBlock::CountTarget() { return OverAllFields(JellyLayers); }

int JellyBlock::CountTargetSublevel() { return BlockCounts::LayersOnCurrentField("JellyBlock"); }

void JellyBlock::FulfillTarget(std::span<Blocks::Square* const> squares) {
  std::vector<Blocks::Square*> reported;
  for (Blocks::Square* s : squares)
    if (s && s->IsAlive()) reported.push_back(s);
  Spread(reported);
}

// Stricter than FulfillTarget: cells that are not open are dropped as well. Given a jelly cell, a
// plain open one and an undestroyable one, the first two go to Spread and the third stays as it
// is.
void JellyBlock::FulfillTargets(std::span<Blocks::Square* const> squares) {
  std::vector<Blocks::Square*> kept;
  for (Blocks::Square* s : squares)
    if (s && s->IsAlive() && IsOpen(s)) kept.push_back(s);
  Spread(kept);
}

}  // namespace Quillet::Scripts::TargetScripts
