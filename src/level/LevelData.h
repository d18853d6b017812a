#pragma once
// The level record: limit, colours, star thresholds, the target, and one or more
// playing fields (sub-levels), each a grid of cell descriptions. Records are authored
// content (see docs/level-format.md) and play always works on a copy of the stored
// record (LoadingManager).
#include "level/AssetRef.h"
#include "level/GameTypes.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Template.h"
#include "level/SubTargetContainer.h"
#include "level/Target.h"
#include "level/TargetContainer.h"
#include "level/TargetEditorScriptable.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillet::Scripts::Level {

using TargetScripts::TargetSystem::SubTargetContainer;
using TargetScripts::TargetSystem::Target;
using TargetScripts::TargetSystem::TargetContainer;
using TargetScripts::TargetSystem::TargetEditorScriptable;

// An identity number from a process-wide counter, renewed at construction and at
// every copy (copy construction and copy assignment).
class HashCode {
 public:
  HashCode() : value_(Next()) {}
  HashCode(const HashCode&) : value_(Next()) {}
  HashCode& operator=(const HashCode&) {
    value_ = Next();
    return *this;
  }
  int value() const { return value_; }

 private:
  static int Next();
  int value_;
};

// An item preset on a cell at level start.
class ItemForEditor {
 public:
  // Colour index of the preset item (-1: no colour, as for monsters).
  int Color = 0;
  ItemsTypes ItemType = ItemsTypes::NONE;
  // Editor preview sprite; a non-empty Texture also marks the preset as set.
  std::string Texture;
  // Colour component of the chosen template (editor).
  ColorableRef colors;
  // The item kind component of the chosen template ("ItemSimple", ...; editor).
  std::string ItemInterface;
  // The chosen template (editor).
  platform::TemplatePtr Item;
  // The preset marmalade has fixed targets, on these cells (column, row).
  bool EnableMarmaladeTargets = false;
  std::vector<platform::Vector2Int> TargetMarmaladePositions;

  // A preset counts when Texture is set or ItemType is not NONE.
  bool IsSet() const { return !Texture.empty() || ItemType != ItemsTypes::NONE; }
  // Sets Color; when `colors` is set and has a sprite for that colour, Texture becomes
  // that sprite.
  void SetColor(int color, int currentLevel);
  std::shared_ptr<ItemForEditor> DeepCopy() const { return std::make_shared<ItemForEditor>(*this); }
};

// One cell of a field.
class SquareBlocks {
 public:
  // The cell's base kind; NONE means no cell (a hole in the grid).
  SquareTypes block = SquareTypes::NONE;
  // Layers of `block` stacked (one sub-square each).
  int blockLayer = 0;
  // An obstacle on top of the cell, and its layers.
  SquareTypes obstacle = SquareTypes::NONE;
  int obstacleLayer = 0;
  // x is the column, y the row.
  platform::Vector2Int position{0, 0};
  // The direction items fall in this cell; (0, -1) is down.
  platform::Vector2 direction{0, 0};
  // New items enter the field here.
  bool enterSquare = false;
  bool isEnterTeleport = false;
  // The teleport's exit cell, and the cell whose teleport leads here; (-1, -1) for none.
  platform::Vector2Int teleportCoordinatesLinked{-1, -1};
  platform::Vector2Int teleportCoordinatesLinkedBack{-1, -1};
  // Editor layout only.
  platform::Rect guiRect{};
  // The item preset on this cell at level start, if any. Copies of the cell share it.
  std::shared_ptr<ItemForEditor> item;

  // Field-by-field copy; the item preset is shared, not copied.
  SquareBlocks DeepCopy() const { return *this; }
};

// One playing field (sub-level).
class FieldData {
 public:
  FieldData();

  int subLevel = 0;
  int maxRows = 0;
  int maxCols = 0;
  // Never reshuffled when no move is left.
  bool noRegenLevel = false;
  // Row-major: the cell in row r, column c is element c + r * maxCols.
  std::vector<SquareBlocks> levelSquares;
  int row = 0;
  // Starting countdown of time-bomb items on this field.
  int bombTimer = 15;

  int GetHashCode() const { return hashCode.value(); }
  // A copy with a fresh identity and a new cell array (cells copied, presets shared).
  FieldData DeepCopy() const { return *this; }

 private:
  HashCode hashCode;
};

// A level's tutorial: at level start, play waits in the Tutorial state while a hand shows
// the one move the level's preset items make on the first field, with a text from the
// language files; only that move can be made, then play goes on.
struct TutorialData {
  // Id of the tutorial's text in the language files; -1: the level has no tutorial.
  int text = -1;
  bool IsSet() const { return text >= 0; }
};

// A swap of two neighbouring cells (column, row), `from` being the item to move.
struct CellSwap {
  platform::Vector2Int from{-1, -1}, to{-1, -1};
};

// The first swap (by column, then row; moving right before down) of a preset item with a
// neighbour that lines up three or more preset items of one colour on the field; none
// when the presets make no such move. Holes stop a line; only coloured presets of the
// kinds that match (plain, striped, package, marmalade) count.
std::optional<CellSwap> FindPresetMove(const FieldData& field);

class LevelData {
 public:
  // Fields as authored, no catalogue read (the form records are read into).
  LevelData();
  // Fields as authored, levelNum = currentLevel, Name = "Level " + currentLevel; then
  // LoadTargetObject(). `isPlaying` has no effect.
  LevelData(bool isPlaying, int currentLevel);

  // Display name; rewritten on every load.
  std::string Name;
  // The record most recently loaded by LoadingManager::LoadlLevel, read by the target
  // kinds and counters.
  static std::shared_ptr<LevelData> THIS;
  // Level number, 1-based.
  int levelNum = 0;
  // The sub-levels, played in list order.
  std::vector<FieldData> fields;
  // Catalogue entry of the level's target.
  TargetContainer target;
  // Live target object created from target.name.
  std::shared_ptr<Target> targetObject;
  // Index of `target` in the catalogue (editing only).
  int targetIndex = 0;
  LIMIT limitType = LIMIT::MOVES;
  // Carried with the record; nothing in play depends on it.
  std::vector<int> ingrCountTarget{0, 0};
  // Moves or seconds left.
  int limit = 25;
  // Number of item colours in play.
  int colorLimit = 5;
  int star1 = 100;
  int star2 = 300;
  int star3 = 500;
  // The field creates marmalade items at start.
  bool enableMarmalade = false;
  // Carried with the record; nothing in play depends on it.
  int selectedTutorial = 0;
  // The level's tutorial, on its first field (none by default).
  TutorialData tutorial;
  // Index into `fields` of the field now played.
  int currentSublevelIndex = 0;
  // One per thing to count (shared with targetObject->subTargetContainers).
  std::vector<std::shared_ptr<SubTargetContainer>> subTargetsContainers;

  int GetHashCode() const { return hashCode.value(); }

  // The current field's grid size (0 when there is no current field).
  int maxRows() const;
  void maxRows(int rows);
  int maxCols() const;
  void maxCols(int cols);

  // Loads the catalogue into targetEditorObject and its entries into targetEditorArray.
  void LoadTargetObject();
  // fields[currentSublevelIndex]; null (logged) when there is no such field.
  FieldData* GetField();
  const FieldData* GetField() const;
  // Sets currentSublevelIndex = index and returns fields[index] (null, logged, and the
  // index left alone when out of range).
  FieldData* GetField(int index);
  std::shared_ptr<Target> GetTargetObject() const { return targetObject; }
  // The current field's levelSquares[col + maxCols * row]; null when outside.
  SquareBlocks* GetBlock(int row, int col);
  // GetBlock(vec.y, vec.x): x is the column, y the row.
  SquareBlocks* GetBlock(platform::Vector2Int vec) { return GetBlock(vec.y, vec.x); }

  // A copy for level `level`: every field copied, the catalogue's entry as target, the
  // sub-targets copied, a fresh target object. Loads the catalogue on this record first.
  std::shared_ptr<LevelData> DeepCopy(int level);
  // DeepCopy keeping only the sub-targets that ask for something; each keeps as
  // `color` its position in this record's full list (which is written back here too).
  std::shared_ptr<LevelData> DeepCopyForPlay(int level);
  // Attaches the sub-targets to the target object and initialises it; with none, logs
  // "set <name> more than 0".
  void InitTargetObjects();

  // Marks a freshly coloured item as a target when its tag is a wanted sub-target's.
  void SetItemTarget(platform::GameObject& item);
  // Marks a freshly created block layer as a target when its kind belongs to the
  // target, and counts it on its sub-target. `blockTemplate` is not used.
  void SetSquareTarget(platform::GameObject& sceneObject, SquareTypes _sqType,
                       const platform::TemplatePtr& blockTemplate = nullptr);

  // The templates the target counts: the layers of layered blocks first, then the
  // other templates, in catalogue order.
  std::vector<platform::TemplatePtr> GetSubTargetTemplates() const;
  // The distinct icons of the sub-targets for the target panel.
  std::vector<std::string> GetTargetSprites() const;
  // The same for the level-start menu, where any non-empty extraObject is an icon.
  std::vector<std::string> GetTargetSpriteTemplate() const;

  // Editing (level-authoring tools; the game does not call these).
  FieldData& AddNewField();
  bool RemoveField();
  void SetTarget(int index);
  int GetTargetIndex();
  void SetTargetFromArray();
  std::vector<std::string> GetTargetsNames() const;
  std::vector<std::string> GetSubTargetNames() const;
  // Every sub-target's count followed by "/", in list order ("3/0/5/").
  std::string GetSaveString() const;

  std::shared_ptr<const TargetEditorScriptable> catalogue() const { return targetEditorObject; }

 private:
  HashCode hashCode;
  std::shared_ptr<const TargetEditorScriptable> targetEditorObject;
  std::vector<TargetContainer> targetEditorArray;

  void SetTargetImpl(int index);
};

}  // namespace Quillet::Scripts::Level
