#pragma once
// The tracking post: once per start with a network, one small JSON record to the tracking
// server's "/tracking/" (the host is the "trackingServer" setting of Scriptable/Services;
// empty: no post) — a registration on the first launch, a login on every later one.
//
// The post goes out on the HTTP client's worker thread and nothing waits for it: the
// frames keep coming while it is under way, and it ends with its answer, its error status
// or its time-out (the setting's "timeout", 90 s by default). The answer is read and not
// used. Certificates are always verified. The record's device model and the number
// derived from the user id are never written to the log.
//
// The player is identified by the authentication service's user id: when none is known
// yet at start (the first launch signs in while the post is prepared), the post waits for
// the sign-in of this run and goes out when it brings a user id.
#include "platform/Http.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Quillet::Scripts::Online {

// The payload; members in this order.
struct TWPostInfo {
  std::string type;
  std::string f_gamecode;
  double guid = 0;
  int idsort = 0;
  int appno = 0;
  int device_type = 0;
  int market_type = 0;
  std::string device_model;
  std::string input_ymdt;

  // Pretty-printed, one member per line, in the order above.
  std::string ToJson() const;
};

class TarnwickPost {
 public:
  static constexpr std::string_view kPath = "/tracking/";
  static TarnwickPost* Instance;

  TarnwickPost() = default;
  ~TarnwickPost();
  TarnwickPost(const TarnwickPost&) = delete;
  TarnwickPost& operator=(const TarnwickPost&) = delete;

  void InitTarnwick();
  // 1: registration, 2: login. Prepares the payload and posts it (or, with no user id yet,
  // when the sign-in of this run brings one). False when nothing will be posted.
  bool SendDataToService(int SignOrLogin);
  // Derives GUID, sets TYPE, fills and serialises the payload. False when no user id of at
  // least six characters is known.
  bool PostPreparatoryWork(int SignOrLogin);
  // The digits of the first six bytes of the user id ("aB3xYz" -> "97665112089122").
  std::string GUIDCheck();
  void InitJsonData(TWPostInfo& jsonData);
  // Posts on the HTTP worker; returns at once. The answer ("H" + body for an error
  // status) is kept in lastAnswer when it comes.
  void GetResponseData(const std::string& JSONData, const std::string& Url);
  // Takes the answer of the post (any status, any bytes): it is kept, never interpreted.
  void OnAnswer(const platform::HttpResponse& answer);

  static int DevicePlatform() { return 4; }
  static std::string DeviceModel();

  TWPostInfo _TWPostInfo;
  std::string GUID;
  std::string TYPE;
  std::string json;

  // The post under way (0: none); what the last one ended with.
  platform::HttpRequestId request() const { return request_; }
  bool posted() const { return posted_; }
  std::optional<platform::HttpResponse> lastResponse;
  std::string lastAnswer;

 private:
  void PostNow();
  platform::HttpRequestId request_ = 0;
  bool posted_ = false;
  int pendingKind_ = 0;     // waiting for a user id
  uint64_t signedInToken_ = 0;
  std::shared_ptr<platform::LifeToken> life_ = std::make_shared<platform::LifeToken>();
};

}  // namespace Quillet::Scripts::Online
