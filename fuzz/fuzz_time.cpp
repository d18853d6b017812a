// The time service's answer and the stored dates: any bytes at all.
#include "FuzzSupport.h"

#include "economy/ServerTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  using Quillet::Scripts::System::DateTime;
  if (auto t = DateTime::Parse(fuzz::Text(data, size))) {
    // What is read writes back and reads again to the same moment.
    auto again = DateTime::Parse(t->ToString());
    if (!again || !(*again == *t)) __builtin_trap();
    (void)t->AddSeconds(86400).ToIso8601();
  }
  return 0;
}
