#pragma once
// interface stable
// One cell of a playing field, and also one block layer on a cell: every layer is a
// scene object cloned from a block template, a child of the cell, with its own Square
// holding the layer's type and flags. A cell keeps its layers in subSquares (bottom
// first; the last is the top layer, which decides whether items may enter or leave).
//
// Coordinates: col from 0 at the left, row from 0 at the top. Fall directions are world
// vectors: (0, -1) is down, the neighbour at row + 1.
//
// Hot members for the match search are plain fields: item, type, col, row, field,
// nextSquare, directionRestriction; neighbour lookups honour walls. The item reads like a
// plain pointer but is written only through SetItem or PlaceItem, which tell the field
// that its cells changed (see FieldBoard::Changes).
//
// Template settings of the "Square" component: "canMoveIn", "canMoveOut",
// "undestroyable", "score", "squareType" (a SquareTypes name; a block layer without it
// takes the kind it is laid as), "borderSprite".
#include "items/ItemInterfaces.h"
#include "level/GameTypes.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Template.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace platform { class SpriteRenderer; }
namespace Quillet::Scripts::Level {
class FieldBoard;
class SquareBlocks;
}  // namespace Quillet::Scripts::Level
namespace Quillet::Scripts::System::Combiner { enum class FindSeparating : int; }

namespace Quillet::Scripts::Blocks {

class Square;

// A cell's item: read like a pointer (compare it, test it, follow it), written only by
// its cell, so that no write can bypass the field's change count.
class CellItem {
 public:
  CellItem(const CellItem&) = delete;
  CellItem& operator=(const CellItem&) = delete;
  operator Items::Item*() const { return p_; }
  Items::Item* operator->() const { return p_; }
  Items::Item* get() const { return p_; }

 private:
  friend class Square;
  CellItem() = default;
  Items::Item* p_ = nullptr;
};

class Square : public platform::Component, public Items::IField, public Items::IMarmaladeTargetable {
 public:
  // Points awarded when this layer is destroyed.
  int score = 100;
  // The item on the cell. Read it directly; write it through SetItem (which restarts
  // the refill of an entry cell), or PlaceItem where that side effect must be avoided.
  CellItem item;
  int row = 0;
  int col = 0;
  // The cell's kind; for a cell with layers, the kind of its top layer. NONE: a hole.
  SquareTypes type = SquareTypes::NONE;
  std::string borderSprite = "border";
  bool canMoveIn = true;
  bool canMoveOut = true;
  bool undestroyable = false;
  // Fall direction out of this cell; zero: none.
  platform::Vector2 direction{};
  bool isEnterPoint = false;
  // The entry cell that feeds this cell (for a chain without one, its upstream start).
  Square* enterSquare = nullptr;
  // The cell items fall into from here (a teleport entrance: its exit).
  Square* nextSquare = nullptr;
  // Column and row of the teleport exit fed by this cell; (-1, -1) for none.
  platform::Vector2Int teleportDestinationCoord{-1, -1};
  Square* teleportDestination = nullptr;
  Square* teleportOrigin = nullptr;
  Level::FieldBoard* field = nullptr;
  // Teleport marker (presentation).
  platform::Ref<platform::GameObject> teleport;
  // Block layers, bottom first.
  std::vector<Square*> subSquares;
  // The cell's sequence is a clean path from an entry cell.
  bool linkedEnterSquare = false;
  // Group for the direction-cloud effect (presentation; left empty).
  std::vector<Square*> squaresGroup;
  // Directions in which a wall blocks the neighbour.
  std::vector<platform::Vector2> directionRestriction;
  // Index in `sequence`; 0 is the downstream end.
  int orderInSequence = 0;
  // The fall sequence the cell was last placed in, downstream end first.
  std::vector<Square*> sequence;
  // Non-zero while the cell refuses further layer destruction.
  int destroyIteration = 0;
  bool dontDestroyOnThisMove = false;
  // The cells upstream of this one in `sequence`, nearest first.
  std::vector<Square*> sequenceBeforeThisSquare;
  // For an obstacle layer: the cell it lies on.
  Square* mainSquqre = nullptr;
  platform::Ref<platform::GameObject> marmaladeTarget;

  Square();
  ~Square() override;

  void Configure(platform::Settings& s) override;
  void OnEnable() override;
  void OnDestroy() override;

  // ---- Interfaces ----
  Level::FieldBoard* GetField() const override { return field; }
  platform::GameObject* GetMarmaladeTarget() const override { return marmaladeTarget.get(); }
  void SetMarmaladeTarget(platform::GameObject* fly) override { marmaladeTarget = fly; }
  platform::GameObject* GetSceneObject() const override { return &gameObject(); }
  Items::Item* GetItem() const override { return item; }

  // (col, row).
  platform::Vector2 GetPosition() const { return {float(col), float(row)}; }
  // The cell's world position.
  platform::Vector3 WorldPosition() const;

  // ---- Neighbours ----
  // With considerRestrictions a walled-off neighbour is none; with safe the coordinates
  // are clamped into the grid (beyond an edge: the edge cell itself).
  Square* GetNeighborBottom(bool considerRestrictions = true, bool safe = false) const;
  Square* GetNeighborTop(bool considerRestrictions = true, bool safe = false) const;
  Square* GetNeighborLeft(bool considerRestrictions = true, bool safe = false) const;
  Square* GetNeighborRight(bool considerRestrictions = true, bool safe = false) const;
  // Bottom, top, left, right (walls honoured, not clamped), without none and holes.
  std::vector<Square*> GetAllNeghborsCross() const;

  // ---- Layers ----
  // The top layer, or the cell itself when it has none.
  const Square* GetSubSquare() const { return subSquares.empty() ? this : subSquares.back(); }
  Square* GetSubSquare() { return subSquares.empty() ? this : subSquares.back(); }
  bool CanGoInto() const { return GetSubSquare()->canMoveIn; }
  bool CanGoOut() const { return GetSubSquare()->canMoveOut; }
  bool IsObstacle() const { const Square* t = GetSubSquare(); return !(t->canMoveIn && t->canMoveOut); }
  bool IsFree() const { return type != SquareTypes::NONE && !IsObstacle(); }
  bool IsNone() const { return type == SquareTypes::NONE; }
  bool IsAvailable() const { return type != SquareTypes::NONE && !GetSubSquare()->undestroyable; }
  bool IsUndestroyable() const { return GetSubSquare()->undestroyable; }
  bool IsHaveDestroybleObstacle() const { const Square* t = GetSubSquare(); return !t->undestroyable && !t->canMoveIn; }
  bool IsTypeExist(SquareTypes t) const;
  // Layers the block template of kind t has (1 when it is not layered).
  static int GetLayersCount(SquareTypes t);
  bool IsDirectionRestricted(platform::Vector2 dir) const;
  // On the bottom row of the field in play.
  bool IsBottom() const;

  // ---- Fall structure ----
  void SetDirection();
  Square* GetNextSquare(bool safe = false) const { (void)safe; return nextSquare; }
  Square* GetPreviousSquare(bool safe = false) const;
  platform::Vector3 GetReverseDirection() const;
  std::vector<Square*> GetSeqBeforeFromThis() const;
  Square* GetNextSquareRecursively(Square* originSquare);
  // Drops a resting item along the fall sequence to the farthest free cell (turn interface stable).
  void CheckFallOut();
  void SetTeleports();
  void CreateTeleports();
  void SetBorderDirection();
  void SetBorderDirection(platform::Vector2 dir);
  void SetSquareRestriction(platform::Vector2 dir);

  // ---- Upstream queries (all false for an entry cell) ----
  bool IsHaveItemsAbove() const;
  bool IsItemAbove() const;
  bool IsHaveFallingItemsAbove() const;
  bool IsHaveSolidAbove() const;
  Items::Item* GetItemAbove() const;
  // A cell of `sequence` holds a falling item (of colour `color` when color >= 0).
  bool AnyFallingItemsInSeq(int color = -1) const;
  bool AnyFallingItemsAround(int color = -1) const;

  // ---- Items ----
  // The Item property setter: stores the item; when it is none, the cell is an entry
  // cell and the game is not regenerating the level, the refill routine starts.
  void SetItem(Items::Item* value);
  // Stores the item and nothing more (no refill): swaps that put items back, a field or
  // cell going away.
  void PlaceItem(Items::Item* value);
  // Tells the cell's field that something its resting items look at changed here (the
  // item, the layers, the cell's kind); SetItem and PlaceItem do it themselves.
  void Changed();
  // A new item on this cell (none on a hole, or when the pool has no such kind).
  Items::Item* GenItem(bool falling = true, ItemsTypes itemType = ItemsTypes::NONE, int color = -1);
  void GenSpiral();
  // Replaces the cell's item by a new monster (the argument is not used).
  void CreateItem(ItemsTypes itemType);
  // An ingredient from the pool, when the level wants one to enter here now.
  platform::GameObject* GetIngredientItem();
  // The pool name of the ingredient a preset of colour `color` makes: the level's
  // color-th ingredient ask (the last when there are fewer), or "Ingredient<color + 1>"
  // on a level that asks for none.
  static std::string IngredientPoolName(int color);
  // Refills an entry cell once per frame while it stays empty.
  platform::Routine CheckNullItem();
  // How many items of colour `c` are lined up next to the cell (2 or more: an item of
  // that colour here would complete a line).
  int GetMatchColorAround(int c) const;

  // ---- Blocks ----
  void SetType(const Level::SquareBlocks& record);
  void SetType(SquareTypes _type, int sqLayer, SquareTypes obstacleType, int obLayer);
  void CreateObstacle(SquareTypes obstacleType, int obLayer);
  // The layer templates of a kind: the layered block's layers, or the template itself.
  static std::vector<platform::TemplatePtr> GetBlockTemplates(SquareTypes sqType);
  // Removes one layer (the argument is not used); see the cell rules in Square.cpp.
  void DestroyBlock(bool bSugar = false);
  void SetDontDestroyOnMove();
  void OnNextMove();

  // ---- Matching (bodies with the match search, src/matching/SquareMatching.cpp) ----
  // The connected group of the item's colour from this cell, when it has `matches` or
  // more items; every collected item is recorded in the field's countedSquares.
  std::vector<Items::Item*> FindMatchesAround(System::Combiner::FindSeparating separating, int matches,
                                              std::unordered_set<Items::Item*>& countedSquaresGlobal);
  // The same group, recorded nowhere (a swap's or a landing's own question).
  std::vector<Items::Item*> FindMatchesAround(System::Combiner::FindSeparating separating, int matches);
  // Flood fill over cross neighbours (walls honoured) collecting items of `color` into
  // countedSquares (in collection order); returns countedSquares.
  std::vector<Items::Item*>& FindMoreMatches(int color, std::vector<Items::Item*>& countedSquares,
                                             System::Combiner::FindSeparating separating,
                                             std::unordered_set<Items::Item*>& countedSquaresGlobal);

  // ---- Presentation ----
  void SetOutline();
  void CreateArrow(bool enterPoint);
  void SetMask();
  std::string GetSprite() const;
  platform::SpriteRenderer* GetSpriteRenderer() const;
  // Names the scene object "Square_" + col + "_" + row.
  void NameObject();
  // Arrows on the downstream end of a sequence and on sideways entry cells.
  void ShowArrows();

 private:
  platform::GameObject* AddLayer(const platform::TemplatePtr& t, int index, bool obstacle, SquareTypes kind);
  Square* Neighbor(int dc, int dr, platform::Vector2 dir, bool considerRestrictions, bool safe) const;

  // The cell a layer lies on (null for a cell).
  Square* ownerCell_ = nullptr;
  uint64_t nextMoveToken_ = 0;  // OnTurnEnd subscription of SetDontDestroyOnMove
};

}  // namespace Quillet::Scripts::Blocks
