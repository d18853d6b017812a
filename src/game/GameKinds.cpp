#include "menus/SettingsScreen.h"
#include "online/CloudPrefsManager.h"
#include "platform/OnlineServices.h"
#include "game/World.h"

#include "economy/InitScript.h"
#include "economy/LIFESAddCounter.h"
#include "economy/Store.h"
#include "level/LevelData.h"
#include "map/LevelsMap.h"
#include "turn/LevelManager.h"

namespace glimmerdale::game {

void RegisterGameKinds() {
  static bool done = false;
  if (done) return;
  done = true;
}

void ResetClassWideValues() {
  using Quillet::Scripts::Core::InitScript;
  using Quillet::Scripts::Core::LevelManager;
  LevelManager::Score = 0;
  LevelManager::Economy = {};
  LevelManager::LevelSource = nullptr;
  LevelManager::BombExpired = nullptr;
  Quillet::Scripts::Level::LevelData::THIS.reset();
  Quillet::Scripts::Map::LevelsMap::PointerOverUi = nullptr;
  InitScript::openLevel = 0;
  InitScript::RestLifeTimer = 0;
  InitScript::DateOfExit.clear();
  InitScript::Gems = 0;
  InitScript::waitedPurchaseGems = 0;
  InitScript::lifes = 0;
  InitScript::levelsCount = 0;
  InitScript::openNextLevel = false;
  InitScript::ReportPurchase = nullptr;
  InitScript::ReportLevelEnd = nullptr;
  InitScript::OpenURL = nullptr;
  Quillet::Scripts::Online::CloudPrefsManager::LoadScene = nullptr;
  Quillet::Scripts::Menus::Exit::QuitApplication = nullptr;
  platform::OnlineClients::Set({});
  Quillet::Scripts::Shop::SetStore(nullptr);
  Quillet::Scripts::Shop::SetRewardedVideo(nullptr);
}

}  // namespace glimmerdale::game
