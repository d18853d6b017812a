#pragma once
// One entry of the target catalogue: a target kind with its texts and the templates of
// the things it counts.
#include "platform/Template.h"

#include <string>
#include <vector>

namespace Quillet::Scripts::TargetScripts::TargetSystem {

class TargetContainer {
 public:
  // Class name of the target kind; also the sprite name of the kind's goal icon.
  std::string name;
  // Goal text when no translation exists, and the key of its translation.
  std::string Description;
  int descriptionLocalizationRefrence = 0;
  // Failure-screen text when no translation exists, and the key of its translation.
  std::string FailedDescription;
  int failedLocalizationRefrence = 0;
  // The sub-target templates of this kind (the things to collect or clear).
  std::vector<platform::TemplatePtr> templates;

  // Member-by-member copy; the templates themselves are shared (they never change).
  TargetContainer DeepCopy() const { return *this; }
};

}  // namespace Quillet::Scripts::TargetScripts::TargetSystem
