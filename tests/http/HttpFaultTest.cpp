// Network faults against local servers (127.0.0.1): a refused connection, a server that
// takes the connection and never answers, one that closes midway through its answer, a
// certificate nobody vouches for, an endless answer and one that claims to be enormous.
// Each request ends with exactly one failed answer, nothing of a broken answer is
// believed, frames go on meanwhile, and the client never asks again by itself.
#include "http/HttpTestSupport.h"
#include "platform/Http.h"

#include <gtest/gtest.h>

#include <optional>

using http_test::StepUntil;
using http_test::TempDir;
using http_test::TestCertificate;
using http_test::TestServer;
using platform::HttpClient;
using platform::HttpResponse;

namespace {

enum class Target { Refused, Silent, Served, ServedUntrusted };

struct FaultCase {
  const char* name;
  Target target;
  const char* path;       // on the served target
  const char* reason;     // a part of the error text
  bool timedOut;
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class HttpFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  HttpFaultTest() : cert_(dir_.path(), "local"), stranger_(dir_.path(), "stranger"), server_(cert_) {
    http_test::ServeFaults(server_);
    server_.Start();
  }
  TempDir dir_;
  TestCertificate cert_, stranger_;
  TestServer server_;
  http_test::SilentListener silent_;
};

TEST_P(HttpFaultTest, EndsInOneFailedAnswerWhileFramesGoOn) {
  const FaultCase& c = GetParam();
  platform::Engine engine;
  platform::HttpClientOptions o;
  o.caFile = (c.target == Target::ServedUntrusted ? stranger_ : cert_).file().string();
  engine.Get<HttpClient>().SetOptions(o);
  std::string url;
  switch (c.target) {
    case Target::Refused: url = "https://127.0.0.1:" + std::to_string(http_test::ClosedPort()) + "/x"; break;
    case Target::Silent: url = silent_.base() + "/x"; break;
    case Target::Served:
    case Target::ServedUntrusted: url = server_.base() + c.path; break;
  }
  int answers = 0, framesWaiting = 0;
  std::optional<HttpResponse> got;
  engine.Get<HttpClient>().Get(url, {0.4, 1.5}, [&](const HttpResponse& r) {
    ++answers;
    got = r;
  });
  StepUntil(engine, [&] {
    if (!got) ++framesWaiting;
    return got.has_value();
  });
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->ok());
  EXPECT_NE(got->error.find(c.reason), std::string::npos) << got->error;
  EXPECT_EQ(got->timedOut, c.timedOut) << got->error;
  EXPECT_LE(got->body.size(), engine.Get<HttpClient>().options().maxResponseBytes);
  EXPECT_GE(framesWaiting, 1) << "the answer came inside the call";
  if (c.target == Target::Silent) EXPECT_GT(framesWaiting, 10) << "frames stopped while the server said nothing";

  // No second try by the client, however long the game runs on.
  const int requests = server_.requests();
  EXPECT_LE(requests, c.target == Target::Served ? 1 : 0);
  for (int i = 0; i < 60; ++i) engine.Step(1.f / 60.f);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(server_.requests(), requests);
  EXPECT_EQ(engine.Get<HttpClient>().PendingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HttpFaultTest,
    ::testing::Values(FaultCase{"Refused", Target::Refused, "", "onnect", false},
                      FaultCase{"NeverAnswers", Target::Silent, "", "timed out", true},
                      FaultCase{"ClosesMidAnswer", Target::Served, "/cut", "transfer closed", false},
                      FaultCase{"SelfSignedByAStranger", Target::ServedUntrusted, "/cut", "certificate", false},
                      FaultCase{"EndlessAnswer", Target::Served, "/endless", "larger than 1048576 bytes", false},
                      FaultCase{"ClaimsATerabyte", Target::Served, "/claims", "larger than 1048576 bytes", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A certificate made here and trusted by nothing on the system: with the system's store
// (no bundle of the game's own) the server is refused before a request is sent.
TEST(HttpFaults, ASelfSignedServerIsRefusedByTheSystemStore) {
  TempDir dir;
  TestCertificate cert(dir.path(), "self-signed");
  TestServer server(cert);
  http_test::ServeFaults(server);
  server.Start();
  platform::Engine engine;
  std::optional<HttpResponse> got;
  engine.Get<HttpClient>().Get(server.base() + "/cut", {2, 5}, [&](const HttpResponse& r) { got = r; });
  StepUntil(engine, [&] { return got.has_value(); });
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->ok());
  EXPECT_EQ(got->status, 0);
  EXPECT_NE(got->error.find("certificate"), std::string::npos) << got->error;
  server.Stop();
  EXPECT_EQ(server.requests(), 0);
}

}  // namespace
