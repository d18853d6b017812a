#pragma once
// HTTP client of the engine: GET of a text and POST of a JSON body, over libcurl.
//
// Every transfer runs on one worker thread owned by the HttpClient, so the frame never
// waits on the network. Results come back on the main thread: Poll() (called by the
// engine every frame through OnUpdate) runs the completion callbacks of the requests
// that have finished. A callback never runs inside the call that sent the request, and
// never on the worker.
//
//   auto& http = platform::HttpClient::Current();
//   http.Get(url, {5, 10}, [self = Ref<Clock>(this)](const HttpResponse& r) {
//     if (self) self->Take(r);
//   }, life());
//
// Safety: certificates and host names are always verified; only http and https are
// spoken; redirects are not followed (a 3xx answer is delivered as it is); an answer
// larger than the size cap (1 MiB unless set otherwise) fails the request.
//
// Hosts are settings (ServiceSettings below, content/Scriptable/Services.json), never
// built in: an empty host means the service is off and the caller uses its local
// fallback, so the game works offline.
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct HttpTimeouts {
  double connectSeconds = 5;   // to establish the connection (TCP and TLS)
  double totalSeconds = 10;    // the whole request, connection included
};

struct HttpRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  std::string url;
  std::string body;                            // sent with Post
  std::string contentType = "application/json";  // of the body, with Post
  HttpTimeouts timeouts;
  // Trusted certificates for this request; empty: the client's (HttpClientOptions).
  std::string caFile;
  std::string caPath;
};

struct HttpResponse {
  long status = 0;        // the HTTP status; 0 when no answer came
  std::string body;       // the answer's body (possibly partial when error is set)
  std::string error;      // empty when the transfer itself worked
  bool timedOut = false;  // the connect or overall time-out ran out
  bool cancelled = false; // aborted by a cancel or a shutdown (a cancelled async request never calls back)

  // The transfer worked and the server answered 2xx.
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

struct HttpClientOptions {
  // Trusted certificates: a bundle file and/or a hashed folder; both empty means the
  // system's store. A request may name its own.
  std::string caFile;
  std::string caPath;
  size_t maxResponseBytes = size_t(1) << 20;
  std::string userAgent = "Glimmerdale/0.1";
};

using HttpRequestId = uint64_t;   // 0 is never a request

class HttpClient final : public EngineModule {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  HttpClient();
  explicit HttpClient(HttpClientOptions options);
  // Aborts everything in flight and joins the worker; callbacks not yet run are dropped.
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The client of the current engine (made on first use).
  static HttpClient& Current() { return Engine::Current().Get<HttpClient>(); }

  // Applies to requests sent from now on.
  void SetOptions(HttpClientOptions options);
  const HttpClientOptions& options() const { return options_; }

  // Sends a request; `done` runs from a later Poll() on this thread. With an owner, the
  // callback is dropped (not run) if the owner has died by then. Failures (bad address,
  // client shut down, ...) are delivered the same way, never thrown.
  HttpRequestId Send(HttpRequest request, Callback done, std::shared_ptr<LifeToken> owner = {});
  HttpRequestId Get(std::string url, HttpTimeouts timeouts, Callback done, std::shared_ptr<LifeToken> owner = {});
  HttpRequestId PostJson(std::string url, std::string json, HttpTimeouts timeouts, Callback done,
                         std::shared_ptr<LifeToken> owner = {});

  // Drops the callback and aborts the transfer. False when the request had already been
  // delivered, cancelled, or never existed.
  bool Cancel(HttpRequestId id);
  // Sent and its callback not yet run (nor dropped).
  bool Pending(HttpRequestId id) const;
  size_t PendingCount() const;

  // Runs the callbacks of finished requests, in the order they finished; returns how
  // many ran. Callbacks may send and cancel requests.
  size_t Poll();
  void OnUpdate(float) override { Poll(); }

  // The one blocking form, for the start-up step that waits on purpose: sends on the
  // worker and waits for the answer at most `timeoutSeconds` (which is also the
  // request's overall time-out; the connect time-out is the smaller of 5 s and it).
  HttpResponse PostJsonBlocking(std::string url, std::string json, double timeoutSeconds);
  HttpResponse SendBlocking(HttpRequest request);

  // Aborts every transfer and joins the worker; later requests fail at once. Idempotent.
  void Shutdown();
  bool isShutDown() const { return shutDown_; }

 private:
  struct Worker;
  struct Waiting {
    Callback done;
    std::shared_ptr<LifeToken> owner;
    bool hasOwner = false;
  };
  struct Finished {
    HttpRequestId id = 0;
    HttpResponse response;
  };
  Worker& worker();
  // Fills in the client's defaults; false (with the reason in error) when it cannot be sent.
  bool Prepare(HttpRequest& request, std::string& error) const;

  HttpClientOptions options_;
  std::unique_ptr<Worker> worker_;   // started by the first request
  // Main thread only: the callbacks of requests not yet delivered, and failures found
  // before a request reached the worker.
  std::unordered_map<HttpRequestId, Waiting> waiting_;
  std::vector<Finished> early_;
  HttpRequestId nextId_ = 0;
  bool shutDown_ = false;
};

// ---------------------------------------------------------------------------------------
// Where the online services live: content/Scriptable/Services.json.
//
//   { "comment": "...",
//     "timeServer":     { "url": "https://time.example.org", "connectTimeout": 5, "timeout": 10 },
//     "trackingServer": { "url": "https://track.example.org:7600", "connectTimeout": 5, "timeout": 90 },
//     "caFile": "" }
//
// `url` is the service's base address: https, a host, an optional port and an optional
// path prefix, no query. The game appends the path of the call ("/gettime.php",
// "/tracking/"). An empty url turns the service off. Time-outs are seconds, above 0 and
// at most 300. `caFile` names a certificate bundle to trust instead of the system's
// (a relative path is taken from the content folder); empty means the system's store.
// A missing file gives the defaults (every service off); a bad field is reported and
// keeps its default.
struct ServiceEndpoint {
  std::string url;
  double connectTimeout = 5;
  double timeout = 10;

  bool enabled() const { return !url.empty(); }
  HttpTimeouts timeouts() const { return {connectTimeout, timeout}; }
  // The base address joined with a path: "https://h" + "/gettime.php".
  std::string UrlFor(std::string_view path) const;
};

struct ServiceSettings {
  static constexpr std::string_view kResourcePath = "Scriptable/Services";
  static constexpr double kMaxTimeout = 300;

  ServiceEndpoint timeServer;
  ServiceEndpoint trackingServer{{}, 5, 90};
  std::string caFile;

  // The record at kResourcePath, read afresh; problems are logged.
  static ServiceSettings Load();
  // The same, reporting a missing file (when required) and bad fields to errs.
  static ServiceSettings Load(ContentErrors& errs, bool required = false);
  // For the content checker: true when the file exists and every field is good.
  static bool Validate(ContentErrors& errs);
  static ServiceSettings FromJson(const nlohmann::json& j, std::string_view file, ContentErrors* errs);
  nlohmann::json ToJson() const;

  // caFile resolved against the content folder (empty stays empty).
  std::string ResolvedCaFile() const;
};

// Checks a base address as ServiceSettings accepts it; empty result means good.
std::string CheckServiceUrl(std::string_view url);

}  // namespace platform
