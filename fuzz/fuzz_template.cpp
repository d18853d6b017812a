// Templates: checked as `levels check` does, then built into a scene as the game does.
#include "FuzzSupport.h"

#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto j = fuzz::Json(data, size);
  if (!j) return 0;
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  platform::Template t("Fuzz/Template.json", *j);
  t.Validate(errs);
  (void)t.name();
  (void)t.tag();
  (void)t.HasComponentInTree("SpriteRenderer");
  platform::Engine engine;
  engine.scene().Instantiate(t);
  engine.Step(1.f / 60.f);
  return 0;
}
