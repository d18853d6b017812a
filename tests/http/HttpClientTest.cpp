// The engine's HTTP client against a local HTTPS server: answers come back on the main
// thread from Poll, certificates are checked, failures are delivered rather than thrown,
// cancels and dead owners drop the callback, and shutdown does not wait on the network.
#include "http/HttpTestSupport.h"
#include "platform/Http.h"

#include "platform/Resources.h"

#include <nlohmann/json.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using http_test::ClosedPort;
using http_test::StepUntil;
using http_test::TempDir;
using http_test::TestCertificate;
using http_test::TestServer;
using platform::HttpClient;
using platform::HttpClientOptions;
using platform::HttpResponse;

namespace {

// The second value is the overall limit of 5 s, shorter than kHang, so a request to a hanging
// route ends by its own time-out before the handler answers.
constexpr platform::HttpTimeouts kQuick{2, 5};
// The longest a handler waits at the gate. It must stay above the 5 s of kQuick and below the 60 s
// used in the shutdown tests, or those could no longer tell an abort from a normal end.
constexpr std::chrono::seconds kHang{20};

// A local HTTPS server and an engine whose client trusts that server's certificate. The
// constructor registers the routes, starts the server and then sets the CA file; tests send
// requests and step the engine, whose Poll delivers the answers.
class HttpClientTest : public ::testing::Test {
 protected:
  HttpClientTest() : cert_(dir_.path(), "trusted"), server_(cert_) {
    server_.server().Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello from the server", "text/plain");
    });
    // The target is a working route, so a client that followed the redirect would come back with
    // 200 and a second request.
    server_.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/text");
    });
    // 2 << 20 is 2097152 bytes, twice the client's cap of 1048576.
    server_.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(size_t(2) << 20, 'x'), "text/plain");
    });
    server_.server().Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      server_.gate().Wait(kHang);
      res.set_content("late", "text/plain");
    });
    // The blocking call can only post, so it needs a hanging route of its own besides the one for
    // GET.
    server_.server().Post("/hang", [this](const httplib::Request&, httplib::Response& res) {
      server_.gate().Wait(kHang);
      res.set_content("{}", "application/json");
    });
    server_.server().Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // Handlers run on the server's threads while the test reads these strings on the main
        // thread, so both sides take m_.
        std::lock_guard g(m_);
        postedBody_ = req.body;
        postedType_ = req.get_header_value("Content-Type");
      }
      res.set_content(req.body, "application/json");
    });
    server_.Start();
    HttpClientOptions o;
    o.caFile = cert_.file().string();
    engine_.Get<HttpClient>().SetOptions(o);
  }

  HttpClient& http() { return engine_.Get<HttpClient>(); }

  // Sends with a callback that records the answer and the thread it ran on; steps the
  // engine until it came.
  std::optional<HttpResponse> Fetch(const std::function<platform::HttpRequestId(HttpClient::Callback)>& send) {
    // An empty result means that no answer came, so callers assert it before reading. The callback
    // writes to locals by reference, which works because this function steps the engine until the
    // answer is in.
    std::optional<HttpResponse> got;
    bool ranElsewhere = false;
    const auto main = std::this_thread::get_id();
    send([&](const HttpResponse& r) {
      got = r;
      ranElsewhere = std::this_thread::get_id() != main;
    });
    // Even an answer that is ready at once has to wait for Poll; callers may rely on no callback
    // running before the sending call returns.
    EXPECT_FALSE(got) << "a callback ran inside the call that sent the request";
    StepUntil(engine_, [&] { return got.has_value(); });
    EXPECT_FALSE(ranElsewhere) << "a callback ran off the main thread";
    return got;
  }

  // Members are built in this order: the certificate is written into the directory, and the server
  // needs the certificate.
  TempDir dir_;
  TestCertificate cert_;
  TestServer server_;
  // Declared after the server and so destroyed before it: the client lets go of its requests while
  // the server still exists.
  platform::Engine engine_;
  std::mutex m_;
  std::string postedBody_, postedType_;
};

TEST_F(HttpClientTest, GetDeliversTheAnswerOnTheMainThreadFromPoll) {
  auto r = Fetch([&](auto cb) { return http().Get(server_.base() + "/text", kQuick, cb); });
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->ok()) << r->error;
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "hello from the server");
  EXPECT_EQ(http().PendingCount(), 0u);
}

TEST_F(HttpClientTest, RedirectsAreNotFollowed) {
  auto r = Fetch([&](auto cb) { return http().Get(server_.base() + "/moved", kQuick, cb); });
  ASSERT_TRUE(r);
  // A redirect is a delivered answer, not a transport failure: the error stays empty, yet ok() is
  // false because the status is not a success.
  EXPECT_EQ(r->status, 302);
  EXPECT_TRUE(r->error.empty()) << r->error;
  EXPECT_FALSE(r->ok());
  EXPECT_EQ(server_.requests(), 1);
}

TEST_F(HttpClientTest, AnAnswerOverTheSizeCapFailsTheRequest) {
  auto r = Fetch([&](auto cb) { return http().Get(server_.base() + "/big", kQuick, cb); });
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->ok());
  EXPECT_NE(r->error.find("larger than 1048576 bytes"), std::string::npos) << r->error;
  // Part of the body may have been kept when the transfer was cut off, but never more than the
  // cap.
  EXPECT_LE(r->body.size(), size_t(1) << 20);
}

TEST_F(HttpClientTest, PostedJsonArrivesIntact) {
  // Quotes, escapes, non-ASCII text and a size well past one network packet.
  std::string json = R"({"name":"Öskar \"the\" tester","emoji":"✨","list":[1,2,3],"pad":")" + std::string(100000, 'p') + "\"}";
  auto r = Fetch([&](auto cb) { return http().PostJson(server_.base() + "/echo", json, kQuick, cb); });
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->ok()) << r->error;
  // The echoed body proves both directions; the copy taken in the handler shows what the server
  // received, along with its content type.
  EXPECT_EQ(r->body, json);
  std::lock_guard g(m_);
  EXPECT_EQ(postedBody_, json);
  EXPECT_EQ(postedType_, "application/json");
}

// The blocking form returns its answer directly, so the engine is not stepped here and no callback
// is involved.
TEST_F(HttpClientTest, BlockingPostAnswersOrGivesUpAtItsTimeOut) {
  const std::string json = R"({"event":"login","id":7})";
  HttpResponse r = http().PostJsonBlocking(server_.base() + "/echo", json, 5);
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.body, json);

  // The limit of 0.3 s ends the call long before the handler would give up its wait of up to 20 s.
  HttpResponse late = http().PostJsonBlocking(server_.base() + "/hang", json, 0.3);
  EXPECT_FALSE(late.ok());
  EXPECT_TRUE(late.timedOut) << late.error;
}

TEST_F(HttpClientTest, ATimeOutIsReportedAndFramesKeepRunning) {
  std::optional<HttpResponse> got;
  http().Get(server_.base() + "/hang", {2, 0.3}, [&](const HttpResponse& r) { got = r; });
  int framesWhileHanging = 0;
  // The condition is evaluated as the engine is stepped, so counting inside it shows that frames
  // went on while the request hung. A client that blocked the main thread would leave the count at
  // one or less.
  StepUntil(engine_, [&] {
    if (!got) ++framesWhileHanging;
    return got.has_value();
  });
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->timedOut) << got->error;
  EXPECT_FALSE(got->ok());
  EXPECT_GT(framesWhileHanging, 1);
}

struct RefusedCase {
  const char* name;
  std::string altNames;  // of the server's certificate
  bool trustServer;      // whether the client's CA file is the server's certificate
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class HttpCertificateTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HttpCertificateTest, AServerThatCannotBeVerifiedIsRefused) {
  const auto& c = GetParam();
  TempDir dir;
  TestCertificate serverCert(dir.path(), "server", c.altNames);
  TestCertificate other(dir.path(), "other");
  TestServer server(serverCert);
  bool served = false;
  server.server().Get("/text", [&](const httplib::Request&, httplib::Response& res) {
    served = true;
    res.set_content("secret", "text/plain");
  });
  server.Start();

  platform::Engine engine;
  HttpClientOptions o;
  o.caFile = (c.trustServer ? serverCert : other).file().string();
  engine.Get<HttpClient>().SetOptions(o);
  std::optional<HttpResponse> got;
  engine.Get<HttpClient>().Get(server.base() + "/text", kQuick, [&](const HttpResponse& r) { got = r; });
  StepUntil(engine, [&] { return got.has_value(); });
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->ok());
  EXPECT_NE(got->error.find("certificate"), std::string::npos) << got->error;
  // Status 0 and an empty body show that the request ended before any HTTP answer was read.
  EXPECT_EQ(got->status, 0);
  EXPECT_TRUE(got->body.empty());
  // The server is stopped before served is read, since the handler would set that flag on a server
  // thread.
  server.Stop();
  EXPECT_FALSE(served);
}

INSTANTIATE_TEST_SUITE_P(Certificates, HttpCertificateTest,
                         ::testing::Values(RefusedCase{"UntrustedIssuer", "IP:127.0.0.1", false},
                                           RefusedCase{"OtherHostName", "IP:127.0.0.2,DNS:time.example.org", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Addresses that can be refused without touching the network must behave like a server that is
// down: nothing is thrown or called back inside Get, and the failure arrives through a later step
// with a text in error.
TEST(HttpFailures, FailuresAreDeliveredNotThrown) {
  platform::Engine engine;
  auto& http = engine.Get<HttpClient>();
  const std::string closed = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/gettime.php";
  struct Case {
    const char* name;
    std::string url;
  };
  const Case cases[] = {
      {"server down", closed},
      {"no address", ""},
      {"file protocol", "file:///etc/hostname"},
      {"ftp protocol", "ftp://127.0.0.1/"},
      {"not an address", "::: nonsense :::"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<HttpResponse> got;
    http.Get(c.url, kQuick, [&](const HttpResponse& r) { got = r; });
    EXPECT_FALSE(got);
    StepUntil(engine, [&] { return got.has_value(); });
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok());
    EXPECT_FALSE(got->error.empty());
    EXPECT_TRUE(got->body.empty());
  }
}

TEST_F(HttpClientTest, CancelledAndOrphanedRequestsNeverCallBack) {
  int calls = 0;
  auto count = [&](const HttpResponse&) { ++calls; };
  // The hanging route ensures that this request is still open when Cancel is called; a quick one
  // might already have been answered.
  const auto cancelled = http().Get(server_.base() + "/hang", kQuick, count);
  auto owner = std::make_shared<platform::LifeToken>();
  http().Get(server_.base() + "/text", kQuick, count, owner);
  // The token is marked dead while the request is under way. The transfer may still finish, but
  // its callback must be dropped.
  owner->alive = false;   // its owner dies before the answer comes
  EXPECT_TRUE(http().Cancel(cancelled));
  // The first Cancel removed the request, so its id no longer names anything and a repeat returns
  // false.
  EXPECT_FALSE(http().Cancel(cancelled));
  bool control = false;
  // Without a request that does call back, zero calls could simply mean that the test stopped too
  // early. Waiting also for PendingCount to reach 0 covers the orphaned request.
  http().Get(server_.base() + "/text", kQuick, [&](const HttpResponse&) { control = true; });
  StepUntil(engine_, [&] { return control && http().PendingCount() == 0; });
  EXPECT_TRUE(control);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(http().PendingCount(), 0u);
}

TEST_F(HttpClientTest, ShutdownWithARequestInFlightDoesNotWaitForIt) {
  std::optional<HttpResponse> got;
  // Its own time-out is longer than the handler may hang, so only an abort can end it
  // while the handler still waits.
  http().Get(server_.base() + "/hang", {5, 60}, [&](const HttpResponse& r) { got = r; });
  // Shutdown is only worth testing once the handler is really waiting at the gate; before that the
  // request might not have left the client.
  StepUntil(engine_, [&] { return server_.gate().waiting() == 1; });
  ASSERT_EQ(server_.gate().waiting(), 1) << "the request never reached the server";

  http().Shutdown();
  // The handler is still held at the gate, so Shutdown came back without letting the transfer
  // finish.
  EXPECT_EQ(server_.gate().waiting(), 1) << "shutdown waited for the transfer to end";
  EXPECT_TRUE(http().isShutDown());
  // Even after a shutdown the failure is handed over by Poll, not from inside Shutdown.
  http().Poll();
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->ok());
  EXPECT_EQ(got->error, "client shut down");

  // Requests after the shutdown fail at once, on the next Poll.
  std::optional<HttpResponse> after;
  http().Get(server_.base() + "/text", kQuick, [&](const HttpResponse& r) { after = r; });
  http().Poll();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->error, "client shut down");
}

// Unlike an explicit Shutdown followed by Poll, destroying the engine leaves nobody to deliver the
// failure, so the callback must not run at all. The flag and the server live outside the inner
// block, so they can be checked after the engine is gone.
TEST(HttpShutdown, DestroyingTheEngineMidRequestDropsTheCallback) {
  TempDir dir;
  TestCertificate cert(dir.path(), "trusted");
  TestServer server(cert);
  server.server().Get("/hang", [&](const httplib::Request&, httplib::Response& res) {
    server.gate().Wait(kHang);
    res.set_content("late", "text/plain");
  });
  server.Start();
  bool called = false;
  {
    platform::Engine engine;
    HttpClientOptions o;
    o.caFile = cert.file().string();
    engine.Get<HttpClient>().SetOptions(o);
    engine.Get<HttpClient>().Get(server.base() + "/hang", {5, 60}, [&](const HttpResponse&) { called = true; });
    StepUntil(engine, [&] { return server.gate().waiting() == 1; });
    ASSERT_EQ(server.gate().waiting(), 1);
  }
  EXPECT_EQ(server.gate().waiting(), 1) << "the engine's teardown waited for the transfer";
  EXPECT_FALSE(called);
}

TEST(ServiceSettings, AddressesAreCheckedAndJoinedWithTheCallsPath) {
  struct Case {
    const char* url;
    bool good;
  };
  // An empty address is valid and means that the service is off. Otherwise the scheme must be
  // https, a host is required, the port must be a number up to 65535 (70000 fails), and user data,
  // a query or a space is refused.
  const Case cases[] = {
      {"", true},
      {"https://time.example.org", true},
      {"https://time.example.org/", true},
      {"https://track.example.org:7600", true},
      {"https://127.0.0.1:8443/api", true},
      {"https://[::1]:8443", true},
      {"http://time.example.org", false},
      {"ftp://time.example.org", false},
      {"https://", false},
      {"https://:443", false},
      {"https://host:http", false},
      {"https://host:70000", false},
      {"https://user:pw@host", false},
      {"https://host/x?y=1", false},
      {"https://ho st", false},
  };
  // CheckServiceUrl returns a description of the problem, so an empty text means the address is
  // good.
  for (const auto& c : cases) EXPECT_EQ(platform::CheckServiceUrl(c.url).empty(), c.good) << c.url;

  platform::ServiceEndpoint e;
  // With no address set the joined result is empty too, not a bare path.
  EXPECT_EQ(e.UrlFor("/gettime.php"), "");
  // The slash that ends the address and the one that starts the path become one; in the next case
  // neither side has it and one is put in. The base path and the path's own final slash are kept.
  e.url = "https://time.example.org/";
  EXPECT_EQ(e.UrlFor("/gettime.php"), "https://time.example.org/gettime.php");
  e.url = "https://track.example.org:7600/base";
  EXPECT_EQ(e.UrlFor("tracking/"), "https://track.example.org:7600/base/tracking/");
}

TEST(ServiceSettings, BadFieldsAreReportedAndKeepTheirDefaults) {
  const auto j = nlohmann::json::parse(R"({
    "comment": "test",
    "timeServer": {"url": "http://plain.example.org", "connectTimeout": 0, "timeout": 12},
    "trackingServer": {"url": "https://track.example.org:7600", "connectTimeout": 30, "timeout": 20, "retries": 3},
    "caFile": 5,
    "adsServer": {}
  })");
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  const auto s = platform::ServiceSettings::FromJson(j, "Scriptable/Services.json", &errs);
  std::vector<std::string> fields;
  for (const auto& e : errs.all()) fields.push_back(e.field);
  // Six fields are reported by their path in the record, in no fixed order. The "comment" key is
  // accepted while the unknown "adsServer" and "retries" are not.
  EXPECT_THAT(fields, ::testing::UnorderedElementsAre("adsServer", "caFile", "timeServer.url", "timeServer.connectTimeout",
                                                      "trackingServer.retries", "trackingServer.connectTimeout"));
  // The plain http address is dropped, which turns the service off, and the connect time-out of 0
  // falls back to 5. The valid 12 beside them is kept, so one bad field does not discard its
  // record.
  EXPECT_FALSE(s.timeServer.enabled());
  EXPECT_EQ(s.timeServer.connectTimeout, 5);
  EXPECT_EQ(s.timeServer.timeout, 12);
  EXPECT_EQ(s.trackingServer.url, "https://track.example.org:7600");
  EXPECT_EQ(s.trackingServer.connectTimeout, 20);   // cut to the overall time-out
  EXPECT_EQ(s.caFile, "");
}

TEST(ServiceSettings, TheShippedRecordIsValidAndLeavesEveryServiceOff) {
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  platform::ContentErrors errs;
  EXPECT_TRUE(platform::ServiceSettings::Validate(errs));
  // Each problem becomes a failure of its own, so a broken record shows all its bad fields in one
  // run.
  for (const auto& e : errs.all()) ADD_FAILURE() << e.ToString();
  const auto s = platform::ServiceSettings::Load();
  EXPECT_FALSE(s.timeServer.enabled());
  EXPECT_FALSE(s.trackingServer.enabled());
  EXPECT_EQ(s.trackingServer.timeout, 90);
}

}  // namespace
