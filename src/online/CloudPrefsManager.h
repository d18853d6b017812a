#pragma once
// The cloud save: the player's progress (first-launch flag, gems, boosters, per-level
// stars and scores) copied from the preference store into one saved game of the game
// services and back, as one text record of "|"-terminated decimal fields:
//
//   Lauched|Gems|ExtraMoves|Packages|Stripes|ExtraTime|Bomb|MulticolorCandy|ExplodeArea|
//   Marmalade|None|R|stars 0|score 0|...|stars R-1|score R-1|
//
// R is the latest reached level of the map; the entries run from level number 0 to R - 1.
// Lives, "FreeMove", sound settings, the wheel and daily keys are not carried.
//
// A record read back is validated as a whole before anything is written (every field a
// decimal integer, 12 + 2N fields, the final "|"); a good one is written in one
// preference-store transaction, a bad one changes nothing and the player is told.
//
// The dialogs go through onlineScreens (OnlineScreens.h): the cloud dialog and the busy
// indicator. Everything runs on the
// main thread; the game services deliver their completions there.
#include <utility>  // before Events.h, which uses std::exchange

#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/OnlineServices.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet::Scripts::Online {

// ---- The record ----------------------------------------------------------------------------
// The keys of fields 0 to 10, in order.
const std::array<const char*, 11>& CloudRecordKeys();

struct CloudRecord {
  std::array<int, 11> values{};                 // under CloudRecordKeys(), in order
  std::vector<std::pair<int, int>> levels;      // stars and score of level number k
};

// The record text from the preference store, with R = `reached` level entries.
std::string BuildCloudRecord(int reached);
// The whole record checked; nothing (with the reason in `why`) when it is not a record.
std::optional<CloudRecord> ParseCloudRecord(std::string_view text, std::string* why = nullptr);
// Writes the record in one transaction: the eleven values, "OpenLevel" = N, the stars
// and scores of numbers 0 to N - 1, and deletes those of N to localReached - 1. False
// (nothing changed) when the store refused the writes.
bool ApplyCloudRecord(const CloudRecord& record, int localReached);

// The latest reached level: the level map's when there is one, else the highest open
// level by the stored stars.
int LatestReachedLevel();

// ---- The controller ------------------------------------------------------------------------------
class CloudPrefsManager {
 public:
  // The one instance (set by InitGooglePlayService); null before.
  static CloudPrefsManager* Instance;
  // Loads a scene by name; the window sets it to its scene reload. Empty: the engine's
  // LoadScene.
  static std::function<void(const std::string&)> LoadScene;

  const std::string SAVE_NAME = "Glimmerdale";
  bool IsSaveing = false;

  CloudPrefsManager() = default;
  ~CloudPrefsManager();
  CloudPrefsManager(const CloudPrefsManager&) = delete;
  CloudPrefsManager& operator=(const CloudPrefsManager&) = delete;

  void InitGooglePlayService();
  bool IsLogin() const;
  // Asks the game services to sign the local user in; a shown busy indicator is answered
  // with a dialog, a silent sign-in (none shown) only with a log line.
  void SignIn();
  void SignOut();
  std::string GetSaveString() const;
  // Validates and writes a record; false (nothing written, logged) when it is not one.
  bool LoadSaveString(std::string_view save);
  void SaveToGooglePlaySevers(bool saving);
  void OnSaveGameOpened(platform::SavedGameRequestStatus status, const platform::SavedGameMetadata& meta);
  void SaveRead(platform::SavedGameRequestStatus status, const std::vector<uint8_t>& data);
  void SaveUpdate(platform::SavedGameRequestStatus status, const platform::SavedGameMetadata& meta);
  // The OK button's listener after a read: loads "game" 1 s later, once.
  void UpdateScene();

  // The menu entry points of the upload and download buttons.
  static void UpLoadPrefs();
  static void DownLoadPrefs();

 private:
  void ListenForOK();
  void StopListeningForOK();
  std::shared_ptr<platform::LifeToken> life_ = std::make_shared<platform::LifeToken>();
  uint64_t okToken_ = 0;
};

}  // namespace Quillet::Scripts::Online
