// Content checks of the engine layer's own records, which cannot know the checker.
#include "level/ContentCheck.h"
#include "platform/DebugSettings.h"

namespace {
void CheckDebugSettings(platform::ContentErrors& errs) { platform::DebugSettings::Validate(errs); }
}  // namespace

GD_REGISTER_CONTENT_CHECK(DebugSettings, &CheckDebugSettings);
