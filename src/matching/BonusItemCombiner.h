#pragma once
// interface stable
// The bonus-pattern matcher: which bonus kind a combination earns, and which of its
// items form the shape. Its table of patterns is built from the pattern components
// (ItemCombineBehaviour) of the bonus item templates under content/Items; with none
// loaded the table is empty and every combination earns nothing (NONE).
//
// A pattern is a 5 x 5 grid of cells. The table holds, in priority order, every
// authored pattern in all its rotations (two for the striped kinds, which keep their
// line direction, four for the others), each cut to the bounding box of its set cells
// and given its base node (the cell where its lines cross). A combination is seen
// through a 5 x 5 window anchored at its leftmost column and topmost row; the first
// pattern that fits inside it decides its kind.
//
// What a shape earns depends on its cells in that window only, so the answer is kept per
// shape (a 25-bit mask) and each later combination of that shape is given it with its own
// items; the table is changed only through FillPatterns and SetComponents, which let the
// kept answers go.
#include "items/ItemInterfaces.h"
#include "level/GameTypes.h"
#include "platform/Math.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform { class Settings; }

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

// One authored pattern: 25 cells at index col + 5 * row, position (col, row).
struct ItemTemplates {
  std::vector<ItemTemplate> items;
};

// The authored pattern data of one bonus item template: the kind its patterns create,
// their priority (lower is tried first) and the patterns.
struct CombinePatterns {
  ItemsTypes itemType = ItemsTypes::NONE;
  int priority = 0;
  std::vector<ItemTemplates> matrix;

  // Reads "itemType", "priority" and "matrix" (see ItemCombineBehaviour.h); problems
  // are reported through the settings.
  static CombinePatterns Read(platform::Settings& s);
  // A pattern from up to five rows of text: 'X' (or '#', '1') for a set cell, '.' (or
  // '0') for an empty one. False for any other character or more than 5 x 5 cells.
  static bool ParsePattern(const std::vector<std::string>& rows, ItemTemplates& out);
};

class BonusItemCombiner {
 public:
  // Size of pattern grids and of the window a combination is seen through.
  static constexpr int maxCols = 5;
  static constexpr int maxRows = 5;

  struct Matrix {
    std::vector<ItemTemplate> matrix;
    platform::Vector2 nodeItem{};
    Matrix DeepCopy() const { return *this; }
  };
  struct TypeMatrix {
    ItemsTypes itemType = ItemsTypes::NONE;
    std::vector<Matrix> matrices;  // the rotations of one authored pattern
  };
  // One run of adjacent set cells.
  struct MyStruct {
    std::vector<ItemTemplate> items;
  };

  std::vector<TypeMatrix> bonusCombinesPatterns;
  int bonusCombineListCount = 0;

  // The table from the pattern components of the item templates under content/Items.
  BonusItemCombiner();
  // The table from these pattern components instead (tests; an empty list gives the
  // empty table).
  explicit BonusItemCombiner(std::vector<CombinePatterns> components);
  virtual ~BonusItemCombiner() = default;

  // The pattern components of the item templates under content/Items, in file order.
  static std::vector<CombinePatterns> LoadedPatternComponents();

  // (Re)builds the table from the pattern components.
  void FillPatterns();
  // The table from these pattern components from now on.
  void SetComponents(std::vector<CombinePatterns> components);
  // The bonus kind of `combine` (NONE for none) and, in foundItems, the cells of its
  // picture the matching pattern covers (left empty, with `found` false, when no
  // pattern matched).
  virtual ItemsTypes GetBonusCombine(const Combine& combine, std::vector<ItemTemplate>& foundItems, bool& found,
                                     ItemsTypes prioritiseItem);

  // ---- Building blocks (deterministic, they leave the table alone) ----
  // The 25 cells of the combination's picture.
  static std::vector<ItemTemplate> ConvertCombine(const Combine& combine);
  // The bounding box of the set cells, moved to (0, 0), stored row by row.
  static Matrix SimplifyArray(const std::vector<ItemTemplate>& array);
  static platform::Vector2Int GetMinPosition(const std::vector<ItemTemplate>& array);
  static platform::Vector2Int GetMaxPosition(const std::vector<ItemTemplate>& array);
  // The set cell where the shape's lines cross (highest sum of row and column line lengths).
  static platform::Vector2 GetBaseNode(const std::vector<ItemTemplate>& compare);
  static std::vector<Matrix> RotatePatternMatrices(const std::vector<ItemTemplate>& matrix, ItemsTypes type);
  static Matrix RotateMatrix(const std::vector<ItemTemplate>& matrix, platform::Vector2 pivot, float angle);
  // The picture's longest row and column runs (GetLinearMatrix), worked out once for every
  // pattern compared with it.
  struct Lines {
    std::vector<ItemTemplate> x, y;
    static Lines Of(const std::vector<ItemTemplate>& compare) {
      return {GetLinearMatrix(compare, true), GetLinearMatrix(compare, false)};
    }
  };
  static bool IsCombineFound(const std::vector<ItemTemplate>& compare, std::vector<ItemTemplate>& pattern,
                             const TypeMatrix& typePattern, std::vector<ItemsTypes>& types,
                             std::vector<ItemTemplate>& foundItems, const Lines* lines = nullptr);
  // Does the pattern fit inside the picture? (pattern cells are moved while placing it)
  static bool CompareMatrix(const std::vector<ItemTemplate>& compare, std::vector<ItemTemplate>& pattern,
                            std::vector<ItemTemplate>& foundItems, const Lines* lines = nullptr);
  // The longest run of set cells along rows (axisX) or columns.
  static std::vector<ItemTemplate> GetLinearMatrix(const std::vector<ItemTemplate>& pattern, bool axisX);
  static ItemsTypes GetCombineType(ItemsTypes prioritiseItem, const std::vector<ItemsTypes>& types);
  static int GetPositionArray(int col, int row) { return col + maxCols * row; }
  static ItemTemplate GetNewItemTemplate(int col, int row, bool empty) {
    return ItemTemplate(platform::Vector2(float(col), float(row)), empty);
  }

 private:
  // What one shape earns: the kind of the first pattern that fits and the window cells
  // (col + 5 * row) it covers, in the order the match lists them.
  struct ShapeMatch {
    bool found = false;
    ItemsTypes itemType = ItemsTypes::NONE;
    std::vector<uint8_t> cells;
  };
  // The whole comparison with every pattern, for a combination of a shape not seen yet.
  ShapeMatch MatchShape(const Combine& combine) const;

  std::vector<CombinePatterns> components_;
  bool ownComponents_ = false;
  std::unordered_map<uint32_t, ShapeMatch> shapes_;
};

}  // namespace Quillet::Scripts::System::Combiner
