#pragma once
// A small world for the economy: a preference file in a fresh folder, a wall clock the
// test sets, an engine, and the economy controller made with the settings the test wants
// (the object is made inactive, the fields set, then it is activated, so start-up sees
// them).
#include "prefs/PrefsTestSupport.h"

#include "economy/InitScript.h"
#include "economy/LIFESAddCounter.h"
#include "economy/ServerTime.h"
#include "economy/Store.h"
#include "game/World.h"
#include "turn/LevelManager.h"
#include "menus/MenuReference.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace economy_test {

using Quillet::Scripts::BoostType;
using Quillet::Scripts::GameState;
using Quillet::Scripts::RewardsType;
using Quillet::Scripts::Core::InitScript;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::GUI::LIFESAddCounter;
using Quillet::Scripts::Menus::MenuReference;
using Quillet::Scripts::System::DateTime;
using Quillet::Scripts::System::ServerTime;
using platform::PlayerPrefs;

inline DateTime At(int y, int mo, int d, int h, int mi, int s) { return *DateTime::FromCivil({y, mo, d, h, mi, s}); }

using prefs_test::TempDir;

class EconomyWorld {
 public:
  TempDir dir;
  std::filesystem::path prefsFile = dir / "prefs.db";
  DateTime now = At(2030, 5, 6, 12, 0, 0);
  std::unique_ptr<platform::Engine> engine;

  // `openPrefs` false: the test opens the preference file itself (a damaged one, say).
  explicit EconomyWorld(bool openPrefs = true) {
    platform::Resources::SetRoot(GD_CONTENT_DIR);
    glimmerdale::game::ResetClassWideValues();
    ServerTime::SetWallClock([this] { return now; });
    if (openPrefs) PlayerPrefs::Open(prefsFile);
    engine = std::make_unique<platform::Engine>();
  }
  ~EconomyWorld() {
    engine.reset();  // the controller's last storing point runs on the open store
    PlayerPrefs::Close();
    ServerTime::SetWallClock({});
    glimmerdale::game::ResetClassWideValues();
  }

  // A player who launched before: these values are in the store.
  void Returning(int gems, int lives, float restLifeTimer = 0, const std::string& dateOfExit = "") {
    PlayerPrefs::SetInt("Lauched", 1);
    PlayerPrefs::SetInt("Gems", gems);
    PlayerPrefs::SetInt("Lifes", lives);
    PlayerPrefs::SetFloat("RestLifeTimer", restLifeTimer);
    if (!dateOfExit.empty()) PlayerPrefs::SetString("DateOfExit", dateOfExit);
  }

  InitScript* Economy(const std::function<void(InitScript&)>& settings = {}) {
    platform::GameObject* go = engine->scene().CreateObject("InitScript");
    go->SetActive(false);
    auto* e = go->AddComponent<InitScript>();
    if (settings) settings(*e);
    go->SetActive(true);
    return e;
  }

  // A lives counter with its label.
  LIFESAddCounter* Counter() {
    platform::GameObject* go = engine->scene().CreateObject("LivesCounter");
    go->AddComponent<platform::TextLabel>();
    return go->AddComponent<LIFESAddCounter>();
  }

  // Steps until the clock has its time (it reports one frame after its answer).
  bool ClockReady() {
    return engine->RunUntil([] { return ServerTime::THIS && ServerTime::THIS->dateReceived; }, 5.f);
  }
};

}  // namespace economy_test
