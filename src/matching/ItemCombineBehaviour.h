#pragma once
// interface stable
// The pattern component of a bonus item template: the shapes of one colour that earn
// this bonus. The matcher (BonusItemCombiner) reads it from the templates under
// content/Items when a level's match search is made. Template settings:
//
//   { "type": "ItemCombineBehaviour",
//     "itemType": "PACKAGE",          the kind the patterns create
//     "priority": 2,                  lower is tried first; a shape must come before
//                                     every smaller shape it contains
//     "matrix": [                     the patterns, each up to five rows of up to
//       ["X..", "X..", "XXX"],        five cells: 'X' set, '.' empty, top row first
//       ["XXX", ".X.", ".X."] ] }     (an entry may also be { "items": [rows] })
//
// A pattern is tried in four rotations, a striped kind's in two that keep its line
// direction (a horizontal line stays horizontal), anywhere inside the combination.
#include "matching/BonusItemCombiner.h"
#include "platform/GameObject.h"

namespace Quillet::Scripts::System::Combiner {

class ItemCombineBehaviour : public platform::Component {
 public:
  static constexpr int maxCols = 5;
  static constexpr int maxRows = 5;
  ItemsTypes itemType = ItemsTypes::NONE;
  int priority = 0;
  std::vector<ItemTemplates> matrix;

  void Configure(platform::Settings& s) override;
  // The first pattern, all cells empty, when there is none.
  void Init();
  // Appends an empty pattern / removes the last one.
  void AddItem();
  void RemoveItem();
  // The cell (col, row) of pattern m, made empty when missing.
  ItemTemplate& GetItemTemplate(int col, int row, ItemTemplates& m);
  static int GetPositionArray(int col, int row) { return col + maxCols * row; }
};

}  // namespace Quillet::Scripts::System::Combiner
