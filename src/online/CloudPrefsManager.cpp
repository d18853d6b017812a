/*
 * Turns the stored progress into a text record, keeps that text in a cloud saved game, and brings
 * it back into the preference store. Upload and download both pass through StartTransfer and
 * SaveToGooglePlaySevers, which opens the saved game; OnSaveGameOpened then commits a record or
 * reads one, and SaveUpdate or SaveRead tells the player the outcome. IsSaveing carries the chosen
 * direction across the asynchronous open. InitGooglePlayService has to run first, since the static
 * entry points reach the controller through Instance. A downloaded record is parsed in full before
 * it is applied, and the scene reloads after the player's OK.
 */
#include "online/CloudPrefsManager.h"

#include "economy/InitScript.h"
#include "economy/StoredValues.h"
#include "level/LevelContainer.h"
#include "localisation/LocalizationManager.h"
#include "map/LevelsMap.h"
#include "online/FirebaseEventManager.h"
#include "online/OnlineScreens.h"
#include "online/OnlineTexts.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Template.h"

#include <charconv>
#include <ctime>

namespace Quillet::Scripts::Online {

using platform::PlayerPrefs;
using platform::SavedGameRequestStatus;

// ---- The record ----------------------------------------------------------------------------

const std::array<const char*, 11>& CloudRecordKeys() {
  // The order is part of the record format: ParseCloudRecord checks field 0 as a flag, field 1 as
  // gems and fields 2 to 10 as boosters, and saved games already stored rely on it. The spellings
  // are the preference keys themselves, "Lauched" included.
  static const std::array<const char*, 11> keys = {"Lauched", "Gems",  "ExtraMoves",      "Packages",
                                                   "Stripes", "ExtraTime", "Bomb", "MulticolorCandy",
                                                   "ExplodeArea", "Marmalade", "None"};
  return keys;
}

// The bar follows every field, the last one too, and the parser insists on it. With reached = 2
// the text holds 11 values, the count 2 and two pairs for numbers 0 and 1, which makes 16 fields.
std::string BuildCloudRecord(int reached) {
  std::string out;
  auto field = [&](int v) {
    out += std::to_string(v);
    out += '|';
  };
  for (const char* key : CloudRecordKeys()) field(PlayerPrefs::GetInt(key));
  field(reached);
  for (int k = 0; k < reached; ++k) {
    field(PlayerPrefs::GetInt(Core::InitScript::GetLevelKey(k)));
    field(PlayerPrefs::GetInt(Core::InitScript::GetScoreKey(k)));
  }
  return out;
}

namespace {

// A decimal integer exactly as the record writes it: an optional minus sign and digits,
// no padding ("01", "-0" are not the game's), in range.
bool ParseField(std::string_view s, int& out) {
  if (s.empty() || (s[0] == '-' && s.size() == 1)) return false;
  const std::string_view digits = s[0] == '-' ? s.substr(1) : s;
  // "0" passes, while "007" and "-0" fail, so a number has just one accepted spelling.
  if (digits[0] == '0' && (digits.size() > 1 || s[0] == '-')) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  // from_chars stops at the first character it can't use, so "12x" parses as 12 with p short of
  // the end; comparing p with end rejects it. A number too large for int comes back as an error in
  // ec.
  return ec == std::errc() && p == end;
}

}  // namespace

// The checks build on one another: the closing bar makes the split work, twelve fields make the
// count readable, and a count that matches the field total makes the per-level indexes valid. Keep
// their order when adding one.
std::optional<CloudRecord> ParseCloudRecord(std::string_view text, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<CloudRecord> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  if (text.empty()) return fail("the record is empty");
  if (text.back() != '|') return fail("the record does not end in '|'");
  std::vector<int> fields;
  size_t start = 0;
  while (start < text.size()) {
    // The text is known to end in '|', so a bar is found from any start inside it. Two bars in a
    // row give an empty field, which ParseField rejects.
    const size_t bar = text.find('|', start);
    int v = 0;
    if (!ParseField(text.substr(start, bar - start), v))
      return fail("field " + std::to_string(fields.size()) + " is not a number");
    fields.push_back(v);
    start = bar + 1;
  }
  // Eleven values and the level count are the least a record can hold; field 11 must exist before
  // it is read.
  if (fields.size() < 12) return fail("only " + std::to_string(fields.size()) + " fields");
  const int n = fields[11];
  if (n < 0) return fail("a negative level count");
  // The negative case is already gone, so the cast to size_t can't wrap. A count of 3 calls for 12
  // + 6 = 18 fields.
  if (fields.size() != 12 + 2 * size_t(n))
    return fail(std::to_string(fields.size()) + " fields for " + std::to_string(n) + " levels (expected " +
                std::to_string(12 + 2 * size_t(n)) + ")");
  // The saved game comes from outside: values no player can have are not believed.
  if (n > Level::LevelContainer::kMaxLevel) return fail(std::to_string(n) + " levels, more than the game can have");
  auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  if (!within(fields[0], 0, 1)) return fail("field 0 (first launch) is not 0 or 1");
  if (!within(fields[1], 0, Core::kMaxGems)) return fail("field 1 (gems) is out of range");
  for (size_t i = 2; i < 11; ++i)
    if (!within(fields[i], 0, Core::kMaxBoosters)) return fail("field " + std::to_string(i) + " (boosters) is out of range");
  // Level k has its stars at 12 + 2k and its score right after: level 1 uses fields 14 and 15.
  for (int k = 0; k < n; ++k) {
    if (!within(fields[12 + 2 * size_t(k)], 0, 3)) return fail("the stars of level " + std::to_string(k) + " are not 0 to 3");
    if (fields[13 + 2 * size_t(k)] < 0) return fail("the score of level " + std::to_string(k) + " is negative");
  }
  CloudRecord r;
  // Field 11 is not copied, as the size of r.levels stands for it from here on.
  std::copy(fields.begin(), fields.begin() + 11, r.values.begin());
  for (int k = 0; k < n; ++k) r.levels.emplace_back(fields[12 + 2 * size_t(k)], fields[13 + 2 * size_t(k)]);
  return r;
}

bool ApplyCloudRecord(const CloudRecord& record, int localReached) {
  platform::PrefsStore& store = PlayerPrefs::Store();
  {
    // One transaction holds the writes and the deletions together. The block closes it before the
    // store is asked below how the write went.
    platform::PrefsStore::Transaction t(store);
    const auto& keys = CloudRecordKeys();
    for (size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], record.values[i]);
    const int n = int(record.levels.size());
    store.SetInt("OpenLevel", n);
    for (int k = 0; k < n; ++k) {
      store.SetInt(Core::InitScript::GetLevelKey(k), record.levels[size_t(k)].first);
      store.SetInt(Core::InitScript::GetScoreKey(k), record.levels[size_t(k)].second);
    }
    // Local progress beyond the record's goes.
    for (int k = n; k < localReached; ++k) {
      store.DeleteKey(Core::InitScript::GetLevelKey(k));
      store.DeleteKey(Core::InitScript::GetScoreKey(k));
    }
    t.Commit();
  }
  // Stored, or kept in the store's copy until the disk takes it (the player is told then).
  return !store.lastWriteFailed() || store.unsavedCount() > 0;
}

// Without a map the whole range is scanned and the last open level wins, so a locked level in
// between doesn't end the search. The result is 0 when no level is open.
int LatestReachedLevel() {
  if (Map::LevelsMap* map = Map::LevelsMap::_instance.get()) return map->GetLastestReachedLevel();
  const int count = std::max(Core::InitScript::levelsCount, Map::CountLevelFiles());
  int latest = 0;
  for (int n = 1; n <= count; ++n)
    if (!Map::LevelsMap::IsLevelLocked(n)) latest = n;
  return latest;
}

// ---- Dialog --------------------------------------------------------------------------------------

namespace {

using onlineScreens::CloseLoading;
using onlineScreens::OpenDialog;

// The local date and time in the platform's default text form.
std::string LocalDateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%x %X", &tm);
  return buf;
}

platform::IGameServices& Games() { return *platform::OnlineClients::Current().gameServices; }

}  // namespace

// A function-local static is built on first use, so the screens that raise the event and the
// manager that subscribes share one object whatever the start-up order.
platform::Event<>& onlineScreens::DialogOK() {
  static platform::Event<> ok;
  return ok;
}

// ---- CloudPrefsManager --------------------------------------------------------------------------------

CloudPrefsManager* CloudPrefsManager::Instance = nullptr;
std::function<void(const std::string&)> CloudPrefsManager::LoadScene;

// Pending completions hold their own reference to the life token, so they can still read it after
// this object is gone and return early. Instance is cleared only if it still points here, which
// leaves a later manager in place.
CloudPrefsManager::~CloudPrefsManager() {
  life_->alive = false;
  StopListeningForOK();
  if (Instance == this) Instance = nullptr;
}

// The manager depends on two of these options: saved games for the upload and download, and the
// server auth code, which SignIn passes on to FirebaseEventManager.
void CloudPrefsManager::InitGooglePlayService() {
  Instance = this;
  platform::GameServicesConfig config;
  config.enableSavedGames = true;
  config.requestServerAuthCode = true;
  config.forceRefresh = false;
  config.debugLog = true;
  Games().Initialize(config);
}

bool CloudPrefsManager::IsLogin() const { return Games().IsAuthenticated(); }

void CloudPrefsManager::SignIn() {
  Games().Authenticate([life = life_](bool success) {
    if (!life->alive) return;
    // Read before CloseLoading can hide the indicator; it tells a sign-in the player is waiting
    // for from a silent one.
    const bool busy = onlineScreens::IsLoadingShown();
    if (success) {
      if (FirebaseEventManager* f = FirebaseEventManager::Instance) f->PlayGameToFireBase(Games().GetServerAuthCode());
      if (busy) {
        CloseLoading();
        OpenDialog(OnlineText(kTextLoginSuccessful));
      }
      platform::Log::Info("登陆成功");
    } else {
      platform::Log::Info("登陆失败");
      if (busy) {
        CloseLoading();
        OpenDialog(OnlineText(kTextSignInFailed));
      }
    }
  });
}

void CloudPrefsManager::SignOut() {
  Games().SignOut();
  if (FirebaseEventManager* f = FirebaseEventManager::Instance) f->authSignOut();
}

std::string CloudPrefsManager::GetSaveString() const { return BuildCloudRecord(LatestReachedLevel()); }

bool CloudPrefsManager::LoadSaveString(std::string_view save) {
  // Taken before the write, because without a map it is worked out from the stored stars that the
  // record is about to replace.
  const int localReached = LatestReachedLevel();
  std::string why;
  auto record = ParseCloudRecord(save, &why);
  if (!record) {
    platform::Log::Warn("cloud save: the saved game is not a progress record ({}); nothing was changed", why);
    return false;
  }
  if (!ApplyCloudRecord(*record, localReached)) {
    platform::Log::Warn("cloud save: the preference store refused the record; nothing was changed");
    return false;
  }
  return true;
}

void CloudPrefsManager::SaveToGooglePlaySevers(bool saving) {
  if (IsLogin()) {
    // Set before the open, since OnSaveGameOpened reads it to choose between committing and
    // reading.
    IsSaveing = saving;
    Games().OpenWithAutomaticConflictResolution(
        SAVE_NAME, platform::DataSource::ReadCacheOrNetwork, platform::ConflictResolutionStrategy::UseMostRecentlySaved,
        [life = life_, this](SavedGameRequestStatus s, const platform::SavedGameMetadata& meta) {
          if (life->alive) OnSaveGameOpened(s, meta);
        });
    return;
  }
  OpenDialog(OnlineText(kTextNotSignedIn));
  onlineScreens::SwitchLoginButton();
  // Takes down the indicator that StartTransfer put up, as no completion will come to do it.
  CloseLoading();
}

void CloudPrefsManager::OnSaveGameOpened(SavedGameRequestStatus status, const platform::SavedGameMetadata& meta) {
  // A failed open is left to the busy indicator's countdown.
  if (status != SavedGameRequestStatus::Success) {
    platform::Log::Warn("cloud save: opening the saved game failed ({})", platform::StatusName(status));
    return;
  }
  if (!IsSaveing) {
    Games().ReadBinaryData(meta, [life = life_, this](SavedGameRequestStatus s, const std::vector<uint8_t>& data) {
      if (life->alive) SaveRead(s, data);
    });
    return;
  }
  // The record is built once the saved game is open, so it holds the progress of this moment and
  // not of the button press.
  const std::string record = GetSaveString();
  std::vector<uint8_t> bytes(record.begin(), record.end());
  platform::SavedGameMetadataUpdate update;
  update.description = "Save at" + LocalDateTimeText();
  Games().CommitUpdate(meta, update, std::move(bytes),
                       [life = life_, this](SavedGameRequestStatus s, const platform::SavedGameMetadata& m) {
                         if (life->alive) SaveUpdate(s, m);
                       });
}

// An opened saved game with no data arrives as an empty text, which the parser refuses; the player
// then sees the read-failed dialog and local progress stays as it was.
void CloudPrefsManager::SaveRead(SavedGameRequestStatus status, const std::vector<uint8_t>& data) {
  bool loaded = false;
  if (status == SavedGameRequestStatus::Success) {
    loaded = LoadSaveString(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  } else {
    platform::Log::Warn("cloud save: reading the saved game failed ({})", platform::StatusName(status));
  }
  CloseLoading();
  if (!loaded) {
    // Nothing was written, so there is nothing to reload either.
    OpenDialog(OnlineText(kTextReadFailed));
    return;
  }
  OpenDialog(OnlineText(kTextSynchronized));
  ListenForOK();
}

void CloudPrefsManager::SaveUpdate(SavedGameRequestStatus status, const platform::SavedGameMetadata&) {
  CloseLoading();
  if (status != SavedGameRequestStatus::Success) {
    platform::Log::Warn("cloud save: writing the saved game failed ({})", platform::StatusName(status));
    OpenDialog(OnlineText(kTextWriteFailed));
    return;
  }
  OpenDialog(OnlineText(kTextSaved));
}

void CloudPrefsManager::ListenForOK() {
  // A nonzero token means a listener is already in place, so two downloads before one OK still
  // lead to a single reload.
  if (okToken_ != 0) return;
  okToken_ = onlineScreens::DialogOK().Subscribe([life = life_, this] {
    if (life->alive) UpdateScene();
  });
}

void CloudPrefsManager::StopListeningForOK() {
  if (okToken_ != 0) onlineScreens::DialogOK().Unsubscribe(okToken_);
  okToken_ = 0;
}

void CloudPrefsManager::UpdateScene() {
  // The delayed call captures nothing, so it doesn't need this manager to exist when the second is
  // over.
  platform::Engine::Current().scheduler().Invoke(1.f, [] {
    if (LoadScene) LoadScene("game");
    else platform::Engine::Current().LoadScene("game");
  });
  // The dialog serves other messages too; without this, a later OK on one of them would reload the
  // scene again.
  StopListeningForOK();
}

namespace {
bool NoNetwork() {
  return platform::OnlineClients::Current().device->internetReachability() == platform::NetworkReachability::NotReachable;
}
}  // namespace

namespace {
// Upload and download start alike: with no network only the dialog; else the busy
// indicator and the saved game opened for writing or reading.
void StartTransfer(bool saving) {
  if (NoNetwork()) {
    OpenDialog(OnlineText(saving ? kTextNoNetworkUpload : kTextNoNetworkDownload));
    return;
  }
  // Shown before the open starts, so that a completion arriving at once finds an indicator to
  // close.
  onlineScreens::SwitchLoading();
  if (CloudPrefsManager::Instance) CloudPrefsManager::Instance->SaveToGooglePlaySevers(saving);
}
}  // namespace

void CloudPrefsManager::UpLoadPrefs() { StartTransfer(true); }
void CloudPrefsManager::DownLoadPrefs() { StartTransfer(false); }

}  // namespace Quillet::Scripts::Online
