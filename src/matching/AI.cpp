/*
 * Searches the board for a swap that would score and turns it into a hint. A pass waits for a
 * playable state, then tries colours and cells in turn, taking the cell as an anchor for lines,
 * squares, crosses and bonus pairs. The pattern helpers gather their items in currentPreCombine,
 * and Show accepts a candidate only when the swap rules agree, keeping tipItem and vDirection. A
 * hint that has played starts the next pass, so search and hint keep each other going. FindMoveNow
 * runs the same patterns within one call and keeps the move without a hint.
 */
#include "matching/AI.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/IColorableComponent.h"
#include "items/Item.h"
#include "level/AssetRef.h"
#include "turn/LevelManager.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Quillet::Scripts {

platform::Ref<AI> AI::THIS;

namespace {

using Core::LevelManager;
using platform::Vector2;
using platform::Vector2Int;
using platform::Vector3;

// Directions have y up while board rows count downward, so an item going from row y + 1 to row y
// travels kUp.
const Vector3 kUp{0, 1, 0}, kDown{0, -1, 0}, kLeft{-1, 0, 0}, kRight{1, 0, 0};

// False for a null square or one without a sub-square, so the result of a lookup can be passed in
// unchecked.
bool CanMoveIn(const Blocks::Square* s) { return s && s->GetSubSquare() && s->GetSubSquare()->canMoveIn; }
bool CanMoveOut(const Blocks::Square* s) { return s && s->GetSubSquare() && s->GetSubSquare()->canMoveOut; }

GameState State() {
  // Without a level manager the state reads as Map, so tests for Playing or Tutorial fail.
  const LevelManager* lm = LevelManager::THIS.get();
  return lm ? lm->GameStatus : GameState::Map;
}
bool DragBlocked() {
  const LevelManager* lm = LevelManager::THIS.get();
  return lm && lm->DragBlocked();
}

// The colours the search tries: the plain item template's sprites for the level.
int ColourCount() {
  // Falls back to 6 when the template or its colour component is not there. Callers keep the
  // result in colorCount, so a later change of level is not seen while that field stays above 0.
  platform::TemplatePtr t = platform::Resources::LoadTemplate("Items/Item");
  const LevelManager* lm = LevelManager::THIS.get();
  const int level = lm ? lm->currentLevel : 1;
  if (t)
    if (ColorableRef c = TemplateData::Colorable(t)) return int(c.GetSprites(level).size());
  return 6;
}

// A little swell on a hinted item (what the "tip" clip stands for on screen).
void Pulse(Items::Item& item) {
  platform::Transform& t = item.transform();
  const Vector3 base = t.localScale();
  // Two Yoyo loops go up to 1.18 times the scale and back, so the item ends at the scale it
  // started from.
  platform::Tween::Scale(t, base * 1.18f, 0.25f).SetTarget(item.gameObject()).SetLoops(2, platform::LoopType::Yoyo);
}

}  // namespace

void AI::Awake() {
  // A second instance destroys its own object and leaves THIS with the first one.
  if (THIS && THIS.get() != this) {
    platform::Destroy(&gameObject());
    return;
  }
  THIS = this;
}

void AI::OnDestroy() {
  // The check matters for a duplicate destroyed by Awake: without it, its end would clear the
  // reference to the live instance.
  if (THIS.get() == this) THIS.reset();
}

Vector2Int AI::GetDirection(int n) {
  // Index 4 is the centre, (0, 0), and an index out of range gives that same offset. Index 7 gives
  // 7 mod 3 - 1 = 0 and 7 div 3 - 1 = 1, the cell one row below.
  if (n < 0 || n > 8) return {0, 0};
  return {n % 3 - 1, n / 3 - 1};
}

AI::Square* AI::At(int col, int row) const {
  const LevelManager* lm = LevelManager::THIS.get();
  return lm ? lm->GetSquare(col, row) : nullptr;
}

AI::Square* AI::GetRelativeSquare(Square* sq, Vector2Int offset) const {
  if (!sq) return nullptr;
  return At(sq->col + offset.x, sq->row + offset.y);
}

// Takes the row first, unlike At. With an anchor the result is also null when the tested square
// restricts the direction; for a target one step away the tested square is the anchor itself.
AI::Square* AI::GetSquare(int row, int col, Square* anchor) const {
  Square* s = At(col, row);
  if (!anchor) return s;
  const Vector2 d{float(anchor->col - col), float(anchor->row - row)};
  Square* tested = anchor;
  if (d.magnitude() > 1) {
    const Vector2 n = Vector2{d.x, -d.y}.normalized();
    tested = At(anchor->col + int(std::lround(n.x)), anchor->row + int(std::lround(n.y)));
  }
  if (tested && tested->IsDirectionRestricted(d.normalized())) return nullptr;
  return s;
}

bool AI::CheckColorCondition(Square* sq, int colour) const {
  const Item* it = sq ? sq->item : nullptr;
  if (!it || !it->colorableComponent || it->color() != colour || !it->Combinable) return false;
  // In a tutorial only preset items count, which keeps all colour patterns on the tutorial's own
  // move.
  if (State() == GameState::Tutorial && !it->tutorialItem) return false;
  return true;
}

// Appends the item to currentPreCombine when it qualifies. The callers judge a pattern by how many
// items were gathered, so they must clear the list before each attempt. moveThis marks the item
// that has to leave its cell.
bool AI::CheckSquare(Square* sq, int colour, bool moveThis) {
  if (!sq || !sq->item || !CheckColorCondition(sq, colour)) return false;
  if (moveThis && !CanMoveOut(sq)) return false;
  currentPreCombine.push_back(sq->item);
  return true;
}

bool AI::Show(Item* tip, Item* moved, Item* into, Vector3 dir) {
  // A pattern only says where a line could be; the swap's own rules say whether the
  // game would take the move (a wall, a pair never swapped, a shape without a bonus).
  if (!moved || !into || !moved->WouldSwapStand(*into)) return false;
  tipItem = tip;
  vDirection = dir;
  if (showFound_) showTip(currentPreCombine);
  return true;
}

// Works without waiting, so no routine can run between switching showFound_ off and on again. Use
// GetCombine only after a true result: after false it may still hold the partial items of the last
// shape tried.
bool AI::FindMoveNow() {
  LevelManager* lm = LevelManager::THIS.get();
  Level::FieldBoard* field = lm ? lm->field() : nullptr;
  if (!field) return false;
  if (colorCount <= 0) colorCount = ColourCount();
  maxRow = field->fieldData.maxRows;
  maxCol = field->fieldData.maxCols;
  currentPreCombine.clear();
  tipItem = nullptr;
  showFound_ = false;
  bool found = false;
  for (int c = 0; c < colorCount && !found; ++c)
    for (int x = 0; x < maxCol && !found; ++x)
      for (int y = 0; y < maxRow && !found; ++y) found = TryAnchor(c, x, y);
  // In play, as the search pass does: any swap the game would take (never in a tutorial,
  // whose move is the presets').
  if (!found && State() == GameState::Playing) found = AnyStandingSwap();
  // Must be reached on every path after the switch-off, or later passes would find moves without
  // showing them.
  showFound_ = true;
  return found;
}

void AI::CheckPossibleCombines() {
  if (!gameObject().activeInHierarchy()) return;
  // Stopping the old pass keeps a single search alive. SearchPass calls this method as its own
  // last step, so the pass being stopped can be the caller; keep that call last there.
  searchRoutine_.Stop();
  searchRoutine_ = StartRoutine(SearchPass(), "AI.SearchPass");
}

// Waits a second, then waits for a level in Playing or Tutorial, and searches once. It ends
// without a successor when dragging is blocked, when there is no field or when a hint was found;
// otherwise it starts the next pass itself.
platform::Routine AI::SearchPass() {
  if (colorCount <= 0) colorCount = ColourCount();
  co_await platform::Seconds{1.f};
  allowShowTip = true;
  gotTip = false;
  for (;;) {
    LevelManager* lm = LevelManager::THIS.get();
    if (!lm) {
      co_await platform::NextFrame{};
      continue;
    }
    if (State() != GameState::Playing && State() != GameState::Tutorial) {
      co_await platform::EndOfFrame{};
      continue;
    }
    break;
  }
  if (DragBlocked()) co_return;  // the level controller starts a pass once the turn has settled
  LevelManager* lm = LevelManager::THIS.get();
  Level::FieldBoard* field = lm ? lm->field() : nullptr;
  if (!field) co_return;
  maxRow = field->fieldData.maxRows;
  maxCol = field->fieldData.maxCols;

  bool shown = false;
  for (int c = 0; c < colorCount && !shown; ++c) {
    // The skip is drawn once per colour and pass, not per cell. FindMoveNow has no such draw, so
    // it gives the same move for the same field.
    if (changeTipAI && platform::Random::Range(0, 2) == 1) continue;
    for (int x = 0; x < maxCol && !shown; ++x)
      for (int y = 0; y < maxRow && !shown; ++y) shown = TryAnchor(c, x, y);
  }
  // gotTip is set by the first statement of showTipCor, so these tests rely on the routine having
  // run that far when StartRoutine returns.
  if (!gotTip) MulticolorMove();
  // Runs even if changeTipAI skipped colours, so in Playing a skipped colour alone cannot lead to
  // a report that no move is left.
  if (!gotTip && State() == GameState::Playing) AnyStandingSwap();
  // A shown hint ends the pass: the hint starts the next one once it has played. A pass
  // that went on would find the same move a second later and stop the hint still
  // waiting to show, which never gave back its count, so no hint showed again.
  if (gotTip) co_return;
  // An unsettled field may still form a move, so items that fall or are being destroyed hold back
  // NoMatches and the search is simply repeated.
  if (!DragBlocked() && !gotTip && !field->DestroyingItemsExist()) {
    bool moving = false;
    for (Item* it : field->GetItems())
      if (it->falling || it->destroying) moving = true;
    if (!moving) {
      ++noMatchReports;
      if (LevelManager* l = LevelManager::THIS.get()) l->NoMatches();
    }
  }
  co_await platform::EndOfFrame{};
  if (DragBlocked()) co_await platform::Seconds{2.f};
  CheckPossibleCombines();
}

// Tries the shapes in a fixed order and stops at the first accepted one. The anchor needs an item
// because a move is a swap: something must go back the other way.
bool AI::TryAnchor(int colour, int x, int y) {
  Square* a = At(x, y);
  if (!CanMoveIn(a) || !a->item) return false;
  vDirection = {};
  currentCombineType = CombineType::LShape;
  return LinePatterns(a, colour, x, y) || SquarePatterns(a, colour) || CrossPattern(a, colour) || BonusPairPattern(a);
}

// Each entry completes three in a line at the anchor. The first eight bring the item in from the
// side of the line, the last four along it. First entry with x = 2, y = 0: the item at column 2,
// row 1 moves up to join columns 1 and 0 of row 0. The guards keep all three offsets on the board.
bool AI::LinePatterns(Square* a, int colour, int x, int y) {
  struct Line {
    bool (*guard)(int x, int y, int cols, int rows);
    int mr, mc, p1r, p1c, p2r, p2c;  // offsets (row, col) of the moved item and the partners
    Vector3 dir;
  };
  static const Line lines[] = {
      {[](int x_, int y_, int, int r) { return x_ > 1 && y_ < r - 1; }, 1, 0, 0, -1, 0, -2, kUp},
      {[](int x_, int y_, int, int) { return x_ > 1 && y_ > 0; }, -1, 0, 0, -1, 0, -2, kDown},
      {[](int x_, int y_, int c, int r) { return x_ < c - 2 && y_ < r - 1; }, 1, 0, 0, 1, 0, 2, kUp},
      {[](int x_, int y_, int c, int) { return y_ > 0 && x_ < c - 2; }, -1, 0, 0, 1, 0, 2, kDown},
      {[](int x_, int y_, int c, int) { return y_ > 1 && x_ < c - 1; }, 0, 1, -1, 0, -2, 0, kLeft},
      {[](int x_, int y_, int c, int r) { return x_ < c - 1 && y_ < r - 2; }, 0, 1, 1, 0, 2, 0, kLeft},
      {[](int x_, int y_, int, int) { return x_ > 0 && y_ > 1; }, 0, -1, -1, 0, -2, 0, kRight},
      {[](int x_, int y_, int, int r) { return x_ > 0 && y_ < r - 2; }, 0, -1, 1, 0, 2, 0, kRight},
      {[](int x_, int, int c, int) { return x_ > 0 && x_ < c - 2; }, 0, -1, 0, 1, 0, 2, kRight},
      {[](int x_, int, int c, int) { return x_ > 1 && x_ < c - 1; }, 0, 1, 0, -1, 0, -2, kLeft},
      {[](int, int y_, int, int r) { return y_ > 0 && y_ < r - 2; }, -1, 0, 1, 0, 2, 0, kDown},
      {[](int, int y_, int, int r) { return y_ > 1 && y_ < r - 1; }, 1, 0, -1, 0, -2, 0, kUp},
  };
  for (const Line& l : lines) {
    currentPreCombine.clear();
    if (!l.guard(x, y, maxCol, maxRow)) continue;
    CheckSquare(GetSquare(y + l.mr, x + l.mc, a), colour, true);
    CheckSquare(GetSquare(y + l.p1r, x + l.p1c, a), colour);
    CheckSquare(GetSquare(y + l.p2r, x + l.p2c, a), colour);
    // Three items means that all three checks passed, and the moved one was checked first, so
    // front() is the item to swap.
    if (currentPreCombine.size() == 3 && CanMoveIn(a) &&
        Show(currentPreCombine.front(), currentPreCombine.front(), a->item, l.dir))
      return true;
  }
  return false;
}

// Tests a 3 x 3 matrix centred on the anchor: 1 is a partner, 2 the moved item's cell, 0 is not
// looked at. findIndex must be the index of the 2 where there is one. Matching items are added to
// currentPreCombine, which the caller has cleared.
bool AI::CheckMatrix(Square* a, const std::array<int, 9>& m, int colour, int findIndex) {
  const Vector2Int toA = GetDirection(4) - GetDirection(findIndex);
  vDirection = {float(toA.x), float(toA.y), 0};
  for (int n = 0; n < 9; ++n) {
    if (!m[size_t(n)]) continue;
    const Vector2Int off = GetDirection(n);
    const int col = a->col + off.x, row = a->row + off.y;
    if ((vDirection.x > 0 && col < 0) || (vDirection.x < 0 && col > maxCol - 1) || (vDirection.y > 0 && row < 0) ||
        (vDirection.y < 0 && row > maxRow - 1))
      return false;
  }
  Square* moved = GetRelativeSquare(a, GetDirection(findIndex));
  int count = 0;
  for (int n = 0; n < 9; ++n) {
    if (m[size_t(n)] == 2 && CheckSquare(moved, colour, true)) ++count;
    else if (m[size_t(n)] == 1 && CheckSquare(GetRelativeSquare(a, GetDirection(n)), colour)) ++count;
  }
  // Four hits are three partners plus the moved item, or four partners in a matrix without a 2.
  // The findIndex cell must also accept an item, since the anchor's item would land there.
  return count == 4 && moved && CanMoveIn(moved);
}

bool AI::SquarePatterns(Square* a, int colour) {
  struct Pattern {
    std::array<int, 9> m;
    int find;
  };
  // Two entries for each corner the square can extend to, one per side the item can come from. In
  // the first, indexes 0, 1 and 3 plus the anchor make the square, and index 7 supplies the item
  // from below.
  static const Pattern patterns[] = {
      {{1, 1, 0, 1, 0, 0, 0, 2, 0}, 7}, {{1, 1, 0, 1, 0, 2, 0, 0, 0}, 5}, {{0, 1, 1, 0, 0, 1, 0, 2, 0}, 7},
      {{0, 1, 1, 2, 0, 1, 0, 0, 0}, 3}, {{0, 0, 0, 2, 0, 1, 0, 1, 1}, 3}, {{0, 2, 0, 0, 0, 1, 0, 1, 1}, 1},
      {{0, 2, 0, 1, 0, 0, 1, 1, 0}, 1}, {{0, 0, 0, 1, 0, 2, 1, 1, 0}, 5},
  };
  for (const Pattern& p : patterns) {
    currentPreCombine.clear();
    if (!CheckMatrix(a, p.m, colour, p.find)) continue;
    Square* moved = GetRelativeSquare(a, GetDirection(p.find));
    if (Show(currentPreCombine.front(), moved->item, a->item, vDirection)) return true;
  }
  return false;
}

// Handles an anchor with exactly three neighbours of the colour: two face each other across it and
// the third moves in between them. The anchor's own item may have any colour.
bool AI::CrossPattern(Square* a, int colour) {
  currentPreCombine.clear();
  currentCombineType = CombineType::VShape;
  int v = 0, h = 0;
  struct N {
    int dr, dc;
    Vector3 dir;
    bool vertical;
  };
  static const N around[] = {{1, 0, kUp, true}, {-1, 0, kDown, true}, {0, -1, kRight, false}, {0, 1, kLeft, false}};
  for (const N& n : around) {
    Square* s = GetSquare(a->row + n.dr, a->col + n.dc, a);
    if (s && s->item && CheckColorCondition(s, colour)) {
      currentPreCombine.push_back(s->item);
      vDirection = n.dir;
      (n.vertical ? v : h) += 1;
    }
  }
  if (currentPreCombine.size() != 3 || !CanMoveIn(a) || !CanMoveOut(a)) return false;
  // The vertical neighbours are gathered first, so with two of them index 2 is the one at the
  // side. Standing left of the column, it travels right.
  if (h < v) {
    Item* moved = currentPreCombine[2];
    if (!moved->square || !CanMoveOut(moved->square)) return false;
    const bool right = moved->transform().position().x <= currentPreCombine[0]->transform().position().x;
    return Show(moved, moved, a->item, right ? kRight : kLeft);
  }
  // Here index 0 is the single vertical neighbour. The map sorts by rising y, so a lowest group of
  // one is the mover under the pair, giving kUp; a lowest group of two puts it above, giving
  // kDown.
  if (v < h) {
    Item* moved = currentPreCombine[0];
    if (!moved->square || !CanMoveOut(moved->square)) return false;
    std::map<float, int> byY;
    for (Item* it : currentPreCombine) byY[it->transform().position().y] += 1;
    auto g = byY.begin();
    const int first = g->second;
    const int second = ++g != byY.end() ? g->second : 0;
    return Show(moved, moved, a->item, second < first ? kDown : kUp);
  }
  return false;
}

// Independent of the colour: pairs the anchor's bonus with a bonus beside it. Unlike the colour
// patterns, the anchor's item is the one that moves, out into the neighbour's cell.
bool AI::BonusPairPattern(Square* a) {
  Item* it = a->item;
  if (!it || it->currentType == ItemsTypes::NONE || it->currentType == ItemsTypes::TimeBomb ||
      it->currentType == ItemsTypes::Monster)
    return false;
  if (!CanMoveIn(a) || !CanMoveOut(a) || !it->Combinable || !it->CombinableWithBonus) return false;
  // A tutorial's move is made of its presets: bonuses the field made (its marmalades) are
  // not shown, since the tutorial would then wait for a swap it does not let through.
  const bool tutorial = State() == GameState::Tutorial;
  if (tutorial && !it->tutorialItem) return false;
  for (Square* n : a->GetAllNeghborsCross()) {
    Item* other = n ? n->item : nullptr;
    if (!other || other->currentType == ItemsTypes::NONE || other->currentType == ItemsTypes::Monster) continue;
    if (tutorial && !other->tutorialItem) continue;
    if (!other->Combinable || !CanMoveOut(n)) return false;
    currentPreCombine = {it, other};
    const Vector3 d = other->transform().position() - it->transform().position();
    return Show(it, it, other, d.normalized());
  }
  return false;
}

// Plays a hint but leaves tipItem and vDirection alone, and does not look at showFound_, so it
// suits the search pass and not FindMoveNow.
bool AI::MulticolorMove() {
  LevelManager* lm = LevelManager::THIS.get();
  Level::FieldBoard* f = lm ? lm->field() : nullptr;
  if (!f) return false;
  for (Item* it : f->GetItems()) {
    if (it->currentType != ItemsTypes::MULTICOLOR) continue;
    if (State() == GameState::Tutorial && !it->tutorialItem) continue;
    if (!it->square || !CanMoveOut(it->square)) return false;
    for (Square* n : it->square->GetAllNeghborsCross())
      if (n && n->item && CanMoveOut(n) && it->WouldSwapStand(*n->item)) {
        currentPreCombine = {n->item, it};
        showTip(currentPreCombine);
        return true;
      }
    return false;
  }
  return false;
}

bool AI::AnyStandingSwap() {
  LevelManager* lm = LevelManager::THIS.get();
  Level::FieldBoard* f = lm ? lm->field() : nullptr;
  if (!f) return false;
  for (Square* a : f->squaresArray) {
    if (!a || !a->item) continue;
    // Right and bottom neighbours are enough, because the left and upper pairs are met from the
    // other square.
    for (Square* b : {a->GetNeighborRight(true, false), a->GetNeighborBottom(true, false)}) {
      if (!b || !b->item || !a->item->WouldSwapStand(*b->item)) continue;
      currentPreCombine = {a->item, b->item};
      tipItem = a->item;
      // Up is toward the row above.
      vDirection = {float(b->col - a->col), float(a->row - b->row), 0};
      if (showFound_) showTip(currentPreCombine);
      return true;
    }
  }
  return false;
}

// Looks for squares that already stand, so no swap is involved. The anchor is the bottom right
// cell, as indexes 0, 1, 3 and 4 are set. Overwrites currentPreCombine and vDirection.
std::vector<Items::Item*> AI::GetMarmaladeCombines() {
  LevelManager* lm = LevelManager::THIS.get();
  Level::FieldBoard* f = lm ? lm->field() : nullptr;
  if (!f) return {};
  maxRow = f->fieldData.maxRows;
  maxCol = f->fieldData.maxCols;
  static const std::array<int, 9> square{1, 1, 0, 1, 1, 0, 0, 0, 0};
  for (int c = 0; c < 6; ++c)
    for (int x = 0; x < maxCol; ++x)
      for (int y = 0; y < maxRow; ++y) {
        Square* a = At(x, y);
        if (!a) continue;
        currentPreCombine.clear();
        if (CheckMatrix(a, square, c, 0)) return currentPreCombine;
      }
  currentPreCombine.clear();
  return {};
}

// Needs at least three items in currentPreCombine: the first two are read unchecked and at(2)
// throws when there is no third.
bool AI::IsVerticalCombine() const {
  const auto& l = currentPreCombine;
  if (l[0]->square && l[1]->square && l[0]->square->row == l[1]->square->row) return false;
  return l.at(0)->square && l.at(2)->square && l[0]->square->row != l[2]->square->row;
}

void AI::showTip(std::vector<Item*> items) {
  tipRoutine_.Stop();
  std::vector<platform::Ref<Item>> refs;
  // Refs instead of plain pointers, because an item can be destroyed during the second the hint
  // waits.
  for (Item* it : items) refs.emplace_back(it);
  tipRoutine_ = StartRoutine(showTipCor(std::move(refs)), "AI.showTip");
}

platform::Routine AI::showTipCor(std::vector<platform::Ref<Item>> items) {
  gotTip = true;
  changeTipAI = false;
  // Counts the hints under way; a second one leaves at once. Each co_return below must give its
  // count back, or later hints would be turned away here.
  if (++corCount >= 2) {
    --corCount;
    co_return;
  }
  if (DragBlocked() && !allowShowTip) {
    --corCount;
    co_return;
  }
  const LevelManager* lm = LevelManager::THIS.get();
  tipID = lm ? lm->moveID : 0;
  co_await platform::Seconds{1.f};
  lm = LevelManager::THIS.get();
  // After the wait the hint is dropped only if dragging is blocked, allowShowTip is off and the
  // move number has changed, all together.
  if (DragBlocked() && !allowShowTip && lm && tipID != lm->moveID) {
    --corCount;
    co_return;
  }
  // All items are checked before the first is animated, so a hint plays on the whole group or not
  // at all.
  for (const auto& r : items)
    if (!r) {
      --corCount;
      co_return;
    }
  for (const auto& r : items) {
    if (auto* anim = r->GetComponent<platform::Animator>()) {
      anim->SetBool("package_idle", false);
      anim->SetTrigger("tip");
    }
    Pulse(*r);
  }
  ++tipsShown;
  co_await platform::Seconds{0.f};
  --corCount;
  // The new pass waits one second and its hint another, which gives the two-second rhythm.
  CheckPossibleCombines();
}

}  // namespace Quillet::Scripts
