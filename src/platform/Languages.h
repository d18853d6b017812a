#pragma once
// The user's preferred languages, best first, as locale names ("de_DE", "pt-BR",
// "zh-Hant"). An engine service: the SDL backend answers from the system's list
// (platform/sdl/SdlLanguages.h); headless, and until a backend installs its own, the
// environment answers as the C library decides the language of messages.
#include <memory>
#include <string>
#include <vector>

namespace platform {

class PreferredLanguages {
 public:
  virtual ~PreferredLanguages() = default;
  virtual std::vector<std::string> Locales() const = 0;
};

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty (even when it says
// "C"); nothing when none is.
class EnvironmentLanguages : public PreferredLanguages {
 public:
  std::vector<std::string> Locales() const override;
};

// The service in use.
const PreferredLanguages& Languages();
// Installs a service; null goes back to the environment.
void SetLanguages(std::shared_ptr<PreferredLanguages> languages);

}  // namespace platform
