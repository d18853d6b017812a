// Input scripts of the window command (--input-script).
#include "FuzzSupport.h"

#include "app/GameScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto j = fuzz::Json(data, size);
  if (!j) return 0;
  glimmerdale::app::InputScript script;
  std::string error;
  if (script.Parse(*j, error) == !error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
