#pragma once
// What the level controller shows of the screens around a level, in one place. The
// screens answer it (menus/LevelScreens.cpp, the tutorial menus/TutorialScreen.cpp), so the controller names no screen; each
// call does nothing for a screen that was not built (a headless run without screens).
#include "localisation/Texts.h"
#include "platform/Math.h"

#include <string>

namespace Quillet::Scripts::Core {
class LevelManager;
}

namespace Quillet::Scripts::Core::screens {

enum class Menu { LevelStart, Failed, Complete, PreCompleteBanner, Pause };

// The level start's "Play" (start the level) and the pre-failed menu's "Continue" (go on)
// and "Close" (give up) call these controller actions; the screens put their checks in
// front (a life to play, the gems to go on).
void Wire(LevelManager& lm);
void Show(Menu menu, bool show);
// The pre-failed menu, in its out-of-moves form or in the form after a bomb went off.
void ShowPreFailed(bool bomb);
// Whether the pre-failed menu shows the bomb form (going on then winds the bombs back).
bool PreFailedIsBomb();
// The tutorial's hand, moving from one world point onto the other again and again, and
// its text above the field; hidden again by HideTutorial.
void ShowTutorial(const Localization::LocalText& text, platform::Vector3 from, platform::Vector3 to);
void HideTutorial();
// Whether the pointer's press belongs to a button or a pop-up rather than to the field.
bool PointerConsumed();
// Whether this frame's keys belong to a pop-up or a bar button rather than to the field.
bool KeysTaken();
// The back key: the top pop-up closes first; with none, play pauses (at most once a frame).
void Back();
// Points scored at a world point, shown rising over the field (colour: the item colour
// that scored, another value for bonuses and blocks). Nothing without the screens.
void ShowScore(int value, float x, float y, int color);

// The share of the view that the panels of play (the top bar, the booster bar) and the
// screen's safe area take at the top, at the bottom and at each side, as fractions of the
// view's height and width, for a view of `aspect` (width / height). The field is fitted
// into what is left.
struct ViewMargins {
  float top = 0, bottom = 0, side = 0;
};
ViewMargins PlayMargins(float aspect);

}  // namespace Quillet::Scripts::Core::screens
