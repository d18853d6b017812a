#pragma once
// The tutorial of a level: when the level controller enters the Tutorial state (a level
// whose record carries a tutorial, at the start of its first field), this controller
// finds the move of the level's preset items (the possible-move search, which in this
// state only looks at presets), marks the two items of that swap as the only ones the
// player may use, and shows the hand moving from one onto the other with the
// tutorial's text. The swap that stands ends the state (the level controller enters
// Playing); the hand and the text go with it. Presets that make no move let play go on
// without the tutorial (logged).
#include "level/LevelData.h"
#include "localisation/Texts.h"
#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Object.h"

#include <optional>
#include <string>

namespace Quillet::Scripts::Items { class Item; }

namespace Quillet::Scripts::Core {

class TutorialManager : public platform::Component {
 public:
  static platform::Ref<TutorialManager> THIS;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // The swap the hand shows, cells as (column, row), `from` the item to move; none while
  // no tutorial is shown.
  const std::optional<Level::CellSwap>& Move() const { return move_; }
  // The text shown.
  const std::string& Text() const { return text_.text; }
  // Tutorials shown since this controller was made (tests).
  int shown = 0;

 private:
  void Begin();
  void End();

  std::optional<Level::CellSwap> move_;
  Localization::LocalText text_;
  platform::Ref<Items::Item> from_, to_;
  platform::Subscription<> waitForTutorial_;
};

}  // namespace Quillet::Scripts::Core
