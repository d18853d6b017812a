// Replay scenarios as the replay command reads them.
#include "FuzzSupport.h"

#include "app/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto j = fuzz::Json(data, size);
  if (!j) return 0;
  glimmerdale::app::Scenario sc;
  std::string error;
  (void)glimmerdale::app::ReadScenario(*j, "scenario.json", sc, error);
  return 0;
}
