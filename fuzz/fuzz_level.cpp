// Level records and the target catalogue as the level loader and `levels check` read them.
#include "FuzzSupport.h"

#include "level/LevelFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto j = fuzz::Json(data, size);
  if (!j) return 0;
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  namespace F = Quillet::Scripts::Level::Format;
  if (auto level = F::ReadLevel(*j, {"Levels/Level_1.json", "", 1, nullptr}, errs)) (void)F::WriteLevel(*level);
  (void)F::ReadCatalogue(*j, "Levels/TargetEditorScriptable.json", errs);
  return 0;
}
