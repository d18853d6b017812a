#pragma once
// The whole-field match search: rows, then columns, then crossing lines merged, each
// combination classified by the bonus-pattern matcher and trimmed to its longest line
// when it earns no bonus.
//
// The manager owns the combinations it makes: they stay valid until its next
// whole-field search, which reuses them (and their item lists) without allocating.
#include "items/ItemInterfaces.h"
#include "level/GameTypes.h"
#include "matching/BonusItemCombiner.h"
#include "matching/Combine.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Quillet::Scripts::Level { class FieldBoard; }

namespace Quillet::Scripts::System::Combiner {

// From items to the combination each was last put in. The whole-field search keys it by
// the item's cell (a flat array); items without a cell of the indexed field go to a map.
class CombineMap {
 public:
  void Index(const Level::FieldBoard* field, int cells);
  void Clear();
  Combine* Get(Item* item) const;
  void Set(Item* item, Combine* c);
 private:
  int Slot(Item* item) const;
  const Level::FieldBoard* field_ = nullptr;
  int cols_ = 0;
  std::vector<Combine*> byCell_;
  std::vector<Item*> cellItem_;
  std::unordered_map<Item*, Combine*> others_;
};

class CombineManager {
 public:
  std::vector<Combine*> match3Combines;
  std::vector<Combine*> tempCombinesPredict;
  CombineMap dic;
  ItemsTypes prioritiseItem = ItemsTypes::NONE;
  int maxCols = 0;
  int maxRows = 0;
  bool vChecking = false;

  CombineManager();
  ~CombineManager();
  CombineManager(const CombineManager&) = delete;
  CombineManager& operator=(const CombineManager&) = delete;

  BonusItemCombiner& bonusItemCombiner() { return *bonusItemCombiner_; }
  // Replaces the pattern matcher (tests classify through a matcher of their own).
  void SetBonusItemCombiner(std::unique_ptr<BonusItemCombiner> m) { bonusItemCombiner_ = std::move(m); }

  // Whole-field search; allFoundCombines receives every line of three or more found
  // before merging and trimming.
  std::vector<Combine*> GetCombines(Level::FieldBoard& field, std::vector<Combine*>& allFoundCombines,
                                    ItemsTypes prioritiseItem = ItemsTypes::NONE);
  std::vector<Combine*> GetCombines(Level::FieldBoard& field, ItemsTypes prioritiseItem = ItemsTypes::NONE);
  // The items of every combination; the bonus holder of a combination that earns a
  // bonus gets NextType when setNextItemType.
  std::vector<Items::ItemList> GetCombinedItems(Level::FieldBoard& field, bool setNextItemType);
  // Merges crossing lines, classifies and trims; `map` is the item -> combination map of
  // the search that produced foundCombines.
  std::vector<Combine*> CheckCombines(CombineMap& map, const std::vector<Combine*>& foundCombines);
  ItemsTypes SetNextItemType(Combine& combine, std::vector<ItemTemplate>& foundBonusCombine, bool& found);
  static bool IsCombineMatchThree(const Combine& c) { return c.hCount >= 3 || c.vCount >= 3; }
  Combine* MergeCombines(Combine* comb1, Combine* comb2);
  // A fresh combination owned by the manager (valid until the next whole-field search).
  Combine* NewCombine();
  // For a question that makes combinations only to look at them (would this swap stand?):
  // the combinations made after ArenaMark() are given back by ReleaseArena(mark), so an
  // idle field asked again and again does not keep growing the manager.
  size_t ArenaMark() const { return arenaUsed_; }
  void ReleaseArena(size_t mark) { arenaUsed_ = std::min(arenaUsed_, mark); }

 private:
  void CheckMatches(Item* item, Level::FieldBoard& field);
  Combine* FindCombine(Item* item, Level::FieldBoard& field);

  std::unique_ptr<BonusItemCombiner> bonusItemCombiner_;
  std::deque<Combine> arena_;
  size_t arenaUsed_ = 0;
};

// Whether two items go together in a line: both combinable, the same colour, and neither
// an ingredient nor a multicolour item.
bool CheckColor(const Item* item, const Item* nextItem);

// Makes this search the one every new level controller starts with
// (LevelManager::DefaultCombinesFinder); the world builder's registration calls it.
void InstallCombinesFinder();

}  // namespace Quillet::Scripts::System::Combiner
