#pragma once
// Swaps picked by taps and keys, beside the drag.
//
// Taps: a tap (press and release without a swap starting) on an item selects it; a ring
// marks it. A press on an orthogonal neighbour of the selected item swaps the two at once
// (that press starts no drag); a tap on another item selects that one instead; a tap on
// the selected item, a press off the field, or any swap clears the selection. Drags work
// as before, and a drag swap clears the selection too.
//
// Keys and controller (Input's navigation actions): the first direction shows a cursor
// on the field (a second, cooler ring), at the selected item or the middle of the field;
// then each direction moves it one cell (over holes to the next cell, stopping at the
// edge; a held direction walks on). Select on the cursor's item selects it (or clears the selection when it is the
// selected one; on a neighbour of the selected item it swaps the two); with an item
// selected a direction swaps it with its neighbour that way, and the cursor follows.
// With a bomb booster armed, Select fires it on the cursor's item, as a tap does.
//
// Every swap goes through the item's own swap start (SwitchDirection), so it meets the
// same rules as a drag: neighbours with their direction restrictions, layers that keep
// their item in, no swap while dragging is blocked, and a refused swap costs nothing.
// Nothing here keeps an item: the selection and the cursor are cells of the field.
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform { class GameObject; }
namespace Quillet::Scripts::Level { class FieldBoard; }
namespace Quillet::Scripts::Blocks { class Square; }
namespace Quillet::Scripts::Items { class Item; }

namespace Quillet::Scripts::Core {

class LevelManager;

class SwapPicker {
 public:
  using Square = Blocks::Square;
  using Item = Items::Item;
  static constexpr platform::Vector2Int kNone{-1, -1};

  explicit SwapPicker(LevelManager& lm) : lm_(lm) {}

  // ---- Pointer (from the level controller's touch handling) ----
  // A press on `item` that may start a drag: true when it was the second tap of a swap
  // (the controller then starts no drag).
  bool Pressed(Item& item);
  // A press that found no item to play (off the field): the selection ends.
  void PressedOff() { Clear(); }
  // The release of the press that began on `item`; `moved` is how far the pointer went
  // (world units).
  void Released(Item* item, float moved);

  // ---- Keys: the navigation actions of this frame ----
  void Keys();

  // Ends the selection (true when there was one).
  bool Clear();
  bool HasSelection() const { return selected_ != kNone; }
  platform::Vector2Int selected() const { return selected_; }
  platform::Vector2Int cursor() const { return cursorShown_ ? cursor_ : kNone; }
  void HideCursor() { cursorShown_ = false; }
  // Places and shows (or hides) the two rings; once a frame.
  void ShowMarks();

 private:
  Square* SquareAt(platform::Vector2Int cell) const;
  Item* ItemAt(platform::Vector2Int cell) const;
  // Swaps the selected item with the one on `cell` (an orthogonal neighbour).
  bool SwapWith(platform::Vector2Int cell);
  void Select(platform::Vector2Int cell);
  // What a tap on the cell's item does (Released's choice), for Select on the cursor.
  void TapCell(platform::Vector2Int cell);
  platform::Vector2Int Step(platform::Vector2Int from, platform::Vector2Int dir) const;
  platform::Vector2Int Middle() const;
  platform::GameObject* Mark(platform::Ref<platform::GameObject>& mark, const char* name, platform::Color tint,
                             float scale);

  LevelManager& lm_;
  platform::Vector2Int selected_ = kNone;
  platform::Vector2Int cursor_ = kNone;
  bool cursorShown_ = false;
  bool pressSwapped_ = false;   // the press being held was the second tap of a swap
  platform::Ref<Level::FieldBoard> field_;  // the field the cells belong to
  platform::Ref<platform::GameObject> selectMark_, cursorMark_;
};

}  // namespace Quillet::Scripts::Core
