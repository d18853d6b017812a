#pragma once
// The possible-move search: while the player may move it looks for a swap that would
// make a match and, once found, plays a hint on the items involved (so an idle player
// sees one about every two seconds) and keeps the move for the tutorial hand and bonus
// prediction. With no move left while nothing falls or is destroyed it tells the level
// controller, which regenerates the field. The search never changes the field.
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

#include <array>
#include <vector>

namespace Quillet::Scripts::Items { class Item; }
namespace Quillet::Scripts::Blocks { class Square; }

#include "level/GameTypes.h"

namespace Quillet::Scripts {

class AI : public platform::Component {
 public:
  using Item = Items::Item;
  using Square = Blocks::Square;

  static platform::Ref<AI> THIS;

  bool gotTip = false;
  bool allowShowTip = false;
  int tipID = 0;
  int corCount = 0;
  std::vector<Item*> currentPreCombine;
  // The way the item to move travels: x to the right, y up.
  platform::Vector3 vDirection{};
  CombineType currentCombineType = CombineType::LShape;
  // Vary the hint: each colour is skipped with probability 1/2 (cleared when one shows).
  bool changeTipAI = false;
  int colorCount = 0;  // colours the search tries (the item template's sprite count)
  int maxRow = 0, maxCol = 0;

  void Awake() override;
  void OnDestroy() override;

  // Starts one search pass.
  void CheckPossibleCombines();
  // Stops a running hint and shows this one.
  void showTip(std::vector<Item*> items);
  // The four items of the first ready 2 x 2 square of one colour (empty: none).
  std::vector<Item*> GetMarmaladeCombines();

  // The move the search finds on the field now, without a hint or a regeneration:
  // TipItem, vDirection and GetCombine() are set; false when there is none. The colour
  // patterns, then in Playing any swap the game would take; in the Tutorial state only
  // the patterns, on preset items (the tutorial's move).
  bool FindMoveNow();

  Item* TipItem() const { return tipItem; }
  const std::vector<Item*>& GetCombine() const { return currentPreCombine; }
  bool IsVerticalCombine() const;

  // Offsets of a 3 x 3 matrix index: (n mod 3 - 1, n div 3 - 1).
  static platform::Vector2Int GetDirection(int n);

  // Passes that ended by calling NoMatches, and hints that played (tests read them).
  int noMatchReports = 0;
  int tipsShown = 0;

 private:
  platform::Routine SearchPass();
  platform::Routine showTipCor(std::vector<platform::Ref<Item>> items);
  bool TryAnchor(int colour, int x, int y);
  bool LinePatterns(Square* a, int colour, int x, int y);
  bool SquarePatterns(Square* a, int colour);
  bool CheckMatrix(Square* a, const std::array<int, 9>& m, int colour, int findIndex);
  bool CrossPattern(Square* a, int colour);
  bool BonusPairPattern(Square* a);
  bool MulticolorMove();
  // Any swap the game would take, where no pattern pointed at one (the patterns miss a
  // move into a cell whose four neighbours share the moved item's colour).
  bool AnyStandingSwap();

  Square* At(int col, int row) const;
  Square* GetSquare(int row, int col, Square* anchor) const;
  Square* GetRelativeSquare(Square* sq, platform::Vector2Int offset) const;
  bool CheckColorCondition(Square* sq, int colour) const;
  bool CheckSquare(Square* sq, int colour, bool moveThis = false);
  // Shows the hint when swapping `moved` into `into`'s cell would stand; false otherwise.
  bool Show(Item* tip, Item* moved, Item* into, platform::Vector3 dir);

  Item* tipItem = nullptr;
  // A found move plays its hint (off while FindMoveNow looks).
  bool showFound_ = true;
  platform::RoutineHandle tipRoutine_;
  platform::RoutineHandle searchRoutine_;
};

}  // namespace Quillet::Scripts
