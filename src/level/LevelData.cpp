/*
 * Implements the level record: its fields of cells, its target with the sub-targets, and the
 * copies made for editing and for play. The current sublevel index selects the field that the size
 * accessors and GetBlock work on. Target data comes from the catalogue, which LoadTargetObject
 * copies into the level; SetTarget then derives the sub-targets from the chosen entry's templates.
 * For play, DeepCopyForPlay gives a level with the sub-targets that have a count, and
 * InitTargetObjects passes them to the target object, which must exist by then.
 */
#include "level/LevelData.h"

#include "platform/Log.h"
#include "level/TargetComponent.h"
#include "level/TargetKinds.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace Quillet::Scripts::Level {

using TargetScripts::TargetKinds;
using TargetScripts::TargetSystem::TargetComponent;

// The first number given is 1. The atomic increment keeps two threads from receiving the same one.
int HashCode::Next() {
  static std::atomic<int> counter{0};
  return ++counter;
}

// ---- ItemForEditor ---------------------------------------------------------------------

void ItemForEditor::SetColor(int color, int currentLevel) {
  // The colour is stored even when no sprite belongs to it; Texture then keeps its former value.
  Color = color;
  if (!colors) return;
  auto sprites = colors.GetSprites(currentLevel);
  if (color >= 0 && size_t(color) < sprites.size()) Texture = sprites[size_t(color)];
}

// ---- FieldData -------------------------------------------------------------------------

namespace {
// The colour a preset brings to a line, or -1 (no preset, no colour, a kind that never
// lines up).
int PresetColour(const SquareBlocks& cell) {
  const auto& p = cell.item;
  if (cell.block == SquareTypes::NONE || !p || !p->IsSet() || p->Color < 0) return -1;
  switch (p->ItemType) {
    case ItemsTypes::NONE:
    case ItemsTypes::VERTICAL_STRIPED:
    case ItemsTypes::HORIZONTAL_STRIPED:
    case ItemsTypes::PACKAGE:
    case ItemsTypes::MARMALADE:
      return p->Color;
    default:
      return -1;
  }
}
}  // namespace

// Tries the swaps of neighbouring cells column by column and returns the first that puts three or
// more presets of one colour in a line. Cells without a preset colour cannot be part of a line,
// but one of them may be the partner in the swap.
std::optional<CellSwap> FindPresetMove(const FieldData& f) {
  const int cols = f.maxCols, rows = f.maxRows;
  if (cols <= 0 || rows <= 0 || f.levelSquares.size() < size_t(cols * rows)) return std::nullopt;
  std::vector<int> colour(size_t(cols * rows));
  for (size_t i = 0; i < colour.size(); ++i) colour[i] = PresetColour(f.levelSquares[i]);
  // Cells are stored row by row. A position outside the grid reads as -1, which ends the counting
  // loops at the border.
  auto at = [&](int c, int r) { return c < 0 || r < 0 || c >= cols || r >= rows ? -1 : colour[size_t(c + r * cols)]; };
  auto hole = [&](int c, int r) { return f.levelSquares[size_t(c + r * cols)].block == SquareTypes::NONE; };
  // A line of three or more of the colour at (c, r), through (c, r).
  auto lined = [&](int c, int r) {
    const int k = at(c, r);
    // This exit is needed for the loops below to end: a k of -1 would equal what at() gives
    // outside the grid, and they would run on without a stop.
    if (k < 0) return false;
    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
      int n = 1;
      for (int s = 1; at(c + s * dx, r + s * dy) == k; ++s) ++n;
      for (int s = 1; at(c - s * dx, r - s * dy) == k; ++s) ++n;
      if (n >= 3) return true;
    }
    return false;
  };
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      if (hole(c, r)) continue;
      // The next column and the next row are enough, since a swap with the previous cell was
      // covered when that cell was the first of the pair.
      for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        const int c2 = c + dx, r2 = r + dy;
        if (c2 >= cols || r2 >= rows || hole(c2, r2)) continue;
        if (at(c, r) < 0 && at(c2, r2) < 0) continue;
        // The swap is made in place and undone before the result is judged, so at() in the two
        // returns reads the colours as they were before the move.
        std::swap(colour[size_t(c + r * cols)], colour[size_t(c2 + r2 * cols)]);
        const bool atNew = lined(c2, r2), atOld = lined(c, r);
        std::swap(colour[size_t(c + r * cols)], colour[size_t(c2 + r2 * cols)]);
        // The item to move is the preset that lands in the line.
        if (atNew && at(c, r) >= 0) return CellSwap{{c, r}, {c2, r2}};
        // In a single row with colours 3, 3, 1, 3, swapping columns 2 and 3 gives 3, 3, 3, 1. The
        // line runs through the old cell, column 2, so the move returned is from column 3 to
        // column 2.
        if (atOld && at(c2, r2) >= 0) return CellSwap{{c2, r2}, {c, r}};
      }
    }
  return std::nullopt;
}

// A new field has room for a 9 x 9 grid, as the editor starts one.
FieldData::FieldData() : levelSquares(81) {}

// ---- LevelData -------------------------------------------------------------------------

std::shared_ptr<LevelData> LevelData::THIS;

LevelData::LevelData() : Name("Level 0") {}

LevelData::LevelData(bool /*isPlaying*/, int currentLevel)
    : Name("Level " + std::to_string(currentLevel)), levelNum(currentLevel) {
  LoadTargetObject();
}

int LevelData::maxRows() const {
  const FieldData* f = GetField();
  return f ? f->maxRows : 0;
}
// Sets the number alone; levelSquares is not resized, which is why GetBlock also checks its index
// against the stored cells.
void LevelData::maxRows(int rows) {
  if (FieldData* f = GetField()) f->maxRows = rows;
}
int LevelData::maxCols() const {
  const FieldData* f = GetField();
  return f ? f->maxCols : 0;
}
// The width is part of the cell index, so a new one changes where stored cells lie: index 10 is
// row 1, column 1 at width 9, but row 1, column 2 at width 8.
void LevelData::maxCols(int cols) {
  if (FieldData* f = GetField()) f->maxCols = cols;
}

void LevelData::LoadTargetObject() {
  targetEditorObject = TargetEditorScriptable::Load();
  if (targetEditorObject) targetEditorArray = targetEditorObject->targets;
  else targetEditorArray.clear();
}

const FieldData* LevelData::GetField() const {
  if (currentSublevelIndex < 0 || size_t(currentSublevelIndex) >= fields.size()) {
    platform::Log::Error("level {}: no field {} (the level has {})", levelNum, currentSublevelIndex, fields.size());
    return nullptr;
  }
  return &fields[size_t(currentSublevelIndex)];
}

// as_const selects the const overload, without which this would call itself. Casting the const
// away is allowed because this object is not const here.
FieldData* LevelData::GetField() { return const_cast<FieldData*>(std::as_const(*this).GetField()); }

// Besides returning the field it makes it the current one for later calls. A bad index leaves the
// current one as it was.
FieldData* LevelData::GetField(int index) {
  if (index < 0 || size_t(index) >= fields.size()) {
    platform::Log::Error("level {}: no field {} (the level has {})", levelNum, index, fields.size());
    return nullptr;
  }
  currentSublevelIndex = index;
  return &fields[size_t(index)];
}

SquareBlocks* LevelData::GetBlock(int row, int col) {
  FieldData* f = GetField();
  if (!f || row < 0 || col < 0 || row >= f->maxRows || col >= f->maxCols) return nullptr;
  // Row 2, column 3 in a field 9 wide is index 3 + 9 * 2 = 21.
  size_t i = size_t(col) + size_t(f->maxCols) * size_t(row);
  return i < f->levelSquares.size() ? &f->levelSquares[i] : nullptr;
}

std::shared_ptr<LevelData> LevelData::DeepCopy(int level) {
  // Reloads the catalogue into this level before copying, so the source changes too and the copy
  // starts with the same fresh entries.
  LoadTargetObject();
  // The copy constructor copies every member (fields and their cells by value, each
  // with a fresh identity; item presets shared); what must not be shared is replaced.
  auto copy = std::make_shared<LevelData>(*this);
  copy->levelNum = level;
  copy->Name = "Level " + std::to_string(level);
  if (!targetEditorArray.empty()) {
    auto it = std::find_if(targetEditorArray.begin(), targetEditorArray.end(),
                           [&](const TargetContainer& t) { return t.name == target.name; });
    if (it != targetEditorArray.end()) {
      // The catalogue's entry replaces the stored target of the same name, so the copy follows the
      // current catalogue; the stored one is kept just when there is no match.
      copy->target = *it;
    } else {
      platform::Log::Error("level {}: target '{}' is not in {}", level, target.name, TargetEditorScriptable::kResourcePath);
      copy->target = target.DeepCopy();
    }
  } else {
    copy->target = target.DeepCopy();
  }
  copy->subTargetsContainers.clear();
  for (const auto& sub : subTargetsContainers)
    if (sub) copy->subTargetsContainers.push_back(sub->DeepCopy());
  // The copy gets a target object of its own, and InitTargetObjects later gives it the
  // sub-targets.
  copy->targetObject = TargetKinds::Create(copy->target.name);
  return copy;
}

std::shared_ptr<LevelData> LevelData::DeepCopyForPlay(int level) {
  auto copy = DeepCopy(level);
  copy->subTargetsContainers.clear();
  for (size_t i = 0; i < subTargetsContainers.size(); ++i) {
    auto& sub = subTargetsContainers[i];
    if (!sub) continue;
    // The colour is the position in the full list, set before empty entries are dropped and
    // written to the source as well. Counts of 5, 0 and 3 leave two sub-targets, with colours 0
    // and 2.
    sub->color = int(i);
    if (sub->count > 0) {
      auto played = sub->DeepCopy();
      played->color = int(i);
      copy->subTargetsContainers.push_back(std::move(played));
    }
  }
  return copy;
}

void LevelData::InitTargetObjects() {
  if (!targetObject) return;  // "Check the target name or create class ..." was logged when it was made
  targetObject->subTargetContainers = subTargetsContainers;
  if (!targetObject->subTargetContainers.empty()) targetObject->InitTarget();
  else platform::Log::Error("set {} more than 0", target.name);
}

void LevelData::SetItemTarget(platform::GameObject& item) {
  for (const auto& sub : subTargetsContainers) {
    if (!sub || !sub->targetTemplate || sub->count <= 0) continue;
    // Several sub-targets can share one template, as those of a coloured item do, so the component
    // test keeps the item from getting a second marker.
    if (item.tag == sub->targetTemplate->tag() && !item.GetComponent<TargetComponent>())
      item.AddComponent<TargetComponent>();
  }
}

void LevelData::SetSquareTarget(platform::GameObject& sceneObject, SquareTypes _sqType,
                                const platform::TemplatePtr& /*blockTemplate*/) {
  // A "GoldSquare" target also takes GoldSquare1X2, GoldSquare2X2 and GoldSquare2X3.
  const std::string kind = ToString(_sqType);
  // An empty name has to be refused first, because find would report it as contained in any kind.
  // The same holds for the template name below.
  if (target.name.empty() || kind.find(target.name) == std::string::npos) return;
  for (const auto& sub : subTargetsContainers) {
    if (!sub || !sub->targetTemplate) continue;
    const std::string templateName = sub->targetTemplate->name();
    // The first match takes the square, so order matters: a "GoldSquare" template listed before
    // "GoldSquare1X2" also receives the 1X2 squares.
    if (templateName.empty() || kind.find(templateName) == std::string::npos) continue;
    sub->changeCount(1);
    if (!sceneObject.GetComponent<TargetComponent>()) sceneObject.AddComponent<TargetComponent>();
    return;
  }
  // The record does not match the catalogue; the block simply does not count.
  platform::Log::Error("Check Target Editor for {}", kind);
}

// Layered blocks are replaced by their layers, which come before the plain templates. A plain
// template followed by a block of two layers gives the two layers, then the plain one.
// SetTargetImpl creates the sub-targets in this order.
std::vector<platform::TemplatePtr> LevelData::GetSubTargetTemplates() const {
  std::vector<platform::TemplatePtr> out;
  for (const auto& t : target.templates)
    if (t && TemplateData::IsLayeredBlock(*t))
      for (auto& layer : TemplateData::Layers(*t)) out.push_back(std::move(layer));
  for (const auto& t : target.templates)
    if (t && !TemplateData::IsLayeredBlock(*t)) out.push_back(t);
  return out;
}

namespace {
void AddDistinct(std::vector<std::string>& list, const std::string& sprite) {
  if (!sprite.empty() && std::find(list.begin(), list.end(), sprite) == list.end()) list.push_back(sprite);
}

// Collects in three passes: the templates' own sprites, the layers of layered blocks, then the
// icons. A sprite stays where it first appeared, and template icons are included just when
// anyExtraObject is set.
std::vector<std::string> SubTargetSprites(const std::vector<std::shared_ptr<SubTargetContainer>>& subs,
                                          bool anyExtraObject) {
  std::vector<std::string> out;
  for (const auto& sub : subs)
    if (sub && sub->targetTemplate) AddDistinct(out, TemplateData::Sprite(*sub->targetTemplate));
  for (const auto& sub : subs)
    if (sub && sub->targetTemplate && TemplateData::IsLayeredBlock(*sub->targetTemplate))
      for (const auto& layer : TemplateData::Layers(*sub->targetTemplate)) AddDistinct(out, TemplateData::Sprite(*layer));
  for (const auto& sub : subs) {
    if (!sub) continue;
    if (sub->extraObject.IsSprite()) AddDistinct(out, sub->extraObject.spriteName());
    else if (anyExtraObject && sub->extraObject.IsTemplate()) AddDistinct(out, TemplateData::Sprite(*sub->extraObject.templ()));
  }
  return out;
}
}  // namespace

std::vector<std::string> LevelData::GetTargetSprites() const { return SubTargetSprites(subTargetsContainers, false); }

std::vector<std::string> LevelData::GetTargetSpriteTemplate() const { return SubTargetSprites(subTargetsContainers, true); }

// ---- Editing ---------------------------------------------------------------------------

FieldData& LevelData::AddNewField() {
  // Growing the vector can move the fields, so pointers and references obtained earlier must not
  // be used afterwards.
  fields.emplace_back();
  return fields.back();
}

bool LevelData::RemoveField() {
  if (fields.empty()) return false;
  fields.pop_back();
  return true;
}

void LevelData::SetTarget(int index) {
  if (!targetEditorObject) LoadTargetObject();
  // The old sub-targets go before the index is tested, so an index past the end of the catalogue
  // leaves the list empty and a line in the log.
  subTargetsContainers.clear();
  try {
    SetTargetImpl(index);
  } catch (const std::exception&) {
    platform::Log::Error("Check the target name or create class {}", target.name);
  }
}

void LevelData::SetTargetImpl(int index) {
  targetIndex = std::max(index, 0);
  if (size_t(targetIndex) >= targetEditorArray.size())
    throw std::out_of_range("no catalogue entry " + std::to_string(targetIndex));
  target = targetEditorArray[size_t(targetIndex)];
  targetObject = TargetKinds::Create(target.name);  // logs "create target ..." or the failure
  if (!targetObject) return;

  auto itemIcon = [](const platform::Template& t) {
    return TemplateData::ItemComponent(t).empty() ? AssetRef() : AssetRef::Sprite(TemplateData::Sprite(t));
  };
  auto templates = GetSubTargetTemplates();
  // With two or more templates each gets one sub-target, and a coloured one among them is not
  // split by colour. Counts start at 0, so DeepCopyForPlay drops these sub-targets until a count
  // is set.
  if (templates.size() >= 2) {
    for (const auto& t : templates)
      subTargetsContainers.push_back(std::make_shared<SubTargetContainer>(t, 0, itemIcon(*t)));
  } else if (templates.size() == 1) {
    const auto& t = templates.front();
    // Six colour sprites give six sub-targets on the same template. Their positions follow the
    // sprite order, which is what makes the position usable as the colour in DeepCopyForPlay.
    if (auto colors = TemplateData::Colorable(t)) {
      // One sub-target per item colour, each with its colour's sprite as icon.
      for (const auto& sprite : colors.GetSprites(levelNum))
        subTargetsContainers.push_back(std::make_shared<SubTargetContainer>(t, 0, AssetRef::Sprite(sprite)));
    } else {
      // This block gets its own sprite as icon whether or not it has an item component; other
      // templates without one get no icon.
      AssetRef icon = t->name() == "SpiralBlock" ? AssetRef::Sprite(TemplateData::Sprite(*t)) : itemIcon(*t);
      subTargetsContainers.push_back(std::make_shared<SubTargetContainer>(t, 0, icon));
    }
  }
}

int LevelData::GetTargetIndex() {
  if (!targetEditorObject) LoadTargetObject();
  for (size_t i = 0; i < targetEditorArray.size(); ++i)
    if (targetEditorArray[i].name == target.name) return int(i);
  // A name absent from the catalogue does more than return 0: the level is switched to the first
  // entry and its sub-targets are rebuilt, losing their counts.
  SetTarget(0);
  return 0;
}

void LevelData::SetTargetFromArray() { SetTarget(std::max(targetIndex, 0)); }

std::vector<std::string> LevelData::GetTargetsNames() const {
  std::vector<std::string> out;
  if (!targetEditorObject) return out;
  for (const auto& t : targetEditorArray) out.push_back(t.name);
  return out;
}

std::vector<std::string> LevelData::GetSubTargetNames() const {
  std::vector<std::string> out;
  // A null template keeps its place as an empty string, so positions still agree with
  // target.templates.
  for (const auto& t : target.templates) out.push_back(t ? t->name() : std::string());
  return out;
}

std::string LevelData::GetSaveString() const {
  std::string s;
  for (const auto& sub : subTargetsContainers)
    if (sub) s += std::to_string(sub->count) + "/";
  return s;
}

}  // namespace Quillet::Scripts::Level
