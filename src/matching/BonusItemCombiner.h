#pragma once
// The bonus-pattern matcher: which bonus kind a combination earns, and which of its
// items form the shape. Its table of patterns is built from the pattern components of
// the loaded bonus item templates; with none loaded the table is empty and every
// combination earns nothing (NONE).
#include "items/ItemInterfaces.h"
#include "level/GameTypes.h"
#include "platform/Math.h"

#include <vector>

namespace Quillet::Scripts::System::Combiner {

class Combine;

// One cell of a pattern or of a combination's picture.
struct ItemTemplate {
  // (column, row) within its grid; rows grow downward as on the field.
  platform::Vector2 position{};
  // The cell belongs to the shape.
  bool item = false;
  float angleToNode = 0;
  float distanceToNode = 0;
  // In a combination's picture: the field item standing on the cell.
  Items::Item* itemRef = nullptr;

  ItemTemplate() = default;
  ItemTemplate(platform::Vector2 vector, bool _item) : position(vector), item(_item) {}
  ItemTemplate DeepCopy() const { return *this; }
};

class BonusItemCombiner {
 public:
  // Size of pattern grids and of the window a combination is seen through.
  static constexpr int maxCols = 5;
  static constexpr int maxRows = 5;

  struct Matrix {
    std::vector<ItemTemplate> matrix;
    platform::Vector2 nodeItem{};
  };
  struct TypeMatrix {
    ItemsTypes itemType = ItemsTypes::NONE;
    std::vector<Matrix> matrices;  // the rotations of one authored pattern
  };

  std::vector<TypeMatrix> bonusCombinesPatterns;
  int bonusCombineListCount = 0;

  BonusItemCombiner();
  virtual ~BonusItemCombiner() = default;

  // (Re)builds the table from the loaded pattern components.
  void FillPatterns();
  // The bonus kind of `combine` (NONE for none) and, in foundItems, the cells of its
  // picture the matching pattern covers (left empty, with `found` false, when no
  // pattern matched).
  virtual ItemsTypes GetBonusCombine(const Combine& combine, std::vector<ItemTemplate>& foundItems, bool& found,
                                     ItemsTypes prioritiseItem);
};

}  // namespace Quillet::Scripts::System::Combiner
