/*
 * Keeps one process-wide map from kind names to factories and builds targets from it. Registration
 * has to precede Create, which answers an unregistered name, a factory that throws a
 * std::exception and a factory that returns null alike: an error in the log and a null result.
 */
#include "level/TargetKinds.h"

#include "platform/Log.h"

#include <algorithm>
#include <map>

namespace Quillet::Scripts::TargetScripts {

namespace {
using Table = std::map<std::string, TargetKinds::Factory, std::less<>>;
Table& TheTable() {
  // Built on first use, so registering during static initialisation works too.
  static Table table;
  return table;
}
}  // namespace

bool TargetKinds::IsKnownKind(std::string_view name) {
  return std::find(kKnownKinds.begin(), kKnownKinds.end(), name) != kKnownKinds.end();
}

bool TargetKinds::Register(std::string name, Factory factory) {
  // Registering a name again replaces its factory; the result is true either way.
  TheTable()[std::move(name)] = std::move(factory);
  return true;
}

bool TargetKinds::Has(std::string_view name) { return TheTable().find(name) != TheTable().end(); }

std::vector<std::string> TargetKinds::Names() {
  std::vector<std::string> out;
  for (const auto& [name, f] : TheTable()) out.push_back(name);
  return out;
}

std::shared_ptr<TargetSystem::Target> TargetKinds::Create(std::string_view name) {
  std::shared_ptr<TargetSystem::Target> target;
  if (auto it = TheTable().find(name); it != TheTable().end()) {
    try {
      target = it->second();
    } catch (const std::exception& e) {
      platform::Log::Error("target {}: construction failed: {}", name, e.what());
      target.reset();
    }
  }
  if (!target) {
    platform::Log::Error("Check the target name or create class {}", name);
    return nullptr;
  }
  // Set after construction, so a kind's constructor cannot read its name here.
  target->kindName_ = std::string(name);
  platform::Log::Info("create target {}", target->ClassName());
  return target;
}

}  // namespace Quillet::Scripts::TargetScripts
