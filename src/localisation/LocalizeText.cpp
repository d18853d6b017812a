#include "localisation/LocalizeText.h"

#include "localisation/LocalizationManager.h"
#include "platform/Log.h"
#include "platform/Template.h"

namespace Quillet::Scripts::Localization {

void LocalizeText::Configure(platform::Settings& s) { s.Read("instanceID", instanceID); }

bool LocalizeText::FindLabel() {
  if (textObject) return true;
  textObject = GetComponent<platform::TextLabel>();
  if (!textObject && !warnedNoLabel_) {
    warnedNoLabel_ = true;
    platform::Log::Warn("LocalizeText {} on '{}' has no TextLabel to translate", instanceID, gameObject().name);
  }
  return bool(textObject);
}

void LocalizeText::Awake() { FindLabel(); }

void LocalizeText::OnEnable() {
  // A label added after this component (objects built in code) is found here.
  if (!FindLabel()) return;
  _originalText = textObject->text;
  Apply();
  if (languageToken_ == 0) languageToken_ = LocalizationManager::OnLanguageLoaded.Subscribe([this] { Apply(); });
}

void LocalizeText::Apply() {
  if (!textObject) return;
  _currentText = LocalizationManager::GetText(instanceID, _originalText);
  // The label keeps where its text came from: the table's text of the id, or the
  // authored text (with whatever origin it had).
  const auto it = LocalizationManager::_dic.find(instanceID);
  const bool fromTable = it != LocalizationManager::_dic.end() && !it->second.empty();
  if (fromTable) {
    if (textObject->text != _currentText || textObject->textIds != std::vector<int>{instanceID})
      textObject->SetText(_currentText, {instanceID});
  } else if (textObject->text != _currentText) {
    textObject->SetText(_currentText);
  }
}

void LocalizeText::StopFollowing() {
  if (languageToken_ != 0) LocalizationManager::OnLanguageLoaded.Unsubscribe(languageToken_);
  languageToken_ = 0;
}

void LocalizeText::OnDisable() { StopFollowing(); }
void LocalizeText::OnDestroy() { StopFollowing(); }

}  // namespace Quillet::Scripts::Localization
