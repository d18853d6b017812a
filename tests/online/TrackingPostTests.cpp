// The tracking post against a local HTTPS server on 127.0.0.1 (a certificate made by the
// test): the registration on the first launch and the login afterwards, an error status,
// a server that never answers, and no network at start.
#include "online/OnlineFixture.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace online_test {
namespace {

using http_test::StepUntil;
using http_test::TestCertificate;
using http_test::TestServer;

class TrackingPost : public ::testing::Test {
 protected:
  TrackingPost() : cert_(content_.path() / "certs", "tracking"), server_(cert_) {
    server_.server().Post("/tracking/", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard g(m_);
        bodies_.push_back(req.body);
        contentType_ = req.get_header_value("Content-Type");
      }
      if (hang_) server_.gate().Wait(std::chrono::seconds(30));
      res.status = status_;
      res.set_content(status_ == 200 ? "ok" : "refused", "text/plain");
    });
    http_test::ServeFaults(server_);
    server_.Start();
  }
  ~TrackingPost() override { server_.Stop(); }

  // The shipped content, with the tracking server pointed at the test's.
  void UseServer(double timeout = 5, std::string url = {}, fs::path ca = {}) {
    if (!fs::exists(content_.path() / "content")) fs::copy(GD_CONTENT_DIR, content_.path() / "content", fs::copy_options::recursive);
    if (url.empty()) url = server_.base();
    if (ca.empty()) ca = cert_.file();
    nlohmann::json j = {{"trackingServer", {{"url", url}, {"connectTimeout", std::min(2.0, timeout)}, {"timeout", timeout}}},
                        {"caFile", ca.string()}};
    http_test::WriteFile(content_.path() / "content" / "Scriptable" / "Services.json", j.dump(2));
  }
  void Point(OnlineWorld&) { platform::Resources::SetRoot(content_.path() / "content"); }

  std::vector<std::string> Bodies() {
    std::lock_guard g(m_);
    return bodies_;
  }

  // A world started with these settings; `lauched` as the stored first-launch flag.
  std::unique_ptr<OnlineWorld> Start(int lauched, OnlineWorldOptions o = {}) {
    o.services = false;
    auto w = std::make_unique<OnlineWorld>(o);
    Point(*w);
    if (lauched) PlayerPrefs::SetInt("Lauched", lauched);
    w->engine->scene().CreateObject("InitGoogleService")->AddComponent<InitGoogleService>();
    // The economy comes after and marks the first launch.
    PlayerPrefs::SetInt("Lauched", 1);
    return w;
  }

  http_test::TempDir content_;
  TestCertificate cert_;
  TestServer server_;
  std::mutex m_;
  std::vector<std::string> bodies_;
  std::string contentType_;
  std::atomic<int> status_{200};
  std::atomic<bool> hang_{false};
};

TEST_F(TrackingPost, TheFirstLaunchRegistersAndLaterLaunchesLogIn) {
  UseServer();
  {
    auto w = Start(0);
    // The first launch knows no user until the start-up sign-in brings one.
    StepUntil(*w->engine, [&] { return server_.requests() == 1 && !TarnwickPost::Instance->request(); });
    ASSERT_EQ(Bodies().size(), 1u);
    EXPECT_EQ(TarnwickPost::Instance->lastAnswer, "ok");
    EXPECT_EQ(contentType_, "application/json;charset=UTF-8");
    const auto j = nlohmann::ordered_json::parse(Bodies()[0]);
    std::vector<std::string> members;
    for (const auto& [k, v] : j.items()) members.push_back(k);
    EXPECT_EQ(members, (std::vector<std::string>{"type", "f_gamecode", "guid", "idsort", "appno", "device_type",
                                                 "market_type", "device_model", "input_ymdt"}));
    EXPECT_EQ(j["type"], "RegisterMember");
    EXPECT_EQ(j["f_gamecode"], "tarnglim");
    EXPECT_EQ(j["idsort"], 8);
    EXPECT_EQ(j["appno"], 1);
    EXPECT_EQ(j["device_type"], 4);
    EXPECT_EQ(j["market_type"], 2);
    EXPECT_TRUE(j["guid"].is_number());
    // The number is the decimal bytes of the user id's first six characters.
    const std::string uid = w->auth->CurrentUserId().value_or("");
    ASSERT_GE(uid.size(), 6u);
    std::string digits;
    for (int i = 0; i < 6; ++i) digits += std::to_string(int(static_cast<unsigned char>(uid[size_t(i)])));
    EXPECT_DOUBLE_EQ(j["guid"].get<double>(), std::stod(digits));
    EXPECT_FALSE(j["device_model"].get<std::string>().empty());
    // Neither the device model nor the number reaches the log.
    for (const auto& line : w->log.lines()) {
      EXPECT_EQ(line.text.find(j["device_model"].get<std::string>()), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find(digits), std::string::npos) << line.text;
    }
  }
  auto w = Start(1);
  StepUntil(*w->engine, [&] { return server_.requests() == 2 && !TarnwickPost::Instance->request(); });
  ASSERT_EQ(Bodies().size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(Bodies()[1])["type"], "Login");
}

TEST_F(TrackingPost, AnErrorStatusEndsThePostWithoutEffect) {
  UseServer();
  status_ = 500;
  auto w = Start(1);
  StepUntil(*w->engine, [&] { return server_.requests() == 1 && !TarnwickPost::Instance->request(); });
  ASSERT_TRUE(TarnwickPost::Instance->lastResponse);
  EXPECT_EQ(TarnwickPost::Instance->lastResponse->status, 500);
  EXPECT_EQ(TarnwickPost::Instance->lastAnswer, "Hrefused");
  EXPECT_FALSE(w->DialogShown());
  w->Frames(5);
  EXPECT_EQ(server_.requests(), 1) << "no retry";
}

TEST_F(TrackingPost, AServerThatNeverAnswersHoldsNoFrame) {
  UseServer(1.5);
  hang_ = true;
  auto w = Start(1);
  // The server holds the request; the frames go on meanwhile, and the post is still out.
  StepUntil(*w->engine, [&] { return server_.gate().waiting() == 1; });
  ASSERT_EQ(server_.gate().waiting(), 1);
  const uint64_t frame = w->engine->time().frameCount;
  w->Frames(30);
  EXPECT_EQ(w->engine->time().frameCount, frame + 30);
  EXPECT_NE(TarnwickPost::Instance->request(), 0u) << "30 frames went by while the post waited";
  EXPECT_EQ(server_.gate().waiting(), 1);
  // Its time-out ends it.
  StepUntil(*w->engine, [&] { return TarnwickPost::Instance->request() == 0; });
  ASSERT_TRUE(TarnwickPost::Instance->lastResponse);
  EXPECT_TRUE(TarnwickPost::Instance->lastResponse->timedOut);
  EXPECT_EQ(TarnwickPost::Instance->lastAnswer, "");
  server_.gate().Open();
}

// Faults of the network and of the server: the post ends without an answer, nothing of a
// broken answer is kept, the frames go on meanwhile and the post is never sent again.
TEST_F(TrackingPost, NetworkFaultsEndThePostOnceWithoutAnAnswer) {
  TestCertificate stranger(content_.path() / "certs", "stranger");
  http_test::SilentListener silent;
  struct Case {
    const char* name;
    std::string url;
    fs::path ca;
    int requests;  // that reach the test's server
  };
  const Case cases[] = {
      {"refused", "https://127.0.0.1:" + std::to_string(http_test::ClosedPort()), {}, 0},
      {"never answers", silent.base(), {}, 0},
      {"closes mid-answer", server_.base() + "/cut", {}, 1},
      {"a certificate of a stranger", server_.base() + "/cut", stranger.file(), 0},
      {"an endless answer", server_.base() + "/endless", {}, 1},
  };
  int before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseServer(1.0, c.url, c.ca);
    auto w = Start(1);
    int framesWaiting = 0;
    StepUntil(*w->engine, [&] {
      if (TarnwickPost::Instance->request() != 0) ++framesWaiting;
      return TarnwickPost::Instance->posted() && TarnwickPost::Instance->request() == 0;
    });
    ASSERT_TRUE(TarnwickPost::Instance->lastResponse);
    EXPECT_FALSE(TarnwickPost::Instance->lastResponse->ok());
    EXPECT_EQ(TarnwickPost::Instance->lastAnswer, "") << "a broken answer is no answer";
    EXPECT_GE(framesWaiting, 1);
    w->Frames(60);
    EXPECT_EQ(server_.requests(), before + c.requests) << "one post, no retry";
    EXPECT_FALSE(w->DialogShown());
    before = server_.requests();
  }
}

TEST_F(TrackingPost, WithoutANetworkAtStartNothingIsPostedAndNoSignInTried) {
  UseServer();
  auto w = Start(1, {.network = "none"});
  w->Frames(20);
  EXPECT_EQ(server_.requests(), 0);
  EXPECT_EQ(w->games->authenticateCalls, 0);
  EXPECT_FALSE(TarnwickPost::Instance->posted());
}

TEST_F(TrackingPost, NoUserNoPostAndAnEmptyHostNoPost) {
  UseServer();
  // The sign-in fails: no user id, so nothing goes out.
  {
    auto w = Start(1, {.signIn = false});
    w->Frames(20);
    EXPECT_EQ(server_.requests(), 0);
  }
  // No tracking host set: nothing, whatever the user.
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  OnlineWorld w({.services = false});
  w.engine->scene().CreateObject("InitGoogleService")->AddComponent<InitGoogleService>();
  w.Frames(20);
  EXPECT_EQ(server_.requests(), 0);
  EXPECT_FALSE(TarnwickPost::Instance->posted());
}

// An authentication service whose user is whatever the test says.
class FixedUser : public platform::IAuthService {
 public:
  std::optional<std::string> id;
  void CheckAndFixDependencies(std::function<void(platform::DependencyStatus)>) override {}
  void SignInWithPlayGamesCode(const std::string&, std::function<void(const platform::AuthSignInResult&)>) override {}
  std::optional<std::string> CurrentUserId() const override { return id; }
  void SignOut() override { id.reset(); }
};

TEST(TrackingGuid, TheNumberIsTheBytesOfTheFirstSixCharacters) {
  OnlineWorld w({.screens = false, .services = false});
  auto user = std::make_shared<FixedUser>();
  platform::OnlineClients c = w.clients;
  c.auth = user;
  platform::OnlineClients::Set(c);
  FirebaseEventManager f;
  f.InitFirebaseEventManaget();
  TarnwickPost post;
  post.InitTarnwick();
  struct Case {
    const char* uid;
    const char* guid;
  };
  const Case cases[] = {{"aB3xYzQQ", "97665112089122"}, {"zzzzzz", "122122122122122122"}, {"0abcde", "48979899100101"}};
  for (const Case& k : cases) {
    user->id = k.uid;
    ASSERT_TRUE(post.PostPreparatoryWork(2)) << k.uid;
    EXPECT_EQ(post.GUID, k.guid) << "made afresh each time, not appended";
    EXPECT_DOUBLE_EQ(post._TWPostInfo.guid, std::stod(k.guid));
    EXPECT_EQ(post.TYPE, "Login");
  }
  // 18 digits: the nearest double, not the exact integer.
  user->id = "zzzzzz";
  post.PostPreparatoryWork(1);
  EXPECT_EQ(post.TYPE, "RegisterMember");
  EXPECT_EQ(post._TWPostInfo.guid, 122122122122122122.0);
  // Another kind leaves the type as it was.
  post.PostPreparatoryWork(7);
  EXPECT_EQ(post.TYPE, "RegisterMember");
  // The id kept from an earlier sign-in serves while nobody is signed in.
  user->id.reset();
  EXPECT_EQ(f.GetFirebaseUID(), "zzzzzz");
  // Shorter than six characters: nothing to post.
  FirebaseEventManager fresh;
  fresh.InitFirebaseEventManaget();
  user->id = "abc12";
  EXPECT_FALSE(post.PostPreparatoryWork(2));
}

}  // namespace
}  // namespace online_test
