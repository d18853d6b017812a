#pragma once
// A local HTTPS server for the HTTP tests: 127.0.0.1 only, a certificate made at run
// time, a small thread pool, a cap on the requests it serves, and handlers that may hang
// until the test lets them go (always before the server stops).
#include "platform/Engine.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace http_test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("gd_http_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A self-signed certificate and its key, in memory and as a PEM file the client can
// trust (its own CA file).
class TestCertificate {
 public:
  // `altNames` as OpenSSL writes them: "IP:127.0.0.1,DNS:localhost".
  TestCertificate(const fs::path& dir, const std::string& name, const std::string& altNames = "IP:127.0.0.1,DNS:localhost") {
    key_ = EVP_EC_gen("P-256");
    if (!key_) throw std::runtime_error("key generation failed");
    cert_ = X509_new();
    X509_set_version(cert_, 2);
    static std::atomic<long> serial{1};
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert_), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 24 * 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* subject = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert_, subject);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
    AddExtension(ctx, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ctx, NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(ctx, NID_ext_key_usage, "serverAuth");
    AddExtension(ctx, NID_subject_key_identifier, "hash");
    AddExtension(ctx, NID_subject_alt_name, altNames);
    if (!X509_sign(cert_, key_, EVP_sha256())) throw std::runtime_error("signing failed");

    file_ = dir / (name + ".pem");
    fs::create_directories(dir);
    FILE* f = std::fopen(file_.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write the certificate");
    PEM_write_X509(f, cert_);
    std::fclose(f);
  }
  ~TestCertificate() {
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  X509* cert() const { return cert_; }
  EVP_PKEY* key() const { return key_; }
  const fs::path& file() const { return file_; }

 private:
  void AddExtension(X509V3_CTX& ctx, int nid, const std::string& value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("bad certificate extension " + value);
    X509_add_ext(cert_, ext, -1);
    X509_EXTENSION_free(ext);
  }

  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  fs::path file_;
};

// Lets hanging handlers go: they wait on it (at most `cap`), and the server releases it
// before it stops, so a stop never waits on a sleeping handler.
class Gate {
 public:
  // True when released, false when the cap ran out.
  bool Wait(std::chrono::milliseconds cap) {
    std::unique_lock l(m_);
    ++waiting_;
    const bool released = cv_.wait_for(l, cap, [&] { return open_; });
    --waiting_;
    return released;
  }
  void Open() {
    {
      std::lock_guard g(m_);
      open_ = true;
    }
    cv_.notify_all();
  }
  int waiting() const {
    std::lock_guard g(m_);
    return waiting_;
  }

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
  int waiting_ = 0;
};

class TestServer {
 public:
  static constexpr int kMaxRequests = 32;

  explicit TestServer(const TestCertificate& cert) : server_(cert.cert(), cert.key()) {
    server_.new_task_queue = [] { return new httplib::ThreadPool(2); };
    server_.set_keep_alive_max_count(4);
    server_.set_tcp_nodelay(true);
    // Requests past the cap are refused, so a fault that loops cannot flood anything.
    server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
      if (++requests_ > kMaxRequests) {
        res.status = 503;
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
  }
  ~TestServer() { Stop(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  httplib::SSLServer& server() { return server_; }
  Gate& gate() { return gate_; }

  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the accept loop is running would be lost (and the join would hang).
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    gate_.Open();
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_.load(); }

 private:
  httplib::SSLServer server_;
  std::thread thread_;
  Gate gate_;
  std::atomic<int> requests_{0};
  int port_ = 0;
};

// Faulty answers under the prefixes "/cut", "/endless" and "/claims" of a server, for any
// path below them and for GET and POST, so a service whose base address ends in one of
// them meets the fault on its own call:
//   /cut/...      announces 100,000 bytes, sends a date-time (19 of them) and closes the
//                 connection;
//   /endless/...  streams chunks of text for as long as the client reads;
//   /claims/...   announces 10^12 bytes and sends a few.
inline void ServeFaults(TestServer& server) {
  auto cut = [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(100000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) sink.write("2024-03-01 12:34:56", 19);  // readable, and not the whole answer
      return offset == 0;  // false: the server drops the connection
    });
  };
  auto endless = [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      static const std::string chunk(16384, '7');
      // Ends by itself far past any cap, so a client that never stops cannot hang a test.
      return offset < (size_t(64) << 20) && sink.write(chunk.data(), chunk.size());
    });
  };
  auto claims = [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(size_t(1000000000000), "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) sink.write("tiny", 4);
      return offset == 0;
    });
  };
  for (const char* p : {R"(/cut/.*)", R"(/cut)"}) {
    server.server().Get(p, cut);
    server.server().Post(p, cut);
  }
  for (const char* p : {R"(/endless/.*)", R"(/endless)"}) {
    server.server().Get(p, endless);
    server.server().Post(p, endless);
  }
  for (const char* p : {R"(/claims/.*)", R"(/claims)"}) {
    server.server().Get(p, claims);
    server.server().Post(p, claims);
  }
}

// A server that takes connections and never says a word: the TCP connection is made (the
// kernel accepts it into the backlog) but no TLS handshake or answer ever comes.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(a.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on (bound once, then closed).
inline int ClosedPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

// Steps the engine a frame at a time until pred() holds; returns the frames stepped.
// The wall-clock limit only keeps a broken build from hanging the suite.
inline int StepUntil(platform::Engine& engine, const std::function<bool()>& pred,
                     std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int frames = 0;
  while (!pred() && std::chrono::steady_clock::now() < end) {
    engine.Step(1.f / 60.f);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return frames;
}

}  // namespace http_test
