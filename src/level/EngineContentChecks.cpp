// Content checks of the engine layer's own records, which cannot know the checker.
#include "level/ContentCheck.h"
#include "platform/DebugSettings.h"
#include "platform/Resources.h"

namespace Quillet::Scripts::Level {
// The record is optional (the game runs on its defaults without it), so only a file that
// is there is checked.
void CheckDebugSettings(platform::ContentErrors& errs) {
  if (platform::Resources::Exists(platform::DebugSettings::kResourcePath)) platform::DebugSettings::Validate(errs);
}
}  // namespace Quillet::Scripts::Level

