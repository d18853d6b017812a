#pragma once
// A tour of every screen of the game in a real SDL window (the offscreen driver) of a
// given shape and language: the map, its pop-ups, a level's start, play and every screen
// around it. Each stop is drawn by the SDL renderer, whose record of drawn texts (label,
// text, what was drawn of it, its bounds and its box in pixels) is handed to the caller
// with the scene still standing, so a check can look at the labels and the sprites too.
// With GD_SCREENS_DIR set, each stop is also saved there as <shape>-<language>-<stop>.png.
#include "economy/InitScript.h"
#include "economy/ServerTime.h"
#include "economy/Store.h"
#include "localisation/Texts.h"
#include "game/World.h"
#include "level/PrefKeys.h"
#include "localisation/CrosssceneData.h"
#include "menus/MenuReference.h"
#include "menus/Screens.h"
#include "menus/SettingsScreen.h"
#include "menus/Ui.h"
#include "platform/Atlas.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "turn/LevelManager.h"
#include "turn/LevelScreens.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tour {

using Quillet::Scripts::GameState;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::Localization::SystemLanguage;
using Quillet::Scripts::Menus::MenuReference;
using Quillet::Scripts::Menus::ScreenSet;
namespace Ui = Quillet::Scripts::Menus::Ui;

struct Shape {
  int width = 0, height = 0;
  platform::Camera::Insets safeArea{};
  std::string name;   // "443x960", "443x960-notch"
};

// The shapes every screen must fit: the tallest phone (9:21), a tall phone (about 9:19.5),
// the 9:16 phone, a 3:4 tablet and a landscape window; and the tall phone with a notch and
// a gesture bar.
inline std::vector<Shape> Shapes() {
  return {{411, 960, {}, "411x960"},
          {443, 960, {}, "443x960"},
          {540, 960, {}, "540x960"},
          {768, 1024, {}, "768x1024"},
          {960, 540, {}, "960x540"},
          {443, 960, {0, 44, 0, 30}, "443x960-notch"}};
}

inline std::string NameOf(SystemLanguage l) { return l == SystemLanguage::German ? "German" : "English"; }

// One stop of the tour as it was drawn.
struct Stop {
  std::string name;
  const std::vector<platform::DrawnText>* texts = nullptr;
};

// The game in a hidden window of one shape and language. Only one may exist at a time.
class TourWorld {
 public:
  TourWorld(const Shape& shape, SystemLanguage language) : shape_(shape), language_(language) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    platform::Resources::SetRoot(GD_CONTENT_DIR);
    video_ = std::make_unique<platform::sdl::SdlVideo>();
    if (!video_->ok()) return;
    std::string error;
    window_ = platform::sdl::Window::Open({.title = "tour", .width = shape.width, .height = shape.height}, error);
    if (!window_) return;
    platform::Camera::SetScreenSize(shape.width, shape.height);
    platform::Input::SetScreenSize(shape.width, shape.height);
    platform::Camera::SetSafeArea(shape.safeArea);
    Quillet::Scripts::Localization::CrosssceneData::selectedLanguage = language;

    data_ = std::filesystem::temp_directory_path() / ("gd-tour-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data_);
    glimmerdale::game::WorldOptions wo;
    wo.seed = 11;
    wo.data = data_;
    wo.online = false;
    world_ = std::make_unique<glimmerdale::game::World>(wo);
    // Enough of everything that every shop and offer shows its usual face, and the day's
    // reward claimed so that it does not open over the map by itself.
    Quillet::Scripts::Prefs::DateReward().Set(Quillet::Scripts::System::ServerTime::LocalNow().ToString());
    renderer_ = std::make_unique<platform::sdl::SdlRenderer>(window_->renderer());
    Run(20);
  }
  ~TourWorld() {
    renderer_.reset();
    world_.reset();
    window_.reset();
    video_.reset();
    platform::Camera::SetSafeArea({});
    Quillet::Scripts::Localization::CrosssceneData::selectedLanguage.reset();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }
  TourWorld(const TourWorld&) = delete;
  TourWorld& operator=(const TourWorld&) = delete;

  bool ok() const { return world_ != nullptr; }
  platform::Engine& engine() { return world_->engine(); }
  glimmerdale::game::World& world() { return *world_; }
  const Shape& shape() const { return shape_; }
  platform::sdl::SdlRenderer& renderer() { return *renderer_; }

  void Run(int frames) { engine().RunFrames(frames); }
  bool RunUntil(const std::function<bool()>& done, float seconds = 20.f) { return engine().RunUntil(done, seconds); }

  // Draws the scene as it stands now and returns the drawn texts; saves the picture when
  // GD_SCREENS_DIR is set.
  const std::vector<platform::DrawnText>& Draw(const std::string& stop) {
    renderer_->Draw(engine());
    if (const char* dir = std::getenv("GD_SCREENS_DIR"); dir && *dir) {
      platform::sdl::Pixels px;
      if (platform::sdl::ReadPixels(window_->renderer(), px)) {
        std::filesystem::create_directories(dir);
        platform::sdl::SavePixels(
            px, (std::filesystem::path(dir) / (shape_.name + "-" + NameOf(language_) + "-" + stop + ".png")).string());
      }
    }
    return renderer_->drawnTexts();
  }

 private:
  Shape shape_;
  SystemLanguage language_;
  std::filesystem::path data_;
  std::unique_ptr<platform::sdl::SdlVideo> video_;
  std::unique_ptr<platform::sdl::Window> window_;
  std::unique_ptr<glimmerdale::game::World> world_;
  std::unique_ptr<platform::sdl::SdlRenderer> renderer_;
};

inline platform::GameObject* Role(platform::Ref<platform::GameObject> MenuReference::*role) {
  return (MenuReference::Get().*role).get();
}

inline void Show(platform::GameObject* menu, bool show) { MenuReference::ShowMenu(menu, show); }

// Visits every screen in turn and calls `visit` on each once it stands (a few frames after
// opening, so pop-ups have finished appearing). False at the first screen that cannot be
// reached, with the reason in `why`.
inline bool Visit(TourWorld& w, const std::function<void(const Stop&)>& visit, std::string& why) {
  auto stop = [&](const std::string& name, int frames = 40) {
    w.Run(frames);
    visit({name, &w.Draw(name)});
  };
  ScreenSet* set = ScreenSet::THIS.get();
  if (!set) return why = "no screens", false;
  Quillet::Scripts::Core::InitScript* economy = Quillet::Scripts::Core::InitScript::Instance.get();
  if (!economy) return why = "no economy controller", false;
  economy->AddGems(500);
  economy->SpendLife(2);  // the life shop offers a refill

  if (!w.RunUntil([] { return LevelManager::GetGameStatus() == GameState::Map; }))
    return why = "the map did not open", false;
  stop("map");
  Show(Role(&MenuReference::Daily), true);
  stop("daily-reward");
  Show(Role(&MenuReference::Daily), false);
  Show(set->wheel.get(), true);
  stop("bonus-wheel");
  Show(set->wheel.get(), false);
  ScreenSet::ShowShop(Role(&MenuReference::GemsShop));
  stop("gems-shop");
  ScreenSet::ShowShop(Role(&MenuReference::LifeShop));
  stop("refill-lives");
  Show(Role(&MenuReference::LifeShop), false);
  ScreenSet::ShowShop(set->boostShop.get());
  stop("booster-shop");
  if (!MenuReference::Press(set->boostShop.get(), "Boost_Bomb")) return why = "the bomb's button", false;
  stop("buy-booster");
  MenuReference::Press(set->confirm.get(), "No");
  Show(set->boostShop.get(), false);
  // What the wheel shows for a booster won.
  Quillet::Scripts::Core::RewardIconInfo gift;
  gift.picture = "booster_Bomb";
  gift.title = Quillet::Scripts::Localization::Tr(Quillet::Scripts::Localization::TextId::GotBooster);
  gift.text = Quillet::Scripts::Shop::BoostTitle(Quillet::Scripts::BoostType::Bomb);
  Quillet::Scripts::Core::InitScript::OnRewardIcon.Raise(gift);
  Show(Role(&MenuReference::Reward), true);
  stop("reward");
  Show(Role(&MenuReference::Reward), false);
  MenuReference::OpneMenu(Role(&MenuReference::Settings));
  stop("settings");
  Show(Role(&MenuReference::Settings), false);
  Show(Role(&MenuReference::CloudPrefs), true);
  stop("sign-in");
  Show(Role(&MenuReference::CloudPrefs), false);
  Show(set->exitPanel.get(), true);
  stop("exit");
  Show(set->exitPanel.get(), false);

  // Level 1 begins with its tutorial; the way back to the map from it is the pause's.
  if (!ScreenSet::OpenLevelStart(1)) return why = "level 1's start", false;
  stop("level-start");
  if (!MenuReference::Press(Role(&MenuReference::MenuPlay), "Play")) return why = "the level start's Play", false;
  if (!w.RunUntil([] { return LevelManager::GetGameStatus() == GameState::Tutorial; }))
    return why = "level 1's tutorial did not begin", false;
  stop("tutorial");
  Show(Role(&MenuReference::Pause), true);
  w.Run(2);
  if (!MenuReference::Press(Role(&MenuReference::Pause), "Map") || !MenuReference::Press(set->confirm.get(), "Yes"))
    return why = "the way from the tutorial to the map", false;
  if (!w.RunUntil([] { return LevelManager::GetGameStatus() == GameState::Map; }))
    return why = "the map after the tutorial", false;
  w.Run(30);
  if (!ScreenSet::OpenLevelStart(2)) return why = "level 2's start", false;
  w.Run(5);
  if (!MenuReference::Press(Role(&MenuReference::MenuPlay), "Play")) return why = "level 2's Play", false;
  if (!w.RunUntil([] { return LevelManager::GetGameStatus() == GameState::Playing; }))
    return why = "play did not begin", false;
  stop("play", 10);
  Show(Role(&MenuReference::Pause), true);
  stop("pause");
  Show(Role(&MenuReference::Pause), false);
  ScreenSet::ShowShop(set->boostShop.get());
  stop("booster-shop-in-play");
  Show(set->boostShop.get(), false);
  Quillet::Scripts::Core::screens::ShowPreFailed(false);
  stop("out-of-moves");
  Show(Role(&MenuReference::PreFailedMenu), false);
  Show(Role(&MenuReference::MenuFailed), true);
  stop("level-failed");
  Show(Role(&MenuReference::MenuFailed), false);
  Show(Role(&MenuReference::PreCompleteBanner), true);
  stop("complete-banner", 5);
  Show(Role(&MenuReference::PreCompleteBanner), false);
  Show(Role(&MenuReference::MenuComplete), true);
  stop("level-complete");
  Show(Role(&MenuReference::MenuComplete), false);
  return true;
}

}  // namespace tour
