#pragma once
// A world for the online services: an engine, the preference store emptied, the local
// stand-ins of the outside services keeping their files in a fresh folder, the screens
// (with the cloud dialog and the busy indicator) and the start-up component.
#include "http/HttpTestSupport.h"

#include "economy/InitScript.h"
#include "localisation/LocalizationManager.h"
#include "menus/MenuReference.h"
#include "menus/Screens.h"
#include "online/CloudPrefsManager.h"
#include "online/FirebaseEventManager.h"
#include "online/InitGoogleService.h"
#include "online/OnlineScreens.h"
#include "menus/SettingsScreen.h"
#include "online/TarnwickPost.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/OnlineServices.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace online_test {

using platform::PlayerPrefs;
using Quillet::Scripts::Core::InitScript;
using Quillet::Scripts::Menus::MenuReference;
using Quillet::Scripts::Online::CloudPrefsManager;
using Quillet::Scripts::Online::FirebaseEventManager;
using Quillet::Scripts::Online::InitGoogleService;
using Quillet::Scripts::Online::TarnwickPost;
namespace fs = std::filesystem;

struct OnlineWorldOptions {
  std::string network = "lan";
  bool signIn = true;
  bool screens = true;
  bool services = true;   // the start-up component
};

struct OnlineWorld {
  http_test::TempDir dir;
  std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
  platform::OnlineClients clients;
  platform::LocalGameServices* games = nullptr;
  platform::LocalAuthService* auth = nullptr;
  int reloads = 0;
  platform::LogCapture log;

  explicit OnlineWorld(OnlineWorldOptions o = {}) {
    platform::Resources::SetRoot(GD_CONTENT_DIR);
    PlayerPrefs::DeleteAll();
    Quillet::Scripts::Localization::LocalizationManager::_dic.clear();
    platform::OnlineClientSettings s;
    s.network = o.network;
    s.signIn = o.signIn;
    clients = platform::OnlineClients::Make(s, dir.path());
    games = static_cast<platform::LocalGameServices*>(clients.gameServices.get());
    auth = static_cast<platform::LocalAuthService*>(clients.auth.get());
    platform::OnlineClients::Set(clients);
    CloudPrefsManager::LoadScene = [this](const std::string& name) {
      if (name == "game") ++reloads;
    };
    if (o.screens) Quillet::Scripts::Menus::BuildScreens(engine->scene());
    if (o.services) engine->scene().CreateObject("InitGoogleService")->AddComponent<InitGoogleService>();
  }
  ~OnlineWorld() {
    engine.reset();
    CloudPrefsManager::LoadScene = nullptr;
    InitScript::ReportPurchase = nullptr;
    InitScript::ReportLevelEnd = nullptr;
    platform::OnlineClients::Set({});
  }

  void Frames(int n) { engine->RunFrames(n); }
  CloudPrefsManager& cloud() { return *CloudPrefsManager::Instance; }
  MenuReference& menus() { return MenuReference::Get(); }
  bool DialogShown() { return MenuReference::IsShown(menus().CloudPrefs); }
  bool LoadingShown() { return MenuReference::IsShown(menus().Loading); }
  std::string Dialog() { return Quillet::Scripts::Online::onlineScreens::DialogText(); }

  // Signs the local account in (as the silent sign-in at start does) and lets it settle.
  void SignIn() {
    cloud().SignIn();
    Frames(3);
  }

  // The events of the analytics file, one JSON object a line.
  std::vector<nlohmann::json> Events() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir.path() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }
};

// The stars and score keys of level number k.
inline std::string StarsKey(int k) { return InitScript::GetLevelKey(k); }
inline std::string ScoreKey(int k) { return InitScript::GetScoreKey(k); }

}  // namespace online_test
