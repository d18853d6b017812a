#pragma once
// Keys and a game controller over the screens (Input's navigation actions: arrows or
// d-pad, Select, Back, Next and Previous).
//
// The KeyNavigation engine module samples the keys right after the interface's pointer,
// before any Update:
// - Back (on its release) goes to ScreenSet::Back: the top-most pop-up closes first (the
//   shown pop-up whose backdrop has the highest sorting order, through its own close
//   button); with none, a selection on the field is dropped, play pauses, and on the map
//   the quit question opens (Home there too). It runs at most once a frame whoever asks.
// - With a pop-up shown, a focus mark (a bright ring) stands on one of its buttons: the
//   pop-up's main button when it opens (Play, Resume, Next, ...), else the first in
//   reading order. Next and Previous walk the buttons in reading order (wrapping), the
//   arrows go to the nearest button that way, Select clicks the marked button as a tap
//   does. The keys are the pop-up's then: the field and the map see none of them.
// - With no pop-up, Next and Previous put the mark on the bar of the screen (the top bar
//   on the map, the pause button and boosters in play) and walk it; past either end the
//   mark leaves the bar, and so does Select once it pressed a bar button. While the mark
//   is on a bar the keys are the bar's.
// - On the map with the keys free, the arrows move a ring over the unlocked levels (up
//   or right to the next level, down or left to the previous one; the first key puts it
//   on the latest level reached) and the view follows; past the last open level Up scrolls
//   the view on over the locked ones. Select opens the ringed level's start.
// - Any pointer press hides the marks; the next key shows them again.
// The field's own cursor and selection are the level controller's (turn/SwapPicker.h);
// it asks KeysTaken() before it reads a key.
#include "menus/Ui.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Object.h"

#include <vector>

namespace Quillet::Scripts::Menus {

class KeyNavigation : public platform::EngineModule {
 public:
  KeyNavigation();
  static KeyNavigation& Instance();
  void OnInput() override;

  // This frame's keys belong to a pop-up or a bar (decided before they acted).
  bool keysTaken() const { return taken_; }
  // The button the focus mark stands on (null when none), and whether the mark shows.
  Ui::Button* focused() const { return focus_.get(); }
  bool markShown() const;
  // The level the map's ring stands on (0 when none).
  int mapLevel() const { return mapLevel_; }

  // The shown pop-up on top, null when none.
  static platform::GameObject* TopPopup();
  // The buttons a pop-up or bar offers to the keys, in reading order.
  static std::vector<Ui::Button*> Buttons(platform::GameObject* scope);

 private:
  platform::GameObject* Bar() const;
  void FocusIn(platform::GameObject* scope, bool fresh);
  void Move(platform::GameObject* scope, int step, platform::Vector2 dir);
  void MapKeys();
  void PlaceMark(platform::GameObject* target, platform::Vector2 size, const char* layer, int order);
  void HideMarks();

  bool taken_ = false;
  bool keyMode_ = false;
  bool onBar_ = false;
  int mapLevel_ = 0;
  platform::Ref<platform::GameObject> scope_;
  platform::Ref<Ui::Button> focus_;
  platform::Ref<platform::GameObject> mark_;
};

// Whether this frame's keys belong to a pop-up or a bar (false without the module).
bool KeysTaken();

}  // namespace Quillet::Scripts::Menus
