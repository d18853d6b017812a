#pragma once
// Translates the text label on its own object: when the object becomes active, the
// label shows the language table's text for instanceID, or keeps its authored text when
// the table has none (an empty table, though, empties the label). While active it
// follows a change of language.
//
// Template settings: "instanceID" (integer, the text id).
#include "platform/GameObject.h"
#include "platform/Render.h"

#include <cstdint>
#include <string>

namespace Quillet::Scripts::Localization {

class LocalizeText : public platform::Component {
 public:
  platform::Ref<platform::TextLabel> textObject;  // the label it drives
  int instanceID = 0;
  std::string _originalText;  // the label's text when this became active
  std::string _currentText;   // the text last applied

  void Configure(platform::Settings& s) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool FindLabel();
  void Apply();
  void StopFollowing();

  uint64_t languageToken_ = 0;
  bool warnedNoLabel_ = false;
};

}  // namespace Quillet::Scripts::Localization
