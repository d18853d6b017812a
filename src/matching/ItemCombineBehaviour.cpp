/*
 * Loads the patterns that earn one bonus kind from settings and lets the list be grown, shrunk and
 * edited cell by cell. Configure replaces the whole list, so an Init that follows it adds an empty
 * pattern only when the settings gave none.
 */
#include "matching/ItemCombineBehaviour.h"

#include "platform/Log.h"
#include "platform/Template.h"

namespace Quillet::Scripts::System::Combiner {

void ItemCombineBehaviour::Configure(platform::Settings& s) {
  CombinePatterns p = CombinePatterns::Read(s);
  itemType = p.itemType;
  priority = p.priority;
  matrix = std::move(p.matrix);
}

namespace {
ItemTemplates EmptyPattern() {
  ItemTemplates m;
  CombinePatterns::ParsePattern({}, m);
  return m;
}
}  // namespace

void ItemCombineBehaviour::Init() {
  if (!matrix.empty()) return;
  platform::Log::Info("init");
  matrix.push_back(EmptyPattern());
}

void ItemCombineBehaviour::AddItem() { matrix.push_back(EmptyPattern()); }

void ItemCombineBehaviour::RemoveItem() {
  if (!matrix.empty()) matrix.pop_back();
}

ItemTemplate& ItemCombineBehaviour::GetItemTemplate(int col, int row, ItemTemplates& m) {
  const size_t i = size_t(GetPositionArray(col, row));
  if (m.items.size() <= i) {
    const size_t from = m.items.size();
    m.items.resize(i + 1);
    // Cells skipped on the way are filled too: with 5 present, (2, 1) is index 7, so 5 to 7 become
    // (0, 1) to (2, 1).
    for (size_t k = from; k <= i; ++k)
      m.items[k] = BonusItemCombiner::GetNewItemTemplate(int(k % maxCols), int(k / maxCols), false);
  }
  return m.items[i];
}

}  // namespace Quillet::Scripts::System::Combiner
