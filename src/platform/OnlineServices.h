#pragma once
// The outside services the game talks to, as interfaces, and their local stand-ins:
//
//   IGameServices — the platform's game sign-in (local user, server authentication code)
//                   and its saved games (open by name, read, commit with a description);
//   IAuthService  — the authentication service the sign-in is linked to (a user id);
//   IAnalytics    — events by name with named text parameters;
//   IDevice       — network reachability and the device model.
//
// Game code only ever sees these interfaces, through OnlineClients::Current(). Which
// implementation runs is a setting: "clients.kind" in Scriptable/Services (the only
// kind built in is "local"). A real client registers a factory under its own kind with
// RegisterOnlineClientKind (from a static initialiser in its own library) and the setting
// picks it; no game code changes.
//
// Completion callbacks always run on the main thread: the stand-ins hand them to the
// MainThreadQueue module, which runs them in a later frame (never inside the call that
// started the request). A real client whose SDK answers on another thread posts its
// callbacks to the same queue (MainThreadQueue::Post is thread-safe).
//
// The local stand-ins keep their files in the player's data folder:
//   - the local account: "account.json" (the stable user id and whether it is signed in);
//   - saved games: one folder ("SavedGames"), a saved game "<name>.sav" with its
//     description in "<name>.json";
//   - analytics: one JSON line per event appended to "analytics.jsonl".
// Sign-in of the local account succeeds or fails as "clients.signIn" says.
#include "platform/Content.h"
#include "platform/Engine.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// ---- Main-thread delivery ----------------------------------------------------------------
class MainThreadQueue final : public EngineModule {
 public:
  // Runs `fn` on the main thread in a later frame (any thread may post).
  void Post(std::function<void()> fn);
  void OnUpdate(float) override { RunPosted(); }
  // Runs what was posted before this call; returns how many ran.
  size_t RunPosted();
  size_t PendingCount() const;
  // The queue of the current engine (made on first use).
  static MainThreadQueue& Current() { return Engine::Current().Get<MainThreadQueue>(); }

 private:
  mutable std::mutex m_;
  std::vector<std::function<void()>> posted_;
};

// ---- Game services: sign-in and saved games -------------------------------------------------
enum class SavedGameRequestStatus { Success, TimeoutError, InternalError, AuthenticationError, BadInputError };
std::string_view StatusName(SavedGameRequestStatus s);
enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };
enum class ConflictResolutionStrategy { UseMostRecentlySaved, UseLongestPlaytime, UseOriginal };

struct SavedGameMetadata {
  std::string filename;
  std::string description;
  bool isOpen = false;
};

// What a commit changes of a saved game's metadata: only what is set.
struct SavedGameMetadataUpdate {
  std::optional<std::string> description;
};

struct GameServicesConfig {
  bool enableSavedGames = true;
  bool requestServerAuthCode = true;
  bool forceRefresh = false;
  bool debugLog = false;
};

class IGameServices {
 public:
  using SignInDone = std::function<void(bool success)>;
  using OpenDone = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
  using ReadDone = std::function<void(SavedGameRequestStatus, const std::vector<uint8_t>&)>;
  using CommitDone = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;

  virtual ~IGameServices() = default;
  // Configures and initialises the client; makes it the platform's social service.
  virtual void Initialize(const GameServicesConfig& config) = 0;
  virtual bool IsAuthenticated() const = 0;
  // Authenticates the local user; `done` runs once, later.
  virtual void Authenticate(SignInDone done) = 0;
  // After a successful sign-in: the code the authentication service takes.
  virtual std::string GetServerAuthCode() = 0;
  virtual void SignOut() = 0;
  virtual void OpenWithAutomaticConflictResolution(const std::string& name, DataSource source,
                                                   ConflictResolutionStrategy strategy, OpenDone done) = 0;
  virtual void ReadBinaryData(const SavedGameMetadata& game, ReadDone done) = 0;
  virtual void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                            std::vector<uint8_t> data, CommitDone done) = 0;
};

// ---- Authentication ----------------------------------------------------------------------------
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavilableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther
};
std::string_view StatusName(DependencyStatus s);

struct AuthSignInResult {
  enum class Outcome { Completed, Cancelled, Faulted };
  Outcome outcome = Outcome::Faulted;
  std::string error;        // Faulted: the exception's text
  std::string displayName;  // Completed: the user
  std::string userId;
};

class IAuthService {
 public:
  virtual ~IAuthService() = default;
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  // Signs in with a credential made from the game services' server authentication code.
  virtual void SignInWithPlayGamesCode(const std::string& authCode, std::function<void(const AuthSignInResult&)> done) = 0;
  // The current user's id; nothing when no user is signed in.
  virtual std::optional<std::string> CurrentUserId() const = 0;
  virtual void SignOut() = 0;
};

// ---- Analytics -----------------------------------------------------------------------------------
using AnalyticsParameters = std::vector<std::pair<std::string, std::string>>;

// The service's predefined names.
namespace AnalyticsNames {
inline constexpr const char* EventLevelEnd = "level_end";
inline constexpr const char* EventPurchase = "purchase";
inline constexpr const char* ParameterLevelName = "level_name";
inline constexpr const char* ParameterItemId = "item_id";
inline constexpr const char* ParameterPrice = "price";
inline constexpr const char* ParameterLevel = "level";
inline constexpr const char* ParameterValue = "value";
}  // namespace AnalyticsNames

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  // False when the event could not be reported.
  virtual bool LogEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
};

// ---- Device ----------------------------------------------------------------------------------------
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class IDevice {
 public:
  virtual ~IDevice() = default;
  virtual NetworkReachability internetReachability() const = 0;
  virtual std::string deviceModel() const = 0;
};

// ---- Settings: the "clients" object of Scriptable/Services -----------------------------------------
//   "clients": { "kind": "local", "network": "auto", "signIn": true,
//                "savedGames": "SavedGames", "analyticsFile": "analytics.jsonl",
//                "accountFile": "account.json" }
// network: "auto" (a network interface other than the loopback is up), "none", "carrier",
// "lan". File and folder names are taken inside the data folder.
struct OnlineClientSettings {
  std::string kind = "local";
  std::string network = "auto";
  bool signIn = true;
  std::string savedGames = "SavedGames";
  std::string analyticsFile = "analytics.jsonl";
  std::string accountFile = "account.json";

  // Reads the "clients" object; problems go to errs and keep the defaults.
  static OnlineClientSettings FromJson(const nlohmann::json& j, std::string_view file, ContentErrors& errs);
  // The "clients" object of Scriptable/Services (defaults when the file or object is missing).
  static OnlineClientSettings Load(ContentErrors& errs);
  static OnlineClientSettings Load();
};

// ---- The clients in use --------------------------------------------------------------------------
struct OnlineClients {
  std::shared_ptr<IGameServices> gameServices;
  std::shared_ptr<IAuthService> auth;
  std::shared_ptr<IAnalytics> analytics;
  std::shared_ptr<IDevice> device;

  // The clients in use. Until Set, local stand-ins that keep nothing on disk (a signed-out
  // account whose sign-in fails, no network, analytics dropped).
  static OnlineClients& Current();
  // Replaces the clients (a missing member gets the offline stand-in).
  static void Set(OnlineClients clients);
  // Makes the clients of the settings' kind for the data folder; an unknown kind is
  // logged and gives the local ones.
  static OnlineClients Make(const OnlineClientSettings& settings, const std::filesystem::path& dataDir);
};

using OnlineClientFactory = std::function<OnlineClients(const OnlineClientSettings&, const std::filesystem::path& dataDir)>;
// A real client's library registers its kind here; "local" is built in.
void RegisterOnlineClientKind(std::string kind, OnlineClientFactory factory);

// ---- Local stand-ins -----------------------------------------------------------------------------
class LocalGameServices : public IGameServices {
 public:
  // Saved games live in `folder` (made on first write); sign-in succeeds when `signInSucceeds`.
  LocalGameServices(std::filesystem::path folder, bool signInSucceeds);
  void Initialize(const GameServicesConfig& config) override;
  bool IsAuthenticated() const override { return *authenticated_; }
  void Authenticate(SignInDone done) override;
  std::string GetServerAuthCode() override;
  void SignOut() override { *authenticated_ = false; }
  void OpenWithAutomaticConflictResolution(const std::string& name, DataSource source, ConflictResolutionStrategy strategy,
                                           OpenDone done) override;
  void ReadBinaryData(const SavedGameMetadata& game, ReadDone done) override;
  void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update, std::vector<uint8_t> data,
                    CommitDone done) override;

  // For tests and development: the sign-in outcome, and a status every later request of
  // a kind answers with instead of doing its work (nothing: the request works).
  bool signInSucceeds;
  std::optional<SavedGameRequestStatus> openStatus, readStatus, commitStatus;
  // Requests never answered (a service that does not come back).
  bool openNeverAnswers = false;
  int authenticateCalls = 0;
  int openCalls = 0;
  const GameServicesConfig& config() const { return config_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path DataFile(const std::string& name) const;
  std::filesystem::path MetaFile(const std::string& name) const;
  std::filesystem::path folder_;
  GameServicesConfig config_;
  // Shared with the completions in flight, which may outlive this object.
  std::shared_ptr<bool> authenticated_ = std::make_shared<bool>(false);
};

class LocalAuthService : public IAuthService {
 public:
  // The account file keeps the user id (made once) and whether the user is signed in.
  explicit LocalAuthService(std::filesystem::path accountFile);
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void SignInWithPlayGamesCode(const std::string& authCode, std::function<void(const AuthSignInResult&)> done) override;
  std::optional<std::string> CurrentUserId() const override;
  void SignOut() override;

  DependencyStatus dependencyStatus = DependencyStatus::Available;

 private:
  void Read();
  void Write() const;
  std::filesystem::path file_;
  std::string userId_;
  bool signedIn_ = false;
};

class LocalAnalytics : public IAnalytics {
 public:
  // Appends one line per event to `file`: {"event": NAME, "parameters": [[NAME, VALUE], ...]}.
  explicit LocalAnalytics(std::filesystem::path file);
  bool LogEvent(const std::string& name, const AnalyticsParameters& parameters) override;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

class LocalDevice : public IDevice {
 public:
  explicit LocalDevice(std::string network = "auto") : network_(std::move(network)) {}
  NetworkReachability internetReachability() const override;
  std::string deviceModel() const override;

 private:
  std::string network_;
};

}  // namespace platform
