#pragma once
// The preferred languages from SDL (SDL_GetPreferredLocales, which also reads the user's
// LANGUAGE list). SDL answers only once it is initialised; before that, and when it
// knows none, the environment does.
#include "platform/Languages.h"

namespace platform::sdl {

class SdlLanguages : public PreferredLanguages {
 public:
  std::vector<std::string> Locales() const override;
};

}  // namespace platform::sdl
