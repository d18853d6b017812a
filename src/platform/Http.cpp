/*
 * Sends HTTP requests over libcurl from one background thread and hands the answers back on the
 * main thread, then reads and checks the settings that say where the online services live. Send
 * files the callback in waiting_ under a fresh id and queues a job. The worker runs it and puts a
 * plain response into finished, and Poll matches that response to its callback by id. Blocking
 * requests skip this path and get their answer through a promise. Shutdown joins the worker before
 * taking its last reports, so Poll can still deliver them. The settings half starts from defaults
 * and reports each bad field into a ContentErrors list.
 */
#include "platform/Http.h"
#include "platform/OnlineServices.h"

#include "platform/Log.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Runs curl's process-wide set-up once, however many clients are made. The constructor calls it,
// so it is done before a worker can create a curl handle.
void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Log::Error("Http: curl_global_init failed");
  });
}

// Converts seconds to the whole milliseconds curl takes, always from 1 to 86400000 (one day),
// which fits even a 32-bit long. 2.5 gives 2500, while 0.0004 truncates to 0 and is raised to 1.
// NaN, infinity, zero and negatives also give 1, so a bad value ends the request almost at once
// instead of letting it run forever.
long ToMillis(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 1;   // curl reads 0 as "no limit"
  return std::max(1L, long(std::min(seconds, 86400.0) * 1000.0));
}

// Strips trailing blanks and line ends only, since curl's error texts may end in a newline;
// leading blanks stay.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The worker: one thread, one curl multi handle, every transfer of the client.
//
// The main thread only ever touches `incoming`, `cancels`, `finished` and `stop` under the
// lock, and wakes the worker with curl_multi_wakeup (the one multi call that may come
// from another thread). Callbacks stay on the main thread; the worker sees only the
// request data and hands back plain responses.
struct HttpClient::Worker {
  // Everything the worker needs for one request, copied in on the main thread. Size cap and user
  // agent are taken at send time, so a later SetOptions neither changes a queued request nor races
  // with the worker.
  struct Job {
    HttpRequestId id = 0;
    HttpRequest request;
    size_t maxBytes = 0;
    std::string userAgent;
    std::shared_ptr<std::promise<HttpResponse>> blocking;   // set for the blocking form
  };

  // One running request. curl holds raw pointers to this object, its error buffer and its body
  // text, so it lives behind a unique_ptr: the address stays put when `active` grows or shifts.
  struct Transfer {
    Job job;
    Worker* worker = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    bool aborted = false;        // cancelled by the main thread
    char errorText[CURL_ERROR_SIZE] = {};
  };

  // Guards the two inbound queues, the outbound results and `stop`. It is held only for swaps and
  // appends, never across a curl call, so the main thread does not wait on the network.
  std::mutex m;
  std::deque<Job> incoming;
  std::vector<HttpRequestId> cancels;
  std::vector<Finished> finished;
  bool stop = false;
  // Separate from `stop` because OnProgress runs in the middle of curl_multi_perform and reads it
  // without the lock.
  std::atomic<bool> stopping{false};   // read by the progress callback of every transfer

  CURLM* multi = nullptr;
  std::thread thread;
  std::vector<std::unique_ptr<Transfer>> active;   // worker thread only

  // The thread starts in the constructor body, after the members and the multi handle are ready,
  // because Run uses them at once.
  Worker() {
    multi = curl_multi_init();
    thread = std::thread([this] { Run(); });
  }

  // The thread must be joined before the multi handle is freed, as the worker uses it until Run
  // returns.
  ~Worker() {
    Stop();
    if (multi) curl_multi_cleanup(multi);
  }

  // Aborts every transfer (each is reported as failed) and joins the thread.
  void Stop() {
    {
      std::lock_guard g(m);
      stop = true;
    }
    // Three signals for three places the worker may be: this flag cuts transfers off inside
    // curl_multi_perform, the wakeup ends its sleep in curl_multi_poll, and `stop` makes the loop
    // quit on its next pass. The joinable test lets the destructor call Stop again after an
    // explicit one.
    stopping = true;
    if (multi) curl_multi_wakeup(multi);
    if (thread.joinable()) thread.join();
  }

  void Push(Job job) {
    {
      std::lock_guard g(m);
      incoming.push_back(std::move(job));
    }
    if (multi) curl_multi_wakeup(multi);
  }

  void Cancel(HttpRequestId id) {
    {
      std::lock_guard g(m);
      cancels.push_back(id);
    }
    if (multi) curl_multi_wakeup(multi);
  }

  // Swaps the whole list out under the lock, so callbacks later run without holding it and each
  // result is taken once.
  std::vector<Finished> TakeFinished() {
    std::lock_guard g(m);
    std::vector<Finished> out;
    out.swap(finished);
    return out;
  }

  // --- worker thread from here on ---

  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Counts the bytes actually received, so the cap also holds when the server announces no
    // length. With a cap of 100 and 60 bytes stored, a 40-byte block is accepted and a 41-byte
    // block fails the transfer. tooLarge records the reason, since curl itself reports only a
    // write error.
    if (t->body.size() + n > t->job.maxBytes) {
      t->tooLarge = true;
      return 0;   // fails the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
  }

  // Called often during a transfer: the way a hanging request is cut off at shutdown
  // or on a cancel, whatever state the connection is in.
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Any non-zero result makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
    // ResultOf turns into a cancelled response.
    return (t->aborted || t->worker->stopping.load()) ? 1 : 0;
  }

  // Hands over the final response of a job. A blocking job has no entry in waiting_, so it is
  // answered through its promise and never reaches `finished`. A promise takes only one value, so
  // each job must be delivered exactly once.
  void Deliver(Job& job, HttpResponse response) {
    if (job.blocking) {
      job.blocking->set_value(std::move(response));
      return;
    }
    std::lock_guard g(m);
    finished.push_back({job.id, std::move(response)});
  }

  // Turns a job into a running transfer, or delivers a failure if a step of the set-up fails.
  // Either way the request gets a response.
  void Begin(Job job) {
    auto t = std::make_unique<Transfer>();
    // The job moves in before any option is set, because the options below point into this copy.
    // curl does not copy the POST body, so it must stay unchanged until the handle is released.
    t->job = std::move(job);
    t->worker = this;
    CURL* e = curl_easy_init();
    if (!e) {
      HttpResponse r;
      r.error = "could not make a transfer handle";
      Deliver(t->job, std::move(r));
      return;
    }
    t->easy = e;
    const HttpRequest& q = t->job.request;
    bool ok = true;
    // Remembers whether any option failed. The arguments are evaluated at each call, so later
    // options are still applied after a failure, and the single test before curl_multi_add_handle
    // decides.
    auto set = [&](CURLcode c) { ok = ok && c == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_URL, q.url.c_str()));
    set(curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()));
    set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));   // no signals from a worker thread
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!q.caFile.empty()) set(curl_easy_setopt(e, CURLOPT_CAINFO, q.caFile.c_str()));
    if (!q.caPath.empty()) set(curl_easy_setopt(e, CURLOPT_CAPATH, q.caPath.c_str()));
    set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ToMillis(std::min(q.timeouts.connectSeconds, q.timeouts.totalSeconds))));
    set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ToMillis(q.timeouts.totalSeconds)));
    set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t->job.maxBytes)));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::OnData));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()));
    set(curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Worker::OnProgress));
    set(curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get()));
    set(curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L));
    if (!t->job.userAgent.empty()) set(curl_easy_setopt(e, CURLOPT_USERAGENT, t->job.userAgent.c_str()));
    if (q.method == HttpRequest::Method::Post) {
      t->headers = curl_slist_append(t->headers, ("Content-Type: " + q.contentType).c_str());
      // A header name with nothing after the colon tells curl to leave that header out. Without
      // this, curl may send "Expect: 100-continue" with larger bodies and pause for the server's
      // go-ahead.
      t->headers = curl_slist_append(t->headers, "Expect:");
      set(curl_easy_setopt(e, CURLOPT_POST, 1L));
      set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(q.body.size())));
      set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, q.body.c_str()));   // the transfer keeps the text alive
      set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers));
    } else {
      set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
    }
    if (!ok || curl_multi_add_handle(multi, e) != CURLM_OK) {
      HttpResponse r;
      r.error = "could not set up the transfer";
      // Released before the transfer object dies at the return, because the easy handle points
      // into it.
      Release(*t);
      Deliver(t->job, std::move(r));
      return;
    }
    active.push_back(std::move(t));
  }

  // Frees the curl side of a transfer but leaves its job, which callers still pass to Deliver. The
  // easy handle leaves the multi handle before its clean-up, and the header list goes last because
  // the easy handle refers to it. Nulling both pointers makes a second call do nothing.
  void Release(Transfer& t) {
    if (t.easy) {
      curl_multi_remove_handle(multi, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    if (t.headers) curl_slist_free_all(t.headers);
    t.headers = nullptr;
  }

  // Builds the response from curl's result. It must run before Release, since the status is read
  // from the easy handle. CURLE_OK means only that the transfer worked: a 404 comes back with
  // status 404 and an empty error.
  HttpResponse ResultOf(Transfer& t, CURLcode code) {
    HttpResponse r;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    // Moved out before the result is examined, so a failed transfer still hands over whatever part
    // of the body arrived.
    r.body = std::move(t.body);
    if (code == CURLE_OK) return r;
    // curl fills the error buffer only for some failures; the general text for the code stands in
    // when it is empty.
    const std::string detail = t.errorText[0] ? Trimmed(t.errorText) : std::string(curl_easy_strerror(code));
    if (code == CURLE_OPERATION_TIMEDOUT) {
      r.timedOut = true;
      r.error = "timed out: " + detail;
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = "answer larger than " + std::to_string(t.job.maxBytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
      r.cancelled = true;
      // Both a cancel and a shutdown end in the same curl code, so the flag tells them apart.
      r.error = stopping ? "client shut down" : "cancelled";
    } else {
      r.error = detail;
    }
    return r;
  }

  // Ends a transfer that has not finished (cancel or shutdown) and reports it.
  void Abort(std::unique_ptr<Transfer>& t, const char* why) {
    Release(*t);
    HttpResponse r;
    r.cancelled = true;
    r.error = why;
    Deliver(t->job, std::move(r));
  }

  // The worker's loop: take the queued work, start it, apply cancels, let curl move data, deliver
  // what ended, then sleep. Nothing here runs a user callback.
  void Run() {
    if (!multi) return;
    for (;;) {
      std::deque<Job> jobs;
      std::vector<HttpRequestId> cancelled;
      bool quit;
      {
        std::lock_guard g(m);
        quit = stop;
        // Swapping leaves empty queues behind and keeps the lock short. Stop flag, jobs and
        // cancels are read in one go, so they form a consistent picture.
        jobs.swap(incoming);
        cancelled.swap(cancels);
      }
      if (quit) {
        // Jobs that were queued but never started are reported too; otherwise their callbacks
        // would stay pending and a blocking caller would sit out its full wait.
        for (auto& job : jobs) {
          HttpResponse r;
          r.cancelled = true;
          r.error = "client shut down";
          Deliver(job, std::move(r));
        }
        break;
      }
      // Jobs start before cancels are applied. A request sent and cancelled between two passes
      // arrives in both lists, and the cancel finds it only once it is in `active`.
      for (auto& job : jobs) Begin(std::move(job));
      for (HttpRequestId id : cancelled) {
        auto it = std::find_if(active.begin(), active.end(), [&](auto& t) { return t->job.id == id; });
        // The transfer may have ended before the cancel got here; there is then nothing left to
        // abort.
        if (it == active.end()) continue;
        (*it)->aborted = true;
        Abort(*it, "cancelled");
        active.erase(it);
      }

      int running = 0;
      // Moves every transfer as far as it can go without blocking. OnData and OnProgress are
      // called from inside this call.
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* e = msg->easy_handle;
        // Handle and result are copied out first, because the message is no longer valid once
        // Release removes the handle from the multi handle.
        const CURLcode code = msg->data.result;
        auto it = std::find_if(active.begin(), active.end(), [&](auto& t) { return t->easy == e; });
        if (it == active.end()) continue;
        HttpResponse r = ResultOf(**it, code);
        Release(**it);
        Deliver((*it)->job, std::move(r));
        active.erase(it);
      }
      // Sleeps until a socket is ready, curl's own timer is due, or the main thread
      // wakes us; the 250 ms cap only bounds how late a stop could be noticed.
      curl_multi_poll(multi, nullptr, 0, 250, nullptr);
    }
    // Transfers still open at shutdown are ended here, before the destructor frees the multi
    // handle they belong to.
    for (auto& t : active) Abort(t, "client shut down");
    active.clear();
  }
};

// ---------------------------------------------------------------------------------------

HttpClient::HttpClient() : HttpClient(HttpClientOptions{}) {}

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) { GlobalInitOnce(); }

HttpClient::~HttpClient() {
  Shutdown();
  waiting_.clear();   // callbacks not yet run are dropped, never run from here
}

void HttpClient::SetOptions(HttpClientOptions options) { options_ = std::move(options); }

// Starts the thread on first use, so a client that sends nothing costs none. Callers pass Prepare
// first, which refuses after a shutdown and so keeps a new worker from being started then.
HttpClient::Worker& HttpClient::worker() {
  if (!worker_) worker_ = std::make_unique<Worker>();
  return *worker_;
}

bool HttpClient::Prepare(HttpRequest& request, std::string& error) const {
  if (shutDown_) {
    error = "client shut down";
    return false;
  }
  if (request.url.empty()) {
    error = "no address";
    return false;
  }
  // File and folder are filled in as a pair. A request that names either one keeps exactly its own
  // choice, without the client's other setting mixed in.
  if (request.caFile.empty() && request.caPath.empty()) {
    request.caFile = options_.caFile;
    request.caPath = options_.caPath;
  }
  return true;
}

// The callback is filed before the request is checked, so a refused request takes the same way
// back as a sent one: its failure waits in early_ and the next Poll finds the callback by id.
HttpRequestId HttpClient::Send(HttpRequest request, Callback done, std::shared_ptr<LifeToken> owner) {
  const HttpRequestId id = ++nextId_;
  Waiting w;
  w.done = std::move(done);
  // Noted separately, and before the move empties `owner`, so Poll can tell a request sent without
  // an owner, whose callback may always run, from one whose owner must still be alive.
  w.hasOwner = owner != nullptr;
  w.owner = std::move(owner);
  waiting_.emplace(id, std::move(w));
  std::string error;
  if (!Prepare(request, error)) {
    HttpResponse r;
    r.error = error;
    early_.push_back({id, std::move(r)});
    return id;
  }
  Worker::Job job;
  job.id = id;
  job.request = std::move(request);
  job.maxBytes = options_.maxResponseBytes;
  job.userAgent = options_.userAgent;
  worker().Push(std::move(job));
  return id;
}

HttpRequestId HttpClient::Get(std::string url, HttpTimeouts timeouts, Callback done, std::shared_ptr<LifeToken> owner) {
  HttpRequest q;
  q.method = HttpRequest::Method::Get;
  q.url = std::move(url);
  q.timeouts = timeouts;
  return Send(std::move(q), std::move(done), std::move(owner));
}

HttpRequestId HttpClient::PostJson(std::string url, std::string json, HttpTimeouts timeouts, Callback done,
                                   std::shared_ptr<LifeToken> owner) {
  HttpRequest q;
  q.method = HttpRequest::Method::Post;
  q.url = std::move(url);
  q.body = std::move(json);
  q.timeouts = timeouts;
  return Send(std::move(q), std::move(done), std::move(owner));
}

// Erasing the entry is what silences the callback: even if the response is already waiting in a
// list, Poll finds no entry for its id and skips it. Telling the worker only stops the transfer
// early.
bool HttpClient::Cancel(HttpRequestId id) {
  auto it = waiting_.find(id);
  if (it == waiting_.end()) return false;
  waiting_.erase(it);
  if (worker_) worker_->Cancel(id);
  return true;
}

bool HttpClient::Pending(HttpRequestId id) const { return waiting_.count(id) > 0; }

size_t HttpClient::PendingCount() const { return waiting_.size(); }

size_t HttpClient::Poll() {
  std::vector<Finished> done;
  // Taken by swap, so a callback that sends a refused request adds to a fresh early_ list and is
  // answered by the next Poll, not by this loop. Early failures come before the worker's results.
  done.swap(early_);
  if (worker_) {
    auto more = worker_->TakeFinished();
    done.insert(done.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  size_t ran = 0;
  for (auto& f : done) {
    // Looked up one by one: an earlier callback may have cancelled this one.
    auto it = waiting_.find(f.id);
    if (it == waiting_.end()) continue;
    // The entry leaves the map before its callback runs. The callback may send, which can rehash
    // waiting_ and invalidate the iterator, and inside it Pending already says false for this id.
    // A callback that throws is not run again.
    Waiting w = std::move(it->second);
    waiting_.erase(it);
    if (w.hasOwner && !(w.owner && w.owner->alive)) continue;
    if (!w.done) continue;
    try {
      w.done(f.response);
    } catch (const std::exception& e) {
      Log::Error("Http: the completion callback of a request threw: {}", e.what());
    } catch (...) {
      Log::Error("Http: the completion callback of a request threw");
    }
    // A callback that threw counts as run; those dropped for a dead owner, a cancel or an empty
    // function do not.
    ++ran;
  }
  return ran;
}

HttpResponse HttpClient::PostJsonBlocking(std::string url, std::string json, double timeoutSeconds) {
  HttpRequest q;
  q.method = HttpRequest::Method::Post;
  q.url = std::move(url);
  q.body = std::move(json);
  // Keeps the connect time-out within the overall one: 3 seconds gives {3, 3}, and 20 gives {5,
  // 20}.
  q.timeouts = {std::min(5.0, timeoutSeconds), timeoutSeconds};
  return SendBlocking(std::move(q));
}

HttpResponse HttpClient::SendBlocking(HttpRequest request) {
  HttpResponse r;
  if (!Prepare(request, r.error)) return r;
  // Read before the request is moved into the job, as the wait further down needs it.
  const double limit = request.timeouts.totalSeconds;
  // Shared between caller and worker, so the worker can still set the value after the caller has
  // given up and returned.
  auto promise = std::make_shared<std::promise<HttpResponse>>();
  auto answer = promise->get_future();
  Worker::Job job;
  // Takes an id from the same counter so it can be cancelled, but is not entered in waiting_;
  // PendingCount and Poll do not see it.
  job.id = ++nextId_;
  job.request = std::move(request);
  job.maxBytes = options_.maxResponseBytes;
  job.userAgent = options_.userAgent;
  job.blocking = promise;
  const HttpRequestId id = job.id;
  worker().Push(std::move(job));
  // curl's own time-out ends the transfer; the extra second only covers the worker
  // being slow to notice, so the caller is never held much past the limit.
  const auto wait = std::chrono::milliseconds(ToMillis(limit) + 1000);
  // With a limit of 10 seconds this waits up to 11000 ms. After that the transfer is cancelled,
  // and its late answer goes into a promise nobody reads.
  if (answer.wait_for(wait) == std::future_status::ready) return answer.get();
  worker_->Cancel(id);
  r.timedOut = true;
  r.error = "no answer within " + std::to_string(limit) + " s";
  return r;
}

void HttpClient::Shutdown() {
  if (shutDown_) return;
  // Set first, so Prepare refuses every later request and the worker is not started again.
  // waiting_ is left alone, because Poll needs it to deliver the reports kept below.
  shutDown_ = true;
  if (!worker_) return;
  // The worker aborts what is in flight and reports it; keep those reports so a Poll
  // after an explicit shutdown still tells each caller its request failed.
  worker_->Stop();
  auto reports = worker_->TakeFinished();
  early_.insert(early_.end(), std::make_move_iterator(reports.begin()), std::make_move_iterator(reports.end()));
  worker_.reset();
}

// ---------------------------------------------------------------------------------------
// Service settings.

std::string ServiceEndpoint::UrlFor(std::string_view path) const {
  if (url.empty()) return {};
  std::string base = url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (path.empty()) return base;
  if (path.front() != '/') base += '/';
  base += path;
  return base;
}

std::string CheckServiceUrl(std::string_view url) {
  if (url.empty()) return {};
  constexpr std::string_view scheme = "https://";
  if (url.substr(0, scheme.size()) != scheme) return "expected an https:// address (or an empty text to turn the service off)";
  // The cast matters where char is signed: bytes from 0x80 up would be negative and be taken for
  // control characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return "the address has spaces or control characters";
  if (url.find_first_of("?#") != std::string_view::npos) return "the address has a query or fragment; give the base address only";
  const std::string_view rest = url.substr(scheme.size());
  // Everything up to the first slash, so an @ or a colon in the path is not mistaken for
  // credentials or a port.
  const std::string_view authority = rest.substr(0, rest.find('/'));
  if (authority.find('@') != std::string_view::npos) return "the address has user credentials";
  std::string_view host = authority, port;
  bool hasPort = false;
  // The colons inside an IPv6 address are not port separators, hence the brackets. "[::1]:7600"
  // splits into host "[::1]" and port "7600".
  if (!host.empty() && host.front() == '[') {   // [IPv6]
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return "unclosed [ in the host";
    const std::string_view after = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return "unexpected text after the host";
      hasPort = true;
      port = after.substr(1);
    }
  } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    hasPort = true;
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (host.empty() || host == "[]") return "no host in the address";
  if (hasPort) {
    // An address ending in a bare colon fails here as an empty port. The limit of five digits
    // keeps std::stoi from overflowing: at most 99999 reaches the range check.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return "the port is not a number";
    const int p = std::stoi(std::string(port));
    if (p < 1 || p > 65535) return "the port is out of range";
  }
  return {};
}

namespace {

std::string ServicesFileName() { return std::string(ServiceSettings::kResourcePath) + ".json"; }

void ReadEndpoint(const nlohmann::json& j, const std::string& file, const std::string& name, ServiceEndpoint& out,
                  ContentErrors& e) {
  if (!j.is_object()) {
    e.Add(file, name, "expected an object with url, connectTimeout and timeout");
    return;
  }
  // Works on a copy that starts with the endpoint's defaults, so a missing or refused field keeps
  // its default while the good ones still apply.
  ServiceEndpoint read = out;
  for (const auto& entry : j.items()) {
    const std::string field = name + "." + entry.key();
    const auto& v = entry.value();
    if (entry.key() == "url") {
      if (!v.is_string()) {
        e.Add(file, field, "expected a text");
        continue;
      }
      const std::string problem = CheckServiceUrl(v.get<std::string>());
      if (!problem.empty()) e.Add(file, field, problem);
      else read.url = v.get<std::string>();
    } else if (entry.key() == "connectTimeout" || entry.key() == "timeout") {
      const double s = v.is_number() ? v.get<double>() : 0;
      if (!v.is_number() || !std::isfinite(s) || s <= 0 || s > ServiceSettings::kMaxTimeout) {
        e.Add(file, field, "expected seconds above 0 and at most 300");
        continue;
      }
      (entry.key() == "timeout" ? read.timeout : read.connectTimeout) = s;
    } else if (entry.key() != "comment") {
      e.Add(file, field, "unknown field");
    }
  }
  // Checked after all fields are read, because either value may come from the file or be a
  // default. With only "timeout": 3 given, the default connect time-out of 5 is reported and
  // lowered to 3.
  if (read.connectTimeout > read.timeout) {
    e.Add(file, name + ".connectTimeout", "longer than the overall time-out");
    read.connectTimeout = read.timeout;
  }
  out = read;
}

}  // namespace

// A bad entry does not stop the reading: it is reported under its name and the rest still apply.
// Input that is not an object gives plain defaults.
ServiceSettings ServiceSettings::FromJson(const nlohmann::json& j, std::string_view file, ContentErrors* errs) {
  ContentErrors logged;   // reports land in the log when the caller keeps none
  ContentErrors& e = errs ? *errs : logged;
  const std::string f(file);
  ServiceSettings s;
  if (!j.is_object()) {
    e.Add(f, "", "expected an object of service settings");
    return s;
  }
  for (const auto& entry : j.items()) {
    const std::string& key = entry.key();
    const auto& v = entry.value();
    if (key == "timeServer") {
      ReadEndpoint(v, f, key, s.timeServer, e);
    } else if (key == "trackingServer") {
      ReadEndpoint(v, f, key, s.trackingServer, e);
    } else if (key == "caFile") {
      if (v.is_string()) s.caFile = v.get<std::string>();
      else e.Add(f, key, "expected a file name (or an empty text)");
    } else if (key != "comment" && key != "clients") {  // "clients": OnlineClientSettings
      e.Add(f, key, "unknown field");
    }
  }
  return s;
}

// Writes the same keys FromJson reads, so settings that pass its checks survive a round trip.
nlohmann::json ServiceSettings::ToJson() const {
  auto endpoint = [](const ServiceEndpoint& p) {
    return nlohmann::json{{"url", p.url}, {"connectTimeout", p.connectTimeout}, {"timeout", p.timeout}};
  };
  return nlohmann::json{{"timeServer", endpoint(timeServer)}, {"trackingServer", endpoint(trackingServer)}, {"caFile", caFile}};
}

// An absent file is an error only when required. Absent or unreadable, it yields the defaults,
// with every service off.
ServiceSettings ServiceSettings::Load(ContentErrors& errs, bool required) {
  if (!Resources::Exists(kResourcePath)) {
    if (required) errs.Add(ServicesFileName(), "", "missing");
    return {};
  }
  auto j = Resources::LoadJson(kResourcePath, &errs);
  if (!j) return {};
  return FromJson(*j, ServicesFileName(), &errs);
}

ServiceSettings ServiceSettings::Load() {
  ContentErrors logged;
  return Load(logged, false);
}

bool ServiceSettings::Validate(ContentErrors& errs) {
  // Compares counts, so problems the caller had already collected in errs do not make this check
  // fail. The loaded values are dropped; only the reports matter.
  const size_t before = errs.size();
  Load(errs, true);
  OnlineClientSettings::Load(errs);
  return errs.size() == before;
}

std::string ServiceSettings::ResolvedCaFile() const {
  if (caFile.empty()) return {};
  const std::filesystem::path p(caFile);
  // With "certs/ca.pem" this gives that path below Resources::Root(), whatever the working
  // directory is; an absolute path is kept.
  return p.is_absolute() ? p.string() : (Resources::Root() / p).string();
}

}  // namespace platform
