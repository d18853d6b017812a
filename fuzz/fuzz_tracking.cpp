// The tracking server's answer: any status, any bytes, cut off or whole. It is kept and
// never interpreted, and a cut-off transfer is no answer.
#include "FuzzSupport.h"

#include "online/TarnwickPost.h"
#include "platform/Http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  if (size < 2) return 0;
  static const long statuses[] = {0, 200, 204, 301, 400, 404, 500, 503, 999, -1};
  platform::HttpResponse r;
  r.status = statuses[data[0] % std::size(statuses)];
  if (data[1] & 1) r.error = "transfer closed with outstanding read data remaining";
  r.timedOut = (data[1] & 2) != 0;
  if (r.timedOut && r.error.empty()) r.error = "timed out";
  r.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  Quillet::Scripts::Online::TarnwickPost post;
  post.InitTarnwick();
  post.OnAnswer(r);
  const bool whole = r.error.empty() && r.status != 0;
  const std::string expected = !whole ? std::string() : r.ok() ? r.body : "H" + r.body;
  if (post.lastAnswer != expected || post.request() != 0) __builtin_trap();
  return 0;
}
