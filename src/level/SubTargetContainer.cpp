/*
 * Tracks how many of one sub-target remain, using two counters that may differ until changeCount
 * brings them together again.
 */
#include "level/SubTargetContainer.h"

#include <algorithm>

namespace Quillet::Scripts::TargetScripts::TargetSystem {

SubTargetContainer::SubTargetContainer(platform::TemplatePtr _target, int _count, AssetRef _extraObject)
    : targetTemplate(std::move(_target)), count(_count), preCount(_count), extraObject(std::move(_extraObject)) {}

void SubTargetContainer::SetCount(int i) { count = std::max(0, i); }

// Starting from count 3, a change of -5 gives 0, not -2. Any lead preCount had is overwritten.
void SubTargetContainer::changeCount(int i) {
  count = std::max(0, count + i);
  preCount = count;
}

bool SubTargetContainer::IsTargetSquare() const { return targetTemplate && TemplateData::IsSquare(*targetTemplate); }

// The constructor sets both counters from count, so a source with count 5 and preCount 3 yields a
// copy with 5 in both.
std::shared_ptr<SubTargetContainer> SubTargetContainer::DeepCopy() const {
  return std::make_shared<SubTargetContainer>(targetTemplate, count, extraObject);
}

std::string SubTargetContainer::IconSprite() const {
  if (extraObject.IsSprite()) return extraObject.spriteName();
  if (extraObject.IsTemplate() && extraObject.templ()) return TemplateData::Sprite(*extraObject.templ());
  return {};
}

}  // namespace Quillet::Scripts::TargetScripts::TargetSystem
