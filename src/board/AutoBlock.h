#pragma once
// The watcher on a gold piece. A piece covers a rectangle of cells (2 x 1, 1 x 2, 2 x 2 or
// 2 x 3, rows x columns) and lies as one layer of kind GoldSquare on the rectangle's
// top-left cell. While another block layer lies on any cell of the rectangle the piece
// cannot be destroyed; in the first frame of play in which the rectangle is clear (and an
// item stands on the top-left cell) the watcher destroys that cell's top layer -- the
// piece -- and the gold target collects it.
//
// Template setting: "TreasureType" (Sugar2_1, Sugar1_2, Sugar2_2 or Sugar2_3).
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"

#include <vector>

namespace Quillet::Scripts::Blocks {

class Square;

class AutoBlock : public platform::Component {
 public:
  enum class TreasureSquareTypes : int { Sugar2_1 = 0, Sugar1_2 = 1, Sugar2_2 = 2, Sugar2_3 = 3 };

  // The watcher that started up most recently.
  static platform::Ref<AutoBlock> Instance;

  // Block layers found on the rectangle at the last check; 1 is the piece alone.
  int squareNum = 0;
  // The other cells of the rectangle, found when the watcher starts up.
  std::vector<Square*> squareArounds;
  TreasureSquareTypes TreasureType = TreasureSquareTypes::Sugar2_1;

  void Configure(platform::Settings& s) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // (columns, rows) of a shape.
  static platform::Vector2Int Size(TreasureSquareTypes t);
  // The top-left cell of the rectangle (the cell the piece lies on).
  Square* Cell() const;
  // The piece's own layer.
  Square* Piece() const;
  // Fills squareArounds from TreasureType (cells beyond the field's edge are left out).
  void getSquareAround();
  // Block layers on the top-left cell and on every cell of `cells`; the cells' other
  // children (outline, arrows, masks, teleport markers) and the items never count.
  int CheckBorderSquare(const std::vector<Square*>& cells) const;
  int CheckSqareNum();
  bool IsSquareDestory() { return CheckSqareNum() == 1; }
  // Moves and scales the piece's layer over the middle of its rectangle; called when the
  // layer has been laid on `cell`.
  void Place(const Square& cell);

 private:
  bool started_ = false;
};

}  // namespace Quillet::Scripts::Blocks
