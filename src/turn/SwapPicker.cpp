/*
 * Turns taps and navigation keys into item swaps, keeping cells rather than items and looking each
 * cell up on the current field when it is needed. A pointer press reaches Pressed and its release
 * Released; they share pressSwapped_, so the release of a press that swapped selects nothing. Keys
 * moves the cursor or swaps directly, and hands Select to TapCell, which does the work of press
 * and release in one call. Both routes end in SwapWith, which clears the selection before its
 * checks, so a refused swap leaves nothing selected either. ShowMarks draws the resulting state
 * and drops it when the field changes or play ends.
 */
#include "turn/SwapPicker.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "turn/LevelManager.h"

#include <cstdlib>

namespace Quillet::Scripts::Core {

using platform::NavAction;
using platform::Vector2Int;
using platform::Vector3;

namespace {
// The rings are drawn over the items, under the interface.
constexpr int kMarkOrder = 30;
constexpr platform::Color kSelectedTint{1.f, 0.86f, 0.25f, 1.f};
constexpr platform::Color kCursorTint{0.45f, 0.9f, 1.f, 1.f};

// True at a column plus row distance of exactly 1: (2,3) and (3,3) pass, while a diagonal pair
// gives 2 and a cell with itself 0.
bool Neighbours(Vector2Int a, Vector2Int b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1; }

Vector2Int CellOf(const Blocks::Square& sq) { return {sq.col, sq.row}; }
}  // namespace

// Null without a field, without a square, or for a square whose IsNone holds, so callers treat
// holes and missing cells alike.
SwapPicker::Square* SwapPicker::SquareAt(Vector2Int cell) const {
  Level::FieldBoard* f = lm_.field();
  Square* sq = f ? f->GetSquare(cell.x, cell.y) : nullptr;
  return sq && !sq->IsNone() ? sq : nullptr;
}

SwapPicker::Item* SwapPicker::ItemAt(Vector2Int cell) const {
  Square* sq = SquareAt(cell);
  return sq ? sq->item : nullptr;
}

bool SwapPicker::Clear() {
  const bool had = HasSelection();
  selected_ = kNone;
  return had;
}

// A cell that cannot be selected does not leave the old selection standing; it becomes kNone.
void SwapPicker::Select(Vector2Int cell) {
  Square* sq = SquareAt(cell);
  // An item its layer keeps in cannot be swapped: nothing to select.
  selected_ = sq && sq->item && sq->CanGoOut() ? cell : kNone;
}

bool SwapPicker::SwapWith(Vector2Int cell) {
  // Copied first, because Clear resets selected_.
  const Vector2Int from = selected_;
  Clear();
  Item* a = ItemAt(from);
  if (!a || !Neighbours(from, cell) || lm_.findMatchesStarted || !lm_.MayTouch(*a)) return false;
  if (!a->square || !a->square->CanGoOut()) return false;
  // A drag vector points against the finger: from the neighbour back to the item. Rows
  // grow downwards, world y upwards.
  const Vector3 delta{-float(cell.x - from.x), float(cell.y - from.y), 0};
  // From (2,3) to (3,3) delta is (-1, 0) and the call gets (-0.5, 0); to (2,4), the cell below, it
  // is (0, 1) and the call gets (0, 0.5).
  a->SwitchDirection(delta * 0.5f);
  return true;
}

// A press away from the selected cell returns false and keeps the selection for Released to judge.
// A refused swap also returns false, but with the selection already gone, so the release can
// select the pressed item afresh.
bool SwapPicker::Pressed(Item& item) {
  pressSwapped_ = false;
  if (!HasSelection() || !item.square) return false;
  const Vector2Int cell = CellOf(*item.square);
  if (!Neighbours(selected_, cell)) return false;
  pressSwapped_ = SwapWith(cell);
  return pressSwapped_;
}

void SwapPicker::Released(Item* item, float moved) {
  // Read and reset in one step, so the flag swallows a single release.
  if (std::exchange(pressSwapped_, false)) return;
  // A press that went on to swap (a drag, a booster, a turn) is no tap.
  if (lm_.DragBlocked()) {
    Clear();
    return;
  }
  // A pointer that moved exactly 0.1 still taps; beyond that the selection stays as it was.
  if (!item || !item->square || moved > 0.1f) return;
  const GameState s = lm_.gameStatus();
  if (s != GameState::Playing && s != GameState::Tutorial) return;
  const Vector2Int cell = CellOf(*item->square);
  if (cell == selected_) Clear();
  else Select(cell);
}

void SwapPicker::TapCell(Vector2Int cell) {
  Item* it = ItemAt(cell);
  if (!it) return;
  if (!lm_.MayTouch(*it)) return;
  lm_.OnStartPlay.Raise();
  lm_.tutorialTime = false;
  // An armed booster goes before the swap, or a tap beside the selected item would swap instead of
  // firing it.
  if (lm_.FireArmedBoost(*it)) {
    Clear();
    return;
  }
  if (Pressed(*it)) {
    // A key has no release to use up the flag; left set, it could swallow the release of a later
    // pointer press.
    pressSwapped_ = false;
    return;
  }
  if (cell == selected_) Clear();
  else Select(cell);
}

// From (1,4) with direction (1,0) and a hole at (2,4), the walk goes on to (3,4). With no square
// before the edge it returns the starting cell, so the cursor stays put.
Vector2Int SwapPicker::Step(Vector2Int from, Vector2Int dir) const {
  const Level::FieldBoard* f = lm_.field();
  if (!f) return from;
  for (Vector2Int c = from + dir; c.x >= 0 && c.y >= 0 && c.x < f->fieldData.maxCols && c.y < f->fieldData.maxRows;
       c = c + dir)
    if (SquareAt(c)) return c;
  return from;
}

// Searches for the square nearest the centre by column plus row distance. On a 9 by 9 field the
// centre is (4,4); if that is a hole and its neighbours are squares, (4,3) wins, since rows are
// scanned from the top and a tie keeps the first found. A field without squares gives kNone.
Vector2Int SwapPicker::Middle() const {
  const Level::FieldBoard* f = lm_.field();
  if (!f) return kNone;
  const Vector2Int centre{f->fieldData.maxCols / 2, f->fieldData.maxRows / 2};
  Vector2Int best = kNone;
  int bestDist = 0;
  for (int row = 0; row < f->fieldData.maxRows; ++row)
    for (int col = 0; col < f->fieldData.maxCols; ++col) {
      const int d = std::abs(col - centre.x) + std::abs(row - centre.y);
      if (SquareAt({col, row}) && (best == kNone || d < bestDist)) best = {col, row}, bestDist = d;
    }
  return best;
}

void SwapPicker::Keys() {
  using platform::Input;
  Level::FieldBoard* f = lm_.field();
  if (!f) return;
  if (field_.get() != f) {
    field_ = f;
    selected_ = cursor_ = kNone;
    cursorShown_ = false;
  }
  Vector2Int dir{};
  // A held direction walks the cursor on; a swap takes a fresh press.
  auto pressed = [&](NavAction a) { return HasSelection() ? Input::GetActionDown(a) : Input::GetActionRepeat(a); };
  // One direction counts per frame, in this order of preference; up is row -1 because rows grow
  // downwards.
  if (pressed(NavAction::Up)) dir = {0, -1};
  else if (pressed(NavAction::Down)) dir = {0, 1};
  else if (pressed(NavAction::Left)) dir = {-1, 0};
  else if (pressed(NavAction::Right)) dir = {1, 0};
  const bool select = Input::GetActionDown(NavAction::Select);
  if (dir == Vector2Int{} && !select) return;
  // The first key shows the cursor where play is.
  if (!cursorShown_ || !SquareAt(cursor_)) {
    // The key that brings the cursor up is used up by doing so, also when the cursor's cell has
    // lost its square.
    cursorShown_ = true;
    cursor_ = HasSelection() ? selected_ : SquareAt(cursor_) ? cursor_ : Middle();
    return;
  }
  if (dir != Vector2Int{}) {
    if (HasSelection()) {
      const Vector2Int to = selected_ + dir;
      // The cursor follows only a swap that started; after a refusal it stays, and the next
      // direction moves it again.
      if (SwapWith(to)) cursor_ = to;
      return;
    }
    cursor_ = Step(cursor_, dir);
    return;
  }
  TapCell(cursor_);
}

platform::GameObject* SwapPicker::Mark(platform::Ref<platform::GameObject>& mark, const char* name,
                                       platform::Color tint, float scale) {
  Level::FieldBoard* f = lm_.field();
  if (!f) return nullptr;
  platform::GameObject* go = mark.get();
  // A ring hanging under another field is replaced, since its parent and its size come from the
  // field it was made for.
  if (!go || go->transform().parent() != &f->transform()) {
    if (go) platform::Destroy(go);
    go = f->scene().CreateObject(name, &f->transform());
    auto* sr = go->AddComponent<platform::SpriteRenderer>();
    sr->sprite = "focus_ring";
    sr->size = {f->squareWidth * scale, f->squareHeight * scale};
    sr->color = tint;
    sr->sortingLayerName = "Default";
    sr->sortingOrder = kMarkOrder;
    mark = go;
  }
  return go;
}

void SwapPicker::ShowMarks() {
  const GameState s = lm_.gameStatus();
  const bool play = s == GameState::Playing || s == GameState::Tutorial || s == GameState::Pause;
  // Pause counts as play, so the rings outlast it. In other states cursor_ itself is kept, and on
  // the same field the next key shows the cursor where it was.
  if (!play) {
    selected_ = kNone;
    cursorShown_ = false;
  }
  if (field_.get() != lm_.field()) {
    field_ = lm_.field();
    selected_ = cursor_ = kNone;
    cursorShown_ = false;
  }
  auto place = [&](platform::Ref<platform::GameObject>& mark, const char* name, platform::Color tint, float scale,
                   Vector2Int cell, bool show) {
    Square* sq = show ? SquareAt(cell) : nullptr;
    if (!sq) {
      if (platform::GameObject* go = mark.get(); go && go->activeSelf()) go->SetActive(false);
      return;
    }
    platform::GameObject* go = Mark(mark, name, tint, scale);
    if (!go) return;
    const Vector3 p = sq->transform().position();
    go->transform().SetPosition({p.x, p.y, p.z - 0.5f});
    if (!go->activeSelf()) go->SetActive(true);
  };
  // The cursor's ring is a little larger, so that it shows around a selected item too.
  place(selectMark_, "SelectionMark", kSelectedTint, 1.f, selected_, HasSelection());
  place(cursorMark_, "CursorMark", kCursorTint, 1.12f, cursor_, cursorShown_);
}

}  // namespace Quillet::Scripts::Core
