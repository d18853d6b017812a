/*
 * Keeps one process-wide service in a function-local static: the first call creates the
 * environment reader, and a later install replaces it for callers that ask again.
 */
#include "platform/Languages.h"

#include <cstdlib>

namespace platform {

namespace {
std::shared_ptr<PreferredLanguages>& Installed() {
  static std::shared_ptr<PreferredLanguages> service = std::make_shared<EnvironmentLanguages>();
  return service;
}
}  // namespace

std::vector<std::string> EnvironmentLanguages::Locales() const {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return {v};
  }
  return {};
}

const PreferredLanguages& Languages() { return *Installed(); }

void SetLanguages(std::shared_ptr<PreferredLanguages> languages) {
  // The old service may be destroyed here, so don't hold a reference from Languages() across this
  // call.
  Installed() = languages ? std::move(languages) : std::make_shared<EnvironmentLanguages>();
}

}  // namespace platform
