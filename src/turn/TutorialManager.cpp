/*
 * Runs a level's tutorial from the controller's OnWaitForTutorial event until the game state
 * leaves Tutorial. Begin finds the move, marks its two items as usable and shows the hand; Update
 * watches the state and calls End, which undoes all of that. A set move_ is the sign that a
 * tutorial is showing, and both Update and OnDestroy rely on it.
 */
#include "turn/TutorialManager.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "localisation/Texts.h"
#include "matching/AI.h"
#include "platform/Log.h"
#include "turn/LevelManager.h"
#include "turn/LevelScreens.h"

#include <cmath>

namespace Quillet::Scripts::Core {

platform::Ref<TutorialManager> TutorialManager::THIS;

void TutorialManager::Awake() {
  // A second instance removes itself before it subscribes, so one event does not start two
  // tutorials.
  if (THIS && THIS.get() != this) {
    platform::Destroy(&gameObject());
    return;
  }
  THIS = this;
  platform::Ref<TutorialManager> self(this);
  waitForTutorial_ = platform::Subscription<>(LevelManager::OnWaitForTutorial, [self] {
    if (self) self->Begin();
  });
}

void TutorialManager::OnDestroy() {
  waitForTutorial_.Reset();
  // A duplicate being destroyed must neither clear THIS nor hide the hand of the instance in
  // charge.
  if (THIS.get() == this) {
    if (move_) screens::HideTutorial();
    THIS.reset();
  }
}

void TutorialManager::Begin() {
  LevelManager* lm = LevelManager::THIS.get();
  if (!lm || lm->gameStatus() != GameState::Tutorial) return;
  Level::FieldBoard* field = lm->field();
  const bool has = lm->levelData && lm->levelData->tutorial.IsSet();
  // The move: the possible-move search's, which in this state sees the presets only; a
  // world without the search takes the first preset move of the record's field.
  Items::Item* from = nullptr;
  Items::Item* to = nullptr;
  if (has && field) {
    if (AI* ai = AI::THIS.get()) {
      if (ai->FindMoveNow() && ai->TipItem() && ai->TipItem()->square) {
        from = ai->TipItem();
        // Rounded rather than cut, so 0.999 still counts as one cell. With the item at column 3,
        // row 5 and d = (0, 1), the target is column 3, row 4.
        const platform::Vector3 d = ai->vDirection;
        // The search's "up" is toward the row above.
        Blocks::Square* s = field->GetSquare(from->square->col + int(std::lround(d.x)),
                                             from->square->row - int(std::lround(d.y)));
        to = s ? s->item : nullptr;
      }
    } else if (auto m = Level::FindPresetMove(field->fieldData)) {
      Blocks::Square* a = field->GetSquare(m->from.x, m->from.y);
      Blocks::Square* b = field->GetSquare(m->to.x, m->to.y);
      from = a ? a->item : nullptr;
      to = b ? b->item : nullptr;
    }
  }
  if (!from || !to || !from->square || !to->square) {
    if (has)
      platform::Log::Warn("level {}: the tutorial's preset items make no move; play goes on without it",
                          lm->currentLevel);
    // Every failed search has to leave the Tutorial state here, as no swap would be marked to end
    // it.
    lm->gameStatus(GameState::Playing);
    return;
  }
  from->tutorialUsableItem = true;
  to->tutorialUsableItem = true;
  from_ = from;
  to_ = to;
  lm->tutorialTime = true;
  move_ = Level::CellSwap{{from->square->col, from->square->row}, {to->square->col, to->square->row}};
  text_ = Localization::Tr(lm->levelData->tutorial.text);
  ++shown;
  screens::ShowTutorial(text_, from->square->WorldPosition(), to->square->WorldPosition());
}

void TutorialManager::End() {
  // Either item may be gone by now, the swap having possibly destroyed it, so each reference is
  // tested first.
  for (Items::Item* it : {from_.get(), to_.get()})
    if (it) it->tutorialUsableItem = false;
  from_.reset();
  to_.reset();
  move_.reset();
  if (LevelManager* lm = LevelManager::THIS.get()) lm->tutorialTime = false;
  screens::HideTutorial();
}

void TutorialManager::Update() {
  // The state leaves Tutorial when the swap stands (or a menu moves the game on).
  if (move_ && LevelManager::GetGameStatus() != GameState::Tutorial) End();
}

}  // namespace Quillet::Scripts::Core
