/*
 * Publishes the level controller to the rest of the game and answers grid questions about the
 * board being played. Awake sets the shared handle THIS and OnDestroy withdraws it. The row and
 * column helpers reach their board through field(), which picks it from fieldBoards by
 * currentSubLevel, and return empty lists while no board is selected. The match search is a
 * replaceable function that the constructor copies from a class-wide default.
 */
#include "level/LevelManager.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "platform/Engine.h"
#include "platform/Render.h"

#include <algorithm>

namespace Quillet::Scripts::Core {

GD_REGISTER_COMPONENT(LevelManager);

platform::Ref<LevelManager> LevelManager::THIS;
int LevelManager::Score = 0;
platform::GameStateEvents LevelManager::OnMapState, LevelManager::OnEnterGame, LevelManager::OnLevelLoaded,
    LevelManager::OnWaitForTutorial, LevelManager::OnMenuPlay, LevelManager::OnSublevelChanged,
    LevelManager::OnMenuComplete, LevelManager::OnStartPlay, LevelManager::OnWin, LevelManager::OnLose,
    LevelManager::OnTurnEnd, LevelManager::OnCombo;

// The static is created empty on the first call, so a finder can be installed whatever the order
// of static initialisation. Controllers copy it when constructed; installing one later does not
// reach those that already exist.
LevelManager::CombinesFinder& LevelManager::DefaultCombinesFinder() {
  static CombinesFinder finder;
  return finder;
}

LevelManager::LevelManager() : getCombines(DefaultCombinesFinder()) {}
LevelManager::~LevelManager() = default;

void LevelManager::Awake() {
  THIS = this;
  DebugSettings = platform::DebugSettings::Load();
}

// The comparison keeps an older controller, destroyed after a new one has run Awake, from clearing
// the new one's handle.
void LevelManager::OnDestroy() {
  if (THIS.get() == this) THIS.reset();
}

// Sub-levels count from 1: with two boards, 1 gives fieldBoards[0] and 2 gives fieldBoards[1],
// while 0 or 3 gives null.
Level::FieldBoard* LevelManager::field() const {
  const int i = currentSubLevel - 1;
  return (i >= 0 && size_t(i) < fieldBoards.size()) ? fieldBoards[size_t(i)] : nullptr;
}

// Keeps the record's zero-based index in step: value 2 stores index 1. Writing currentSubLevel
// directly would leave the record behind.
void LevelManager::CurrentSubLevel(int value) {
  currentSubLevel = value;
  if (levelData) levelData->currentSublevelIndex = value - 1;
}

std::vector<Items::ItemList> LevelManager::GetCombines(FieldBoard& f, std::vector<Items::ItemList>& allFoundCombines) const {
  if (!getCombines) {
    // Emptied so that the caller does not take lines left from an earlier search for new ones.
    allFoundCombines.clear();
    return {};
  }
  return getCombines(f, allFoundCombines);
}

LevelManager::Square* LevelManager::GetSquare(int col, int row, bool safe) const {
  FieldBoard* f = field();
  return f ? f->GetSquare(col, row, safe) : nullptr;
}

// Cells that are missing or none are skipped, so a position in the result is not a column number.
std::vector<LevelManager::Square*> LevelManager::GetRowSquare(int row) const {
  std::vector<Square*> out;
  if (FieldBoard* f = field())
    for (int col = 0; col < f->fieldData.maxCols; ++col)
      if (Square* s = f->GetSquare(col, row); s && !s->IsNone()) out.push_back(s);
  return out;
}

std::vector<LevelManager::Square*> LevelManager::GetColumnSquare(int col) const {
  std::vector<Square*> out;
  if (FieldBoard* f = field())
    for (int row = 0; row < f->fieldData.maxRows; ++row)
      if (Square* s = f->GetSquare(col, row); s && !s->IsNone()) out.push_back(s);
  return out;
}

// Unlike GetRowSquare, this keeps none cells and adds a null for a square without an item, so
// callers must test each entry.
std::vector<LevelManager::Item*> LevelManager::GetRow(int row) const {
  std::vector<Item*> out;
  if (FieldBoard* f = field())
    for (int col = 0; col < f->fieldData.maxCols; ++col)
      if (Square* s = f->GetSquare(col, row)) out.push_back(s->item);
  return out;
}

std::vector<LevelManager::Item*> LevelManager::GetColumn(int col) const {
  std::vector<Item*> out;
  if (FieldBoard* f = field())
    for (int row = 0; row < f->fieldData.maxRows; ++row)
      if (Square* s = f->GetSquare(col, row)) out.push_back(s->item);
  return out;
}

std::vector<LevelManager::Square*> LevelManager::GetSquaresAroundSquare(Square* square) const {
  std::vector<Square*> out;
  // The square's own field comes first, so neighbours are right even for a square that is not on
  // the current sub-level.
  FieldBoard* f = square && square->field ? square->field : field();
  if (!square || !f) return out;
  out.reserve(9);
  // Yields nine entries with the centre at index 4. For the corner (0, 0), clamping puts the
  // corner itself at indices 0, 1, 3 and 4.
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) out.push_back(f->GetSquare(square->col + dc, square->row + dr, true));
  return out;
}

std::vector<LevelManager::Item*> LevelManager::GetItemsAround8(Square* square) const {
  std::vector<Item*> out;
  // At an edge the clamped block repeats cells, the centre among them; the two tests drop the
  // centre and repeated items.
  for (Square* s : GetSquaresAroundSquare(square))
    if (s && s != square && s->item && std::find(out.begin(), out.end(), s->item) == out.end()) out.push_back(s->item);
  return out;
}

std::vector<LevelManager::Item*> LevelManager::GetItemsAround9(Square* square) const {
  std::vector<Item*> out = GetItemsAround8(square);
  // If a neighbour already supplied the same item, it keeps that earlier place and is not added
  // again.
  if (square && square->item && std::find(out.begin(), out.end(), square->item) == out.end()) out.push_back(square->item);
  return out;
}

void LevelManager::ShowPopupScore(int value, platform::Vector3 pos, int color) {
  if (!showPopupScores || !popupScore) return;
  platform::GameObject* canvas = scene().Find("CanvasScore");
  platform::GameObject* popup = scene().Instantiate(*popupScore, pos, 0, canvas ? &canvas->transform() : nullptr);
  if (!popup) return;
  if (auto* label = popup->GetComponentInChildren<platform::TextLabel>(true)) {
    label->SetText(std::to_string(value));
    // An index outside scoresColors, such as -1, leaves the label's colours alone. The outline
    // list is checked separately: with six colours and four outlines, index 5 changes only the
    // fill.
    if (color >= 0 && size_t(color) < scoresColors.size()) {
      label->color = scoresColors[size_t(color)];
      if (size_t(color) < scoresColorsOutline.size()) label->outlineColor = scoresColorsOutline[size_t(color)];
    }
  }
  popup->transform().SetLocalScale(platform::Vector3::one() / 1.5f);
  platform::Destroy(popup, 0.7f);
}

}  // namespace Quillet::Scripts::Core
