#pragma once
// Values the player chose that outlive a scene load, for the rest of the run (not saved).
#include "localisation/SystemLanguage.h"

#include <optional>

namespace Quillet::Scripts::Localization {

struct CrosssceneData {
  // The language the player picked in the language selector; absent until then.
  static std::optional<SystemLanguage> selectedLanguage;
};

}  // namespace Quillet::Scripts::Localization
