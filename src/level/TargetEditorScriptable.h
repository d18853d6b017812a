#pragma once
// The target catalogue: one entry per target kind the level editor offers, stored at
// "Levels/TargetEditorScriptable" as { "targets": [ entry, ... ] }. A level names its
// target by an entry's `name`; at play the catalogue's entry, not the level's stored
// copy, is used, so catalogue edits apply to every level.
#include "platform/Content.h"
#include "platform/GameObject.h"
#include "level/TargetContainer.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Quillet::Scripts::TargetScripts::TargetSystem {

class TargetEditorScriptable {
 public:
  static constexpr std::string_view kResourcePath = "Levels/TargetEditorScriptable";

  std::vector<TargetContainer> targets;

  // The entry named `name`, or null.
  const TargetContainer* Find(std::string_view name) const;
  // Its position in `targets`, or -1.
  int IndexOf(std::string_view name) const;

  // The catalogue of the current content folder; null when it is missing or has
  // problems (reported to errs when given, logged otherwise). Read once per version of
  // the file, so asking often is cheap.
  static std::shared_ptr<const TargetEditorScriptable> Load(platform::ContentErrors* errs = nullptr);
};

// A component with the same single field; no behaviour of the game reads it. Its
// settings take the catalogue's form: { "type": "TargetMono", "targets": [ ... ] }.
class TargetMono : public platform::Component {
 public:
  std::vector<TargetContainer> targets;
  void Configure(platform::Settings& s) override;
};

}  // namespace Quillet::Scripts::TargetScripts::TargetSystem
