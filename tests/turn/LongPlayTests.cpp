// Long play in one world: many moves on one level, and level after level, keep the scene
// the size it was (the pool builds its put-back clones again instead of making new ones).
#include "TurnFixture.h"

#include "matching/SwapMoves.h"

#include <gtest/gtest.h>

namespace {

using namespace turn_test;

// Makes the first swap the search finds and plays until the field has settled, as a
// quick player would (the turn end comes later, while play goes on). A field without a
// swap is reshuffled first. False when no move could be made.
bool QuickMove(TurnWorld& w) {
  w.engine.RunUntil([&] { return !w.lm->DragBlocked(); }, 5.f);
  auto moves = Quillet::Scripts::System::FindSwapMoves(*w.field());
  if (moves.empty()) {
    w.lm->NoMatches();
    w.engine.RunUntil([&] { return w.lm->gameStatus() == GameState::Playing && !w.lm->DragBlocked(); }, 10.f);
    moves = Quillet::Scripts::System::FindSwapMoves(*w.field());
    if (moves.empty()) return false;
  }
  const auto& m = moves.front();
  Item* it = w.At(m.from.x, m.from.y);
  if (!it) return false;
  const platform::Vector3 p = it->transform().position();
  if (w.lm->PressAt({p.x, p.y}) != it) return false;
  it->SwitchDirection(DragVector(m.to.x != m.from.x ? Dir::Right : Dir::Down));
  it->dragThis = false;
  w.engine.RunSeconds(0.45f);
  return w.engine.RunUntil([&] { return !w.lm->findMatchesStarted && !w.lm->DragBlocked(); }, 60.f);
}

// A plain square field whose top row lets new items in.
std::vector<std::string> Plain(int size) {
  std::vector<std::string> rows;
  for (int r = 0; r < size; ++r) {
    std::string row;
    for (int c = 0; c < size; ++c) row += std::string(c ? " " : "") + (r == 0 ? "^" : ".");
    rows.push_back(row);
  }
  return rows;
}

TEST(LongPlay, ManyMovesOnOneLevelKeepTheSceneTheSameSize) {
  TurnWorld w;
  w.stored->limit = 400;
  TurnTarget::remaining() = 1000000;
  w.Field(Plain(9));
  ASSERT_TRUE(w.Start());
  size_t early = 0;
  int made = 0;
  for (; made < 240 && w.lm->gameStatus() == GameState::Playing; ++made) {
    ASSERT_TRUE(QuickMove(w)) << "move " << made << " state " << int(w.lm->gameStatus());
    if (made == 40) early = w.engine.scene().objectCount();
  }
  ASSERT_EQ(made, 240);
  const size_t late = w.engine.scene().objectCount();
  // Some twenty objects a move were kept before the pool built its clones again.
  EXPECT_LE(late, early + early / 5) << "after 40 moves " << early << " objects, after 240 " << late;
}

TEST(LongPlay, LevelAfterLevelInOneWorldKeepsTheSceneTheSameSize) {
  TurnWorld w;
  w.stored->limit = 100;
  w.Field(Plain(8));
  std::vector<size_t> onMap;
  for (int level = 0; level < 8; ++level) {
    TurnTarget::remaining() = 1000000;
    ASSERT_TRUE(w.Start()) << "level " << level;
    for (int m = 0; m < 12; ++m) ASSERT_TRUE(QuickMove(w)) << "level " << level << " move " << m;
    w.lm->gameStatus(GameState::Map);
    w.engine.RunSeconds(1.f);
    onMap.push_back(w.engine.scene().objectCount());
  }
  // What the pool keeps is what was out at once, a field's worth of items at most (five
  // objects each); before it built its clones again, every level left some 250 behind.
  for (size_t i = 1; i < onMap.size(); ++i)
    EXPECT_LT(onMap[i], onMap[0] + 64 * 5) << "back on the map after level " << i + 1;
}

}  // namespace
