#pragma once
// The kind table: from the catalogue's target names to the classes that play them.
// The world builder registers the game's kinds under their class names
// (game::RegisterGameKinds); tests add their own with Register<Kind>("Kind").
#include "level/Target.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet::Scripts::TargetScripts {

class TargetKinds {
 public:
  using Factory = std::function<std::shared_ptr<TargetSystem::Target>()>;

  // The namespace prefix of a kind's full class name.
  static constexpr std::string_view kNamespace = "Quillet.Scripts.TargetScripts.";
  // The eleven kinds the catalogue offers.
  static constexpr std::array<std::string_view, 11> kKnownKinds = {
      "CollectItems", "CollectMonster", "GoldSquare", "Ingredients", "JellyBlock", "SolidBlock",
      "SpiralBlock", "Stars", "SugarSquare", "ThrivingBlock", "WireBlock"};
  static bool IsKnownKind(std::string_view name);

  static bool Register(std::string name, Factory factory);
  template <class T>
  static bool Register(std::string name) {
    return Register(std::move(name), [] { return std::shared_ptr<TargetSystem::Target>(std::make_shared<T>()); });
  }
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();

  // A new target of the named kind (subscribed to the destroy notification). Logs
  // "create target Quillet.Scripts.TargetScripts.<name>"; with no such kind, or when
  // its construction fails, logs "Check the target name or create class <name>" and
  // returns null.
  static std::shared_ptr<TargetSystem::Target> Create(std::string_view name);
};

}  // namespace Quillet::Scripts::TargetScripts

