#pragma once
// What the economy shows of the screens, in one place: it opens menus by role (a map tap
// opens the level start, a reward the reward window, a short purse the gem shop) and asks
// for the two dialogs it needs. The screens answer it (menus/EconomyScreens.cpp); the
// economy builds no screen itself. Each call does nothing for a menu that was not built.
#include <functional>
#include <string>
#include <string_view>

namespace platform { class GameObject; }
namespace Quillet::Scripts::Core { class InitScript; }

namespace Quillet::Scripts::Core::economyScreens {

enum class Menu { LevelStart, Reward, LifeShop, GemsShop, PreFailed };

void Show(Menu menu, bool show);
// A menu the economy holds itself (the bonus wheel, the daily reward).
void Show(platform::GameObject* menu, bool show);
bool IsShown(Menu menu);
// Presses the pre-failed menu's "Close" (giving up, with the screens' checks in front);
// false when there is no such button.
bool PressPreFailedClose();
// The rate dialog, hidden: "Rate" calls economy.RateNow(), "Later" hides it.
platform::GameObject* MakeRateDialog(InitScript& economy);
// The stand-in for a rewarded video (under the menus' root): a dark backdrop, its title
// and a "Close" button that calls close.
platform::GameObject* MakeVideoScreen(std::function<void()> close);

}  // namespace Quillet::Scripts::Core::economyScreens
