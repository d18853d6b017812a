// The settings records: map layout, pool, services, debug switches, the falling curve and
// the economy's settings, each read from the same input.
#include "FuzzSupport.h"

#include "economy/InitScript.h"
#include "items/PoolSettings.h"
#include "level/AnimationCurve.h"
#include "map/MapLayout.h"
#include "platform/DebugSettings.h"
#include "platform/Http.h"
#include "platform/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto j = fuzz::Json(data, size);
  if (!j) return 0;
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  // The lookup runs over levels 1 to 40 only when the layout was accepted, whether or not it
  // defines that many.
  if (auto m = Quillet::Scripts::Map::MapLayout::Read(*j, "Map/Map.json", errs))
    for (int n = 1; n <= 40; ++n) (void)m->LevelAt(n);
  (void)Quillet::Scripts::Items::PoolerScriptable::FromJson(*j, "Scriptable/PoolSettings.json", errs);
  (void)platform::ServiceSettings::FromJson(*j, "Scriptable/Services.json", &errs);
  (void)platform::DebugSettings::FromJson(*j, "Scriptable/DebugSettings.json", &errs);
  auto curve = Quillet::Scripts::Level::AnimationCurve::FromJson(*j, "Scriptable/FallingCurve.json", &errs);
  // Sixteen samples, from -1 to 2.75; t = 3 is left out. A step of 0.25 is exact in a float, so
  // the count cannot drift.
  for (float t = -1; t < 3; t += 0.25f) (void)curve.Evaluate(t);
  // The readers above take any JSON value, but these settings are built only from an object.
  if (j->is_object()) {
    platform::Settings s(*j, "Scriptable/Economy.json", "InitScript", &errs);
    // A local instance is configured, so its fields start afresh with each input.
    Quillet::Scripts::Core::InitScript probe;
    probe.Configure(s);
    (void)probe.RefillPeriod();
  }
  return 0;
}
