/*
 * Starts the online services and owns their controllers for the whole run. Awake builds them and
 * installs the economy's analytics hooks, Start uses the network if there is any, and OnDestroy
 * takes everything down again.
 */
#include "online/InitGoogleService.h"

#include "economy/InitScript.h"
#include "map/LevelsMap.h"
#include "online/CloudPrefsManager.h"
#include "online/FirebaseEventManager.h"
#include "online/TarnwickPost.h"
#include "level/PrefKeys.h"
#include "platform/Log.h"
#include "platform/OnlineServices.h"
#include "platform/PlayerPrefs.h"
#include "platform/Scene.h"
#include "platform/Template.h"

namespace Quillet::Scripts::Online {

platform::Ref<InitGoogleService> InitGoogleService::THIS;

// Constructor and destructor are defined here because the header only forward-declares the three
// controllers, and unique_ptr needs their full types to delete them.
InitGoogleService::InitGoogleService() = default;
InitGoogleService::~InitGoogleService() = default;

void InitGoogleService::Awake() {
  if (THIS && THIS.get() != this) {
    duplicate_ = true;
    platform::Destroy(&gameObject());
    return;
  }
  THIS = this;
  scene().DontDestroyOnLoad(&gameObject());

  firebase_ = std::make_unique<FirebaseEventManager>();
  firebase_->InitFirebaseEventManaget();
  cloud_ = std::make_unique<CloudPrefsManager>();
  cloud_->InitGooglePlayService();
  tarnwick_ = std::make_unique<TarnwickPost>();
  tarnwick = tarnwick_.get();
  tarnwick_->InitTarnwick();
  // Read now, before the economy controller (made after this one) marks the first launch.
  lauchedAtStart_ = Prefs::Lauched().Get();

  // The hooks look Instance up at call time and answer false without a controller.
  Core::InitScript::ReportPurchase = [](const std::string& product, const std::string& price) {
    return FirebaseEventManager::Instance && FirebaseEventManager::Instance->Event_Purchase(product, price);
  };
  Core::InitScript::ReportLevelEnd = [] {
    Map::LevelsMap* map = Map::LevelsMap::_instance.get();
    if (map && FirebaseEventManager::Instance)
      FirebaseEventManager::Instance->Event_LevelEnd(std::to_string(map->GetLastestReachedLevel()));
  };
}

void InitGoogleService::Start() {
  // A duplicate never built its controllers, so cloud_ and tarnwick_ are null here.
  if (duplicate_) return;
  if (platform::OnlineClients::Current().device->internetReachability() == platform::NetworkReachability::NotReachable) {
    platform::Log::Info("online services: no network; no sign-in and no tracking post in this run");
    return;
  }
  if (!cloud_->IsLogin()) cloud_->SignIn();
  // A stored flag of 1 sends kind 2, and 0 sends kind 1.
  tarnwick_->SendDataToService(lauchedAtStart_ != 0 ? 2 : 1);
}

void InitGoogleService::OnDestroy() {
  if (duplicate_ || THIS.get() != this) return;
  THIS.reset();
  // The static hooks are cleared before the controllers, which go in reverse order of creation.
  Core::InitScript::ReportPurchase = nullptr;
  Core::InitScript::ReportLevelEnd = nullptr;
  tarnwick = nullptr;
  tarnwick_.reset();
  cloud_.reset();
  firebase_.reset();
}

}  // namespace Quillet::Scripts::Online
