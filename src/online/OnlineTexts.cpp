/*
 * Returns the text of a key from the language dictionary, or its English text while that
 * dictionary is empty.
 */
#include "online/OnlineTexts.h"

#include "localisation/LocalizationManager.h"

namespace Quillet::Scripts::Online {

std::string OnlineText(const OnlineTextKey& t) {
  if (Localization::LocalizationManager::_dic.empty()) return t.english;
  return Localization::LocalizationManager::GetText(t.key, t.english);
}

}  // namespace Quillet::Scripts::Online
