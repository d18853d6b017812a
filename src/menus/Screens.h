#pragma once
// The screens around a level, built on the interface toolkit (Ui.h) behind the roles of
// MenuReference: level start, the in-game panel, pause, pre-failed, failed, complete,
// banners and praise words, the map's top bar, the shops and the purchase confirmation.
//
// BuildScreens(scene) makes the menu registry when there is none and fills every role's
// object; each screen refreshes its content whenever it is shown. Buttons are MenuButton
// children named after what they do, so MenuReference::Press(menu, name) works headless:
//   MenuPlay        "Play", "Close"
//   Pause           "Resume", "Restart", "Map", "Sound" and "Music" (toggles), "Close"
//   PreFailed       "Continue" (for gems; opens the gem shop when they are short), "Close"
//   MenuFailed      "Retry", "Map"
//   MenuComplete    "Next", "Map"
//   GemsShop        "Pack1".."Pack6", "Close"   (the store asks for the confirmation)
//   LifeShop        "Refill" (for gems), "Video" (a rewarded video: one life), "Close"
//   Boosts shop     "Boost_<Kind>" (one per booster), "Close"   (ScreenSet::boostShop)
//   Confirm         "Yes", "No"                                (ScreenSet::confirm)
//   Reward          "Close"
//   In-game panel   "PauseButton"                              (ScreenSet::hud)
//   Map bar         "Gems", "Lives", "Boosts", "SettingsButton"     (ScreenSet::mapBar)
// The settings screen, the cloud dialog, the busy indicator and the quit confirmation
// are in SettingsScreen.h.
// The level controller wires "Play" (start the level), "Continue" (add moves, back to
// play) and "Close" of PreFailed (give up); the screens put their checks in front of those
// (a life to play, the gems to continue) and keep the controller's action.
#include <utility>  // before Events.h, which uses std::exchange

#include "economy/InitScript.h"
#include "level/GameTypes.h"
#include "level/PrefKeys.h"
#include "menus/Ui.h"
#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform { class Scene; }

namespace Quillet::Scripts::Menus {

// Booster prices in gems (for one), and the boosters the shop sells, in shop order.
int BoostPrice(BoostType type);
const std::vector<BoostType>& ShopBoosts();

// The limit counter warns (red, a beat per step, the "lowLimit" sound once on the way
// down) at this many moves or seconds left, or fewer.
inline constexpr int kLowMoves = 5;
inline constexpr int kLowSeconds = 10;
inline constexpr const char* kLowLimitSound = "lowLimit";
bool LimitIsLow(LIMIT type, int limit);
// Breaks a text into lines of at most `width` characters at blanks.
Localization::LocalText WrapText(const Localization::LocalText& text, size_t width);
// Stores the "Sound" or "Music" switch and applies both to the mixer.
void StoreAudioSwitch(const Prefs::IntKey& key, bool on);

class ScreenSet : public platform::Component {
 public:
  static platform::Ref<ScreenSet> THIS;

  platform::Ref<platform::GameObject> hud, mapBar, boostShop, confirm, wheel;
  // The tutorial's text panel and hand (TutorialScreen.cpp).
  platform::Ref<platform::GameObject> tutorialPanel, tutorialHand;
  // The quit confirmation (SettingsScreen.h).
  platform::Ref<platform::GameObject> exitPanel;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // The player's store, as the economy controller (InitScript) keeps it: the screens
  // only read it and call the economy's operations (with none, nothing is spent).
  static int Gems();
  static int Lives();
  static int CapOfLife();
  static void SpendGems(int n);
  static void SpendLife();
  static int BoostCount(BoostType t);

  // Opens the level start of `level` the way a map tap does (stores "OpenLevel", loads
  // the record for the menu, raises OnMenuPlay, shows MenuPlay). False when the level
  // cannot be loaded.
  static bool OpenLevelStart(int level);
  // Asks the player to confirm `question`; "Yes" runs `onYes`, "No" (or the back key)
  // `onNo`. A new question replaces an open one (whose answers are dropped).
  // The buttons read `yes` and `no` (empty: "Buy" and "Close").
  static void Confirm(const Localization::LocalText& question, std::function<void()> onYes,
                      std::function<void()> onNo = {}, const Localization::LocalText& yes = {},
                      const Localization::LocalText& no = {});
  // Shows the shop (hiding the other shops).
  static void ShowShop(platform::GameObject* shop);
  // Whether any pop-up menu (not the in-game panel or the map bar) is shown.
  static bool AnyMenuShown();
  // The back key: the top-most pop-up closes through its own close button (one with
  // none, such as the failed or complete screen, keeps it); with none, a selection on
  // the field is dropped, else play pauses, and on the bare map the quit question opens.
  // Runs at most once a frame (the level controller's back binding and the screens may
  // both ask). True when it did something.
  static bool Back();
  // Every pop-up with the button the back key presses on it (empty: none), roughly from
  // the top: the loading screen, the quit question, the confirmation, the cloud dialog,
  // the reward, the settings, the shops, the wheel, the daily reward, the pause, the
  // level start, the pre-failed, failed and complete screens.
  static void ForEachPopup(const std::function<void(platform::GameObject*, std::string_view back)>& f);

 private:
  void OfferDaily();
  bool dailyOffered_ = false;
  float mapIdle_ = 0;
  uint64_t backFrame_ = ~uint64_t(0);
  bool backDone_ = false;
  // A purchase of the local store waiting for the player: the confirm screen asks.
  void AskForPendingPurchase();

 public:
  // The reward screen's content, from the economy's reward icon.
  platform::Subscription<const Core::RewardIconInfo&> rewardShown_;
};

// Builds (once) the menu registry, the screens and their root canvas in the scene.
ScreenSet& BuildScreens(platform::Scene& scene);
// The tutorial's text panel and hand, hidden until the level controller's tutorial
// shows them (turn/LevelScreens.h).
void BuildTutorialScreen(platform::Scene& scene, ScreenSet& set);

}  // namespace Quillet::Scripts::Menus
