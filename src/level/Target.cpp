/*
 * Holds what all target kinds share: the subscription to destroyed marker objects, hooks that do
 * nothing by default, and copying.
 */
#include "level/Target.h"

#include "level/TargetComponent.h"
#include "level/TargetKinds.h"

namespace Quillet::Scripts::TargetScripts::TargetSystem {

// The handler captures this, so the destructor must end the subscription before the object's
// memory goes.
Target::Target() {
  token_ = TargetComponent::OnDestroyEvent().Subscribe([this](platform::GameObject* obj) { DestroyEvent(obj); });
}

// token_ stays 0, so a copy neither handles a destruction a second time nor unsubscribes the
// original when it dies.
Target::Target(const Target& other)
    : amount(other.amount),
      destAmount(other.destAmount),
      subTargetContainers(other.subTargetContainers),
      description(other.description),
      kindName_(other.kindName_) {}

Target::~Target() {
  if (token_) TargetComponent::OnDestroyEvent().Unsubscribe(token_);
}

void Target::FulfillTargets(std::span<Items::Item* const>) {}
void Target::FulfillTargets(std::span<Blocks::Square* const>) {}
void Target::CheckTargetItemsAfterDestroy() {}
bool Target::IsIngredientRequire() { return false; }

std::shared_ptr<Target> Target::DeepCopy() const { return CloneTarget(); }

std::string Target::ClassName() const { return std::string(TargetKinds::kNamespace) + kindName_; }

}  // namespace Quillet::Scripts::TargetScripts::TargetSystem
