#pragma once
// One thing a level's target asks for (a colour of item, a kind of block) and how many
// of it are still to be collected.
#include "level/AssetRef.h"
#include "platform/Template.h"

#include <memory>
#include <string>

namespace Quillet::Scripts::TargetScripts::TargetSystem {

class SubTargetContainer {
 public:
  // The thing to collect: an item template, a block template.
  platform::TemplatePtr targetTemplate;
  // Still to be collected; never negative.
  int count = 0;
  // `count` minus collections already decided but still flying to their icon.
  int preCount = 0;
  // The icon shown for this sub-target (usually a sprite); its name pairs the two.
  AssetRef extraObject;
  // Position among all sub-targets of the stored record, set when the level is
  // prepared for play; for colour sub-targets it is the colour they collect.
  int color = 0;

  SubTargetContainer() = default;
  // count and preCount both start at _count.
  SubTargetContainer(platform::TemplatePtr _target, int _count, AssetRef _extraObject);

  int GetCount() const { return count; }
  // Writes count only (preCount keeps its value); a negative value counts as 0.
  void SetCount(int i);
  // count = max(0, count + i), then preCount = count.
  void changeCount(int i);
  // The name of the icon's sprite: the sprite itself, or a template icon's own sprite
  // ("" with no icon).
  std::string IconSprite() const;
  // Whether targetTemplate carries a Square component on itself or on a child.
  bool IsTargetSquare() const;
  // A new record with targetTemplate, count (into count and preCount) and extraObject;
  // color starts at 0.
  std::shared_ptr<SubTargetContainer> DeepCopy() const;
};

}  // namespace Quillet::Scripts::TargetScripts::TargetSystem
