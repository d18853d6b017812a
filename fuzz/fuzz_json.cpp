// The JSON reader itself: limits, parsing, showing values and the typed getters.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto j = fuzz::Json(data, size);
  if (!j) return 0;
  (void)platform::Json::Show(*j);
  // Arrays and scalars stop here, already shown; only an object has keys to ask the getters for.
  if (!j->is_object()) return 0;
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  platform::Json::Fields f(*j, "fuzz.json", "", &errs);
  // Each key goes through every getter whatever its value holds, so wrong types and out-of-range
  // numbers are tried along with good ones. One quiet error list collects the refusals.
  for (auto it = j->begin(); it != j->end(); ++it) {
    int i = 0;
    int64_t l = 0;
    uint64_t u = 0;
    double d = 0;
    float x = 0;
    bool b = false;
    std::string s;
    f.Int(it.key(), i, -100, 100);
    f.Int64(it.key(), l, INT64_MIN, INT64_MAX);
    f.UInt64(it.key(), u);
    f.Number(it.key(), d);
    f.Float(it.key(), x, -1, 1);
    f.Bool(it.key(), b);
    f.String(it.key(), s, 8);
    (void)platform::Json::StringOr(*j, it.key(), "");
    (void)platform::Json::IntOr(*j, it.key(), 0);
  }
  return 0;
}
