/*
 * Defines the single program-wide language choice, empty until something assigns it.
 */
#include "localisation/CrosssceneData.h"

namespace Quillet::Scripts::Localization {

std::optional<SystemLanguage> CrosssceneData::selectedLanguage;

}  // namespace Quillet::Scripts::Localization
