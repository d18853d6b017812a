#pragma once
// interface stable
// One playing field (sub-level): the grid of cells built from a FieldData record, the
// fall sequences from the entry cells downward, the initial fill without ready matches,
// the field's pivot, and the lookups the rest of the game asks of "the field".
//
// The level controller clones one field per FieldData, sets fieldData, gives it a square
// array of maxRows x maxCols entries, places it and calls CreateField.
//
// Grid: cell (col, row) is squaresArray[col + row * maxCols]; "field order" is index
// order (top row first, each row left to right). GetSquare is a plain array read.
//
// Template settings of the "FieldBoard" component: "squareTemplate" (template path),
// "squareSprite1", "squareWidth", "squareHeight", "firstSquarePosition",
// "outlineEdgeSprite", "outlineCornerSprite".
#include "board/Square.h"
#include "items/Item.h"
#include "level/LevelData.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Template.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Quillet::Scripts::TargetScripts::TargetSystem { class TargetComponent; }

namespace Quillet::Scripts::Level {

class FieldBoard : public platform::Component {
 public:
  using Square = Blocks::Square;
  using Item = Items::Item;
  using Waypoint = Items::Waypoint;
  using Sequence = std::vector<Square*>;

  // Template of one cell: a Square component and a sprite on its root.
  std::string squareTemplatePath = "Blocks/EmptySquare";
  platform::TemplatePtr squareTemplate;
  // Cell sprite of the other colour of the chessboard.
  std::string squareSprite1 = "cell_1";
  // Sprites of the outline drawn around the playable area.
  std::string outlineEdgeSprite = "outline_edge";
  std::string outlineCornerSprite = "outline_corner";
  float squareWidth = 1.2f;
  float squareHeight = 1.2f;
  // Local position of cell (0, 0).
  platform::Vector2 firstSquarePosition{};
  std::vector<Square*> squaresArray;
  // Parent of the cells: the field's own transform once active.
  platform::Transform* GameField = nullptr;
  // Items already visited by GetMatches.
  std::unordered_set<Item*> countedSquares;
  FieldData fieldData;
  platform::Ref<platform::GameObject> pivot;
  int enterPoints = 0;
  bool IsExecuteMonsterAction = false;

  void Configure(platform::Settings& s) override;
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  // ---- Building ----
  void CreateField();
  Square* CreateSquare(int col, int row, bool chessColor);
  Square* GetEnterPoint(Square* square) const;
  // Sequences from the entry cells, then from the starts of chains no entry cell feeds;
  // each stored downstream end first. Recomputed on every call.
  std::vector<Sequence> GetSquareSequence() const;
  std::vector<Sequence> ListofSequences(const std::vector<Square*>& starts) const;
  void GetSquareSequenceStep(Sequence& sequence) const;
  void SetOrderInSequence();
  // All squares of the sequences that contain `square`, concatenated.
  std::vector<Square*> GetCurrentSequence(Square* square) const;
  void SetPivot();
  void SetPosY(float y);
  void SetPosition(platform::Vector2 pos);
  platform::Vector2 GetPosition() const;
  platform::Vector2 GetCenter() const;
  platform::Rect GetFieldRect() const;
  // The box around the whole field: from the outer edges of its corner cells, in world
  // units (empty when the field has no cells).
  std::optional<platform::Rect> GetFieldBounds() const;
  void GenerateNewItems(bool falling = true);
  Item* GenSimpleItem(bool falling, Square* square);
  void RegenItems(bool falling);
  void CreateMarmalade();
  // Gives every item of every combination a new random colour, except preset items.
  void ChangeFoundCombines(const std::vector<Items::ItemList>& combines);
  // Recolours the initial field until no line, no marmalade square and no combination
  // stands ready, shows the items, waits for falls and enters WaitForPopup.
  platform::Routine DeleteMatches();
  // Passes DeleteMatches makes before it gives up on a field it cannot clear (only
  // degenerate content: one or two colours).
  static constexpr int kMaxCleanupPasses = 200;

  // ---- Lookups (item lists in field order) ----
  Square* GetSquare(int col, int row, bool safe = false) const {
    const int cols = fieldData.maxCols, rows = fieldData.maxRows;
    if (safe) {
      col = std::clamp(col, 0, cols - 1);
      row = std::clamp(row, 0, rows - 1);
    } else if (col < 0 || row < 0 || col >= cols || row >= rows) {
      return nullptr;
    }
    const size_t i = size_t(col) + size_t(row) * size_t(cols);
    return i < squaresArray.size() ? squaresArray[i] : nullptr;
  }
  // x is the column, y the row, each rounded; not clamped.
  Square* GetSquare(platform::Vector2 v) const;
  std::vector<Square*> GetSquares(bool withUndestroyble = false) const;
  std::vector<Item*> GetItems(bool onlySimple = false, const std::vector<Item*>* exceptItems = nullptr,
                              bool nonDestroying = false) const;
  std::vector<Item*> GetItemsByType(ItemsTypes type) const;
  std::vector<Item*> GetItemsByColor(int color) const;
  std::vector<Square*> GetSquaresByItemType(ItemsTypes type) const;
  std::vector<Item*> GetRandomItems(int count) const;
  std::vector<Item*> GetAllExtaItems() const;
  std::vector<Square*> GetEmptySquares() const;
  std::vector<Square*> GetBottomRow() const;
  std::vector<Square*> GetTopRow() const;
  Square* GetTopSquareInCol(int col) const;
  std::vector<Item*> GetLonelyItemsOrCage() const;
  // Rows from rect's min y to max y, columns from min x to max x (inclusive); cells
  // outside the grid appear as none.
  std::vector<Square*> GetFieldSeqment(platform::Rect rect) const;
  // Layers (of all cells) of the kind named by typeName, a target kind's class name
  // with or without "Quillet.Scripts.TargetScripts.".
  int CountSquaresByType(std::string_view typeName) const;
  std::vector<TargetScripts::TargetSystem::TargetComponent*> GetTargetObjects() const;
  std::vector<Items::ILongDestroyable*> GetDestroyingItems() const;
  bool DestroyingItemsExist() const { return !GetDestroyingItems().empty(); }
  // Column by column, the local search from every cell whose item is not counted yet;
  // the groups with at least `matches` items.
  std::vector<std::vector<Item*>> GetMatches(System::Combiner::FindSeparating separating, int matches = 3);
  // The pool name of the ingredient that should enter next, or "".
  std::string GetIngredientName() const;
  // The fall path from one cell to another along nextSquare while the cells are free.
  std::vector<Waypoint> GetWaypoints(Square* startSquare, Square* destSquare) const;
  std::vector<Waypoint> GetWaypoints(Square* startSquare, Square* destSquare, std::vector<Square*>& list) const;

  // ---- Actions ----
  void DestroyItemsAround(Square* square, Item* item1);
  // At a turn end: the monsters resting on their cells walk down one cell, and one appears
  // on a free generator.
  void MonsterAction();
  void ExchangeMonsterPos();
  void CheckMonsterCount();
  void ClearMonsterActionState();
  std::vector<Square*> GetMonsterCanExchanged(Square* square) const;
  std::vector<Square*> GetNoMonsterGenerator() const;
  bool GetIsHaveTypeItemNeighbor(Square* square, ItemsTypes type) const;

  // ---- Change count ----
  // Moves on whenever anything a resting item's fall checks read may have changed on one
  // of the field's cells: a cell's item, its layers or kind, the grid and the fall
  // structure (built once by CreateField). Equal counts mean nothing of that changed in
  // between. Every field's count starts in a range of its own, so counts of two fields
  // (one going, one built at the same address) are never equal.
  uint64_t Changes() const { return changes_; }
  void CellChanged() { ++changes_; }

 private:
  static uint64_t FirstChange();
  uint64_t changes_ = FirstChange();
};

// Defined here so that the field does not depend on the match search's object file.
inline std::vector<std::vector<Items::Item*>> FieldBoard::GetMatches(System::Combiner::FindSeparating separating,
                                                                     int matches) {
  countedSquares.clear();
  std::vector<std::vector<Item*>> result;
  for (int col = 0; col < fieldData.maxCols; ++col)
    for (int row = 0; row < fieldData.maxRows; ++row) {
      Square* sq = GetSquare(col, row);
      if (!sq || !sq->item || countedSquares.contains(sq->item)) continue;
      auto found = sq->FindMatchesAround(separating, matches, countedSquares);
      if (int(found.size()) >= matches) result.push_back(std::move(found));
    }
  return result;
}

}  // namespace Quillet::Scripts::Level
