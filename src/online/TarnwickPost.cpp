/*
 * Builds one JSON record about the player and posts it to the tracking server. SendDataToService
 * prepares it through PostPreparatoryWork, which fills GUID, TYPE and json, and PostNow sends that
 * json. With no usable user id yet, a callback on the sign-in event runs the same two steps later.
 * posted_ and request_ bar SendDataToService from a second post, and OnAnswer clears just
 * request_, so a failed post is not tried again by the same object.
 */
#include "online/TarnwickPost.h"

#include "online/FirebaseEventManager.h"
#include "platform/Log.h"
#include "platform/OnlineServices.h"

#include <nlohmann/json.hpp>

#include <ctime>

namespace Quillet::Scripts::Online {

std::string TWPostInfo::ToJson() const {
  // ordered_json keeps the order of insertion; plain nlohmann::json would sort the keys by name.
  nlohmann::ordered_json j;
  j["type"] = type;
  j["f_gamecode"] = f_gamecode;
  j["guid"] = guid;
  j["idsort"] = idsort;
  j["appno"] = appno;
  j["device_type"] = device_type;
  j["market_type"] = market_type;
  j["device_model"] = device_model;
  j["input_ymdt"] = input_ymdt;
  // Bytes that are not valid UTF-8, in a device model for instance, become replacement characters;
  // the default handler would throw.
  return j.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
}

TarnwickPost* TarnwickPost::Instance = nullptr;

TarnwickPost::~TarnwickPost() {
  // The callbacks of the sign-in event and of the request hold a bare this, so both are cut off
  // before the members go.
  life_->alive = false;
  if (signedInToken_) FirebaseEventManager::OnUserSignedIn.Unsubscribe(signedInToken_);
  if (request_ != 0)
    if (platform::Engine* e = platform::Engine::CurrentOrNull())
      if (auto* http = e->Find<platform::HttpClient>()) http->Cancel(request_);
  if (Instance == this) Instance = nullptr;
}

void TarnwickPost::InitTarnwick() {
  _TWPostInfo = TWPostInfo{};
  Instance = this;
}

std::string TarnwickPost::DeviceModel() { return platform::OnlineClients::Current().device->deviceModel(); }

std::string TarnwickPost::GUIDCheck() {
  const std::string uid = FirebaseEventManager::Instance ? FirebaseEventManager::Instance->GetFirebaseUID() : std::string();
  // Made afresh from the id each time: the number names the player, so it must not grow
  // with every preparation.
  GUID.clear();
  // Without the cast, a byte above 127 could be negative and put a minus sign among the digits.
  for (size_t i = 0; i < 6 && i < uid.size(); ++i) GUID += std::to_string(static_cast<unsigned char>(uid[i]));
  return GUID;
}

void TarnwickPost::InitJsonData(TWPostInfo& d) {
  d.type = TYPE;
  d.f_gamecode = "tarnglim";
  // std::stod throws on an empty string, so an empty GUID gives 0.
  d.guid = GUID.empty() ? 0.0 : std::stod(GUID);
  d.idsort = 8;
  d.appno = 1;
  d.device_type = DevicePlatform();
  d.market_type = 2;
  d.device_model = DeviceModel();
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%x %X", &tm);
  d.input_ymdt = buf;
}

bool TarnwickPost::PostPreparatoryWork(int SignOrLogin) {
  const std::string uid = FirebaseEventManager::Instance ? FirebaseEventManager::Instance->GetFirebaseUID() : std::string();
  // GUIDCheck takes six bytes and would quietly make a shorter number from a shorter id.
  if (uid.size() < 6) return false;
  GUIDCheck();
  if (SignOrLogin == 1) TYPE = "RegisterMember";
  else if (SignOrLogin == 2) TYPE = "Login";
  // Comes after GUIDCheck and the choice of TYPE, since it copies both into the payload.
  InitJsonData(_TWPostInfo);
  json = _TWPostInfo.ToJson();
  return true;
}

bool TarnwickPost::SendDataToService(int SignOrLogin) {
  const platform::ServiceEndpoint endpoint = platform::ServiceSettings::Load().trackingServer;
  if (!endpoint.enabled()) {
    platform::Log::Info("tracking post: no tracking server set; nothing is posted");
    return false;
  }
  if (posted_ || request_ != 0) return false;
  if (PostPreparatoryWork(SignOrLogin)) {
    PostNow();
    return true;
  }
  // No user id yet: the sign-in of this run brings it.
  pendingKind_ = SignOrLogin;
  // One subscription is enough: a second call while waiting just replaces pendingKind_.
  if (signedInToken_ == 0)
    signedInToken_ = FirebaseEventManager::OnUserSignedIn.Subscribe([this] {
      if (pendingKind_ == 0 || posted_ || request_ != 0) return;
      // pendingKind_ stays set when the id is still too short, so a later sign-in can try again.
      if (!PostPreparatoryWork(pendingKind_)) return;
      pendingKind_ = 0;
      PostNow();
    });
  platform::Log::Info("tracking post: waiting for the sign-in to know the player");
  return true;
}

void TarnwickPost::PostNow() {
  const platform::ServiceSettings settings = platform::ServiceSettings::Load();
  GetResponseData(json, settings.trackingServer.UrlFor(kPath));
}

void TarnwickPost::GetResponseData(const std::string& JSONData, const std::string& Url) {
  const platform::ServiceSettings settings = platform::ServiceSettings::Load();
  platform::HttpRequest r;
  r.method = platform::HttpRequest::Method::Post;
  r.url = Url;
  r.body = JSONData;
  r.contentType = "application/json;charset=UTF-8";
  r.timeouts = settings.trackingServer.timeouts();
  r.caFile = settings.ResolvedCaFile();
  posted_ = true;
  request_ = platform::HttpClient::Current().Send(
      std::move(r),
      [this](const platform::HttpResponse& answer) { OnAnswer(answer); },
      life_);
}

void TarnwickPost::OnAnswer(const platform::HttpResponse& answer) {
  request_ = 0;
  lastResponse = answer;
  if (answer.ok()) {
    lastAnswer = answer.body;
    platform::Log::Info("tracking post: {} answered {}", TYPE, answer.status);
  } else if (answer.status != 0 && answer.error.empty()) {
    // An error status with its whole answer; a transfer cut off midway is no answer.
    lastAnswer = "H" + answer.body;
    platform::Log::Info("tracking post: {} answered {}", TYPE, answer.status);
  } else {
    // Keeps the text of an earlier answer from passing for this one.
    lastAnswer.clear();
    platform::Log::Info("tracking post: {} ended without an answer ({})", TYPE,
                        answer.timedOut ? std::string("time-out") : answer.error);
  }
}

}  // namespace Quillet::Scripts::Online
