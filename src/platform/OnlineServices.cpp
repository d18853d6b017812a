/*
 * Implements game services, sign-in, analytics and device queries locally, with their data kept in
 * files. One process-wide slot holds the clients in use; Set fills its empty places with offline
 * clients, and Make builds a set from a registered factory or from the local classes. File work
 * happens inside the call, but completions go through Later to MainThreadQueue and run when that
 * queue is run. For saved games the order is authenticate, open, then read or commit with the
 * metadata that the open handed back.
 */
#include "platform/OnlineServices.h"

#include "platform/JsonRead.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

// ---- Main-thread delivery ----------------------------------------------------------------

void MainThreadQueue::Post(std::function<void()> fn) {
  // The lock covers just the append, so other threads can post while earlier callbacks are
  // running.
  std::lock_guard g(m_);
  posted_.push_back(std::move(fn));
}

size_t MainThreadQueue::RunPosted() {
  std::vector<std::function<void()>> now;
  {
    std::lock_guard g(m_);
    // Swapping the list out lets callbacks run without the lock, so one of them can post again
    // without a deadlock. What it posts waits for the next run: if A posts B, this run returns 1
    // and B stays pending.
    now.swap(posted_);
  }
  for (auto& fn : now)
    if (fn) fn();
  // Empty functions are skipped above but still counted.
  return now.size();
}

size_t MainThreadQueue::PendingCount() const {
  std::lock_guard g(m_);
  return posted_.size();
}

namespace {

// Hands a completion to the main thread's next frame (or runs it at once with no engine,
// which only happens in code that has no frames at all).
void Later(std::function<void()> fn) {
  // With no engine the callback runs before the calling method returns, so callers finish their
  // own state changes before they come here.
  if (Engine* e = Engine::CurrentOrNull()) e->Get<MainThreadQueue>().Post(std::move(fn));
  else fn();
}

bool ReadText(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // An empty file inserts nothing and sets the fail state of the string stream, not of the result,
  // so it still reads as empty text with true.
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Writes through a temporary file and a rename, so a crash leaves the old file or the new.
bool WriteText(const fs::path& p, const std::string& text) {
  std::error_code ec;
  // The error is not checked here because opening the file below fails when the folder is missing.
  fs::create_directories(p.parent_path(), ec);
  // The temporary file sits beside the target, which keeps the rename inside one folder.
  const fs::path tmp = p.string() + ".tmp";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    // Flushing brings out a write error, such as a full disk, while the old file is still in
    // place.
    out.flush();
    if (!out) return false;
  }
  fs::rename(tmp, p, ec);
  return !ec;
}

// A saved game's name becomes a file name: letters, digits, '-', '_' and '.' are kept,
// anything else is written as %XX, so no name can leave the folder.
std::string FileNameOf(const std::string& name) {
  std::string out;
  // Unsigned because isalnum must not be given a negative value; the bytes of a UTF-8 character
  // are handled one at a time.
  for (unsigned char c : name) {
    // A dot is kept only after another character, so no result starts with one: "../a b" becomes
    // "%2E.%2Fa%20b".
    if (std::isalnum(c) || c == '-' || c == '_' || (c == '.' && !out.empty())) {
      out += char(c);
    } else {
      // Room for '%', two hex digits and the terminating zero.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  // A bare "%" cannot clash with another name, since an escaped byte has two digits after it.
  return out.empty() ? "%" : out;
}

}  // namespace

std::string_view StatusName(SavedGameRequestStatus s) {
  // Without a default case a compiler can warn when a new enumerator is left out; "?" answers for
  // values outside the list.
  switch (s) {
    case SavedGameRequestStatus::Success: return "Success";
    case SavedGameRequestStatus::TimeoutError: return "TimeoutError";
    case SavedGameRequestStatus::InternalError: return "InternalError";
    case SavedGameRequestStatus::AuthenticationError: return "AuthenticationError";
    case SavedGameRequestStatus::BadInputError: return "BadInputError";
  }
  return "?";
}

std::string_view StatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavilableMissing: return "UnavilableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "?";
}

// ---- Settings ------------------------------------------------------------------------------

OnlineClientSettings OnlineClientSettings::FromJson(const nlohmann::json& j, std::string_view file, ContentErrors& errs) {
  // A field that fails its check keeps its default and the loop goes on, so one pass can report
  // several mistakes.
  OnlineClientSettings s;
  const std::string f(file);
  if (!j.is_object()) {
    errs.Add(f, "clients", "expected an object");
    return s;
  }
  auto text = [&](const std::string& key, const nlohmann::json& v, std::string& out, bool fileName) {
    if (!v.is_string() || v.get<std::string>().empty()) {
      errs.Add(f, "clients." + key, "expected a non-empty text");
      return;
    }
    const std::string t = v.get<std::string>();
    // A name inside the data folder: no absolute path, no way up.
    if (fileName) {
      const fs::path p(t);
      // Joining an absolute path to the data folder would replace the folder, so it is refused, as
      // is a ".." part anywhere: "a/../b" fails, but "a..b" passes because the whole part must
      // match.
      bool up = p.is_absolute();
      for (const auto& part : p) up = up || part == "..";
      if (up) {
        errs.Add(f, "clients." + key, "expected a name inside the data folder");
        return;
      }
    }
    out = t;
  };
  for (const auto& [key, v] : j.items()) {
    if (key == "kind") {
      text(key, v, s.kind, false);
    } else if (key == "network") {
      std::string n;
      text(key, v, n, false);
      // n stays empty when text() has already reported the value, and the else branch then adds no
      // second message.
      if (n == "auto" || n == "none" || n == "carrier" || n == "lan") s.network = n;
      else if (!n.empty()) errs.Add(f, "clients.network", "expected \"auto\", \"none\", \"carrier\" or \"lan\"");
    } else if (key == "signIn") {
      if (v.is_boolean()) s.signIn = v.get<bool>();
      else errs.Add(f, "clients.signIn", "expected true or false");
    } else if (key == "savedGames") {
      text(key, v, s.savedGames, true);
    } else if (key == "analyticsFile") {
      text(key, v, s.analyticsFile, true);
    } else if (key == "accountFile") {
      text(key, v, s.accountFile, true);
    } else if (key != "comment") {
      // Unknown keys are reported so that a misspelt setting does not pass unnoticed; "comment" is
      // accepted and ignored.
      errs.Add(f, "clients." + key, "unknown field");
    }
  }
  return s;
}

OnlineClientSettings OnlineClientSettings::Load(ContentErrors& errs) {
  constexpr std::string_view path = "Scriptable/Services";
  // The settings file is optional: without it the defaults apply and nothing is reported.
  if (!Resources::Exists(path)) return {};
  auto j = Resources::LoadJson(path, &errs);
  if (!j || !j->is_object() || !j->contains("clients")) return {};
  return FromJson((*j)["clients"], "Scriptable/Services.json", errs);
}

OnlineClientSettings OnlineClientSettings::Load() {
  ContentErrors logged;
  return Load(logged);
}

// ---- Clients in use ------------------------------------------------------------------------

namespace {

// Before anything is set: nothing reachable, nothing stored.
class OfflineDevice : public IDevice {
 public:
  NetworkReachability internetReachability() const override { return NetworkReachability::NotReachable; }
  std::string deviceModel() const override { return "unknown"; }
};
class DroppedAnalytics : public IAnalytics {
 public:
  bool LogEvent(const std::string&, const AnalyticsParameters&) override { return false; }
};

// The empty folder makes saved-game opens answer BadInputError, and the empty account path keeps
// the account in memory only.
OnlineClients Offline() {
  OnlineClients c;
  c.gameServices = std::make_shared<LocalGameServices>(fs::path(), false);
  c.auth = std::make_shared<LocalAuthService>(fs::path());
  c.analytics = std::make_shared<DroppedAnalytics>();
  c.device = std::make_shared<OfflineDevice>();
  return c;
}

// Built on first use, so it can be reached during static initialization.
OnlineClients& Slot() {
  static OnlineClients clients = Offline();
  return clients;
}

std::map<std::string, OnlineClientFactory>& Kinds() {
  static std::map<std::string, OnlineClientFactory> kinds;
  return kinds;
}

OnlineClients MakeLocal(const OnlineClientSettings& s, const fs::path& dataDir) {
  OnlineClients c;
  c.gameServices = std::make_shared<LocalGameServices>(dataDir / s.savedGames, s.signIn);
  c.auth = std::make_shared<LocalAuthService>(dataDir / s.accountFile);
  c.analytics = std::make_shared<LocalAnalytics>(dataDir / s.analyticsFile);
  c.device = std::make_shared<LocalDevice>(s.network);
  return c;
}

}  // namespace

OnlineClients& OnlineClients::Current() { return Slot(); }

void OnlineClients::Set(OnlineClients clients) {
  // Filling the gaps means users of Current() find no null client, even if only one was supplied.
  OnlineClients off = Offline();
  if (!clients.gameServices) clients.gameServices = off.gameServices;
  if (!clients.auth) clients.auth = off.auth;
  if (!clients.analytics) clients.analytics = off.analytics;
  if (!clients.device) clients.device = off.device;
  Slot() = std::move(clients);
}

OnlineClients OnlineClients::Make(const OnlineClientSettings& settings, const fs::path& dataDir) {
  if (settings.kind != "local") {
    // "local" is never looked up, so a factory registered under that name is not used. Another
    // kind must be registered before Make is called, or the local clients take its place.
    auto it = Kinds().find(settings.kind);
    if (it != Kinds().end()) return it->second(settings, dataDir);
    Log::Warn("online clients: no client of kind '{}' in this build; the local ones stand in", settings.kind);
  }
  return MakeLocal(settings, dataDir);
}

// Registering a kind again replaces its earlier factory.
void RegisterOnlineClientKind(std::string kind, OnlineClientFactory factory) { Kinds()[std::move(kind)] = std::move(factory); }

// ---- Local game services -----------------------------------------------------------------------

LocalGameServices::LocalGameServices(fs::path folder, bool succeeds) : signInSucceeds(succeeds), folder_(std::move(folder)) {}

void LocalGameServices::Initialize(const GameServicesConfig& config) { config_ = config; }

void LocalGameServices::Authenticate(SignInDone done) {
  ++authenticateCalls;
  // The outcome is fixed now, but the flag changes inside the completion. With an engine, an open
  // made before the queue runs therefore still sees the old sign-in state.
  const bool ok = signInSucceeds;
  Later([state = authenticated_, ok, done = std::move(done)] {
    *state = ok;
    if (done) done(ok);
  });
}

std::string LocalGameServices::GetServerAuthCode() { return *authenticated_ ? "local-server-auth-code" : ""; }

// The data and its description share one encoded name: "slot 1" gives "slot%201.sav" and
// "slot%201.json".
fs::path LocalGameServices::DataFile(const std::string& name) const { return folder_ / (FileNameOf(name) + ".sav"); }
fs::path LocalGameServices::MetaFile(const std::string& name) const { return folder_ / (FileNameOf(name) + ".json"); }

void LocalGameServices::OpenWithAutomaticConflictResolution(const std::string& name, DataSource, ConflictResolutionStrategy,
                                                            OpenDone done) {
  ++openCalls;
  // The call is counted but its completion is dropped, so a caller waiting for it needs a time
  // limit of its own.
  if (openNeverAnswers) return;
  // Later checks override earlier ones: a preset status gives way to a missing sign-in, and that
  // to a missing folder or name. An empty name while signed out therefore answers BadInputError.
  SavedGameRequestStatus status = openStatus.value_or(SavedGameRequestStatus::Success);
  if (!*authenticated_) status = SavedGameRequestStatus::AuthenticationError;
  if (folder_.empty() || name.empty()) status = SavedGameRequestStatus::BadInputError;
  SavedGameMetadata meta;
  meta.filename = name;
  if (status == SavedGameRequestStatus::Success) {
    meta.isOpen = true;
    std::string error;
    // A missing or malformed description file does not fail the open; the description just keeps
    // its initial value.
    if (fs::exists(MetaFile(name)))
      if (auto j = Json::ParseFile(MetaFile(name), error)) Json::Fields(*j, MetaFile(name).string(), "").String("description", meta.description);
  }
  Later([status, meta, done = std::move(done)] {
    if (done) done(status, meta);
  });
}

void LocalGameServices::ReadBinaryData(const SavedGameMetadata& game, ReadDone done) {
  SavedGameRequestStatus status = readStatus.value_or(SavedGameRequestStatus::Success);
  // Reading needs metadata from a successful open; without it BadInputError wins even over a
  // preset status.
  if (!game.isOpen) status = SavedGameRequestStatus::BadInputError;
  std::vector<uint8_t> bytes;
  if (status == SavedGameRequestStatus::Success) {
    std::string text;
    // A saved game never written reads as empty data.
    if (ReadText(DataFile(game.filename), text)) bytes.assign(text.begin(), text.end());
  }
  Later([status, bytes = std::move(bytes), done = std::move(done)] {
    if (done) done(status, bytes);
  });
}

void LocalGameServices::CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                                     std::vector<uint8_t> data, CommitDone done) {
  SavedGameRequestStatus status = commitStatus.value_or(SavedGameRequestStatus::Success);
  if (!game.isOpen) status = SavedGameRequestStatus::BadInputError;
  // The copy keeps isOpen, so the metadata handed back can serve a further read or commit. The
  // description stays as passed in unless the update carries a new one.
  SavedGameMetadata meta = game;
  if (status == SavedGameRequestStatus::Success) {
    if (update.description) meta.description = *update.description;
    // The data goes first and the description follows only if that worked, so no new description
    // is stored for bytes that were not written.
    const bool ok = WriteText(DataFile(game.filename), std::string(data.begin(), data.end())) &&
                    WriteText(MetaFile(game.filename), nlohmann::json{{"description", meta.description}}.dump(2) + "\n");
    if (!ok) {
      Log::Warn("saved games: cannot write '{}' in {}", game.filename, folder_.string());
      status = SavedGameRequestStatus::InternalError;
    }
  }
  Later([status, meta, done = std::move(done)] {
    if (done) done(status, meta);
  });
}

// ---- Local authentication ------------------------------------------------------------------------

LocalAuthService::LocalAuthService(fs::path accountFile) : file_(std::move(accountFile)) { Read(); }

void LocalAuthService::Read() {
  // Leaves the account signed out with no id, which is the normal state before the first sign-in.
  if (file_.empty() || !fs::exists(file_)) return;
  std::string error;
  auto j = Json::ParseFile(file_, error);
  if (!j || !j->is_object()) {
    Log::Warn("local account: {} is not readable ({}); a new account is made at the next sign-in", file_.string(),
              j ? "not an object" : error);
    return;
  }
  Json::Fields f(*j, file_.string(), "");
  bool signedIn = false;
  // The getters leave their output alone on failure, so an id that is missing, of the wrong type
  // or over the limit stays empty.
  f.String("userId", userId_, 128);
  f.Bool("signedIn", signedIn);
  // The flag counts only together with an id: a file with "signedIn": true and an empty "userId"
  // loads as signed out.
  signedIn_ = !userId_.empty() && signedIn;
}

void LocalAuthService::Write() const {
  if (file_.empty()) return;
  if (!WriteText(file_, nlohmann::json{{"userId", userId_}, {"signedIn", signedIn_}}.dump(2) + "\n"))
    Log::Warn("local account: cannot write {}", file_.string());
}

void LocalAuthService::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  // Copied before queuing, so changing dependencyStatus afterwards does not alter an answer
  // already on its way.
  const DependencyStatus s = dependencyStatus;
  Later([s, done = std::move(done)] {
    if (done) done(s);
  });
}

void LocalAuthService::SignInWithPlayGamesCode(const std::string& authCode, std::function<void(const AuthSignInResult&)> done) {
  AuthSignInResult r;
  // LocalGameServices gives an empty code until its sign-in has completed with success, so signing
  // in here too early ends as Faulted.
  if (authCode.empty()) {
    r.outcome = AuthSignInResult::Outcome::Faulted;
    r.error = "no server authentication code";
  } else {
    // An existing id is reused, so signing out and in again gives the same user.
    if (userId_.empty()) {
      // A stable id: made once, kept in the account file.
      static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
      std::random_device rd;
      // The bounds are inclusive: 62 characters plus the terminating zero make a size of 63, and
      // 63 - 2 = 61 is the index of the last character.
      std::uniform_int_distribution<int> pick(0, int(sizeof kChars) - 2);
      for (int i = 0; i < 28; ++i) userId_ += kChars[pick(rd)];
    }
    // State and file change before the completion is queued, so CurrentUserId() answers at once.
    signedIn_ = true;
    Write();
    r.outcome = AuthSignInResult::Outcome::Completed;
    r.displayName = "Local player";
    r.userId = userId_;
  }
  Later([r, done = std::move(done)] {
    if (done) done(r);
  });
}

std::optional<std::string> LocalAuthService::CurrentUserId() const {
  // The id outlives a sign-out, so the flag has to be tested as well.
  if (!signedIn_ || userId_.empty()) return std::nullopt;
  return userId_;
}

void LocalAuthService::SignOut() {
  // Avoids rewriting the file when nothing changes; the id is kept for the next sign-in.
  if (!signedIn_) return;
  signedIn_ = false;
  Write();
}

// ---- Local analytics -----------------------------------------------------------------------------

LocalAnalytics::LocalAnalytics(fs::path file) : file_(std::move(file)) {}

bool LocalAnalytics::LogEvent(const std::string& name, const AnalyticsParameters& parameters) {
  nlohmann::ordered_json line;
  line["event"] = name;
  // Parameters are stored as [name, value] pairs in an array and not as an object, which preserves
  // their order and repeated names.
  line["parameters"] = nlohmann::ordered_json::array();
  for (const auto& [k, v] : parameters) line["parameters"].push_back({k, v});
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  // Opened in append mode for each event, so earlier lines stay and no handle is held between
  // calls.
  std::ofstream out(file_, std::ios::binary | std::ios::app);
  if (!out) return false;
  // Invalid UTF-8 is replaced in the output; by default dump would throw on it.
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  // Flushed before the stream is tested, so the result reflects a failed write.
  out.flush();
  return bool(out);
}

// ---- Local device ----------------------------------------------------------------------------------

NetworkReachability LocalDevice::internetReachability() const {
  // The three fixed settings answer without asking the system; "auto" falls through to the
  // interface list.
  if (network_ == "none") return NetworkReachability::NotReachable;
  if (network_ == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
  if (network_ == "lan") return NetworkReachability::ReachableViaLocalAreaNetwork;
  // auto: an interface other than the loopback that is up and running with an address.
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  // Stops at the first match. An entry's address can be null, so that is tested too.
  for (ifaddrs* a = list; a && !up; a = a->ifa_next)
    up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK);
  freeifaddrs(list);
  // The kind of link is not examined, so "auto" reports a live interface as a local network, never
  // as a carrier one.
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

std::string LocalDevice::deviceModel() const {
  std::string model;
  // On Linux this file can hold the machine's product name, whose trailing newline and spaces are
  // trimmed. If it is missing or blank, uname supplies something like "Linux x86_64".
  if (ReadText("/sys/devices/virtual/dmi/id/product_name", model)) {
    while (!model.empty() && (model.back() == '\n' || model.back() == ' ')) model.pop_back();
    if (!model.empty()) return model;
  }
  utsname u{};
  if (uname(&u) == 0) return std::string(u.sysname) + " " + u.machine;
  return "unknown";
}

}  // namespace platform
