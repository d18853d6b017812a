/*
 * Keeps a list of living markers so that a quit can silence them all at once, and announces a
 * marker's destruction through one shared event otherwise.
 */
#include "level/TargetComponent.h"

#include "platform/Template.h"

#include <algorithm>
#include <vector>

namespace Quillet::Scripts::TargetScripts::TargetSystem {

namespace {
// Everything here runs on the main thread.
struct Instances {
  std::vector<TargetComponent*> live;
  bool quitting = false;
};
Instances& All() {
  static auto* all = new Instances;  // never destroyed: components may outlive statics at exit
  return *all;
}
}  // namespace

TargetComponent::TargetComponent() {
  All().live.push_back(this);
  // Picks up the current state, so a marker made during a quit is silent too.
  quit = All().quitting;
}

// Without this removal SetQuitting would write through a dangling pointer.
TargetComponent::~TargetComponent() { std::erase(All().live, this); }

TargetComponent::DestroyEventType& TargetComponent::OnDestroyEvent() {
  static auto* event = new DestroyEventType;
  return *event;
}

// Passing false makes living markers announce their destruction again.
void TargetComponent::SetQuitting(bool quitting) {
  All().quitting = quitting;
  for (TargetComponent* c : All().live) c->quit = quitting;
}

bool TargetComponent::Quitting() { return All().quitting; }

void TargetComponent::OnDestroy() {
  if (quit) return;
  OnDestroyEvent().Raise(&gameObject());
}

}  // namespace Quillet::Scripts::TargetScripts::TargetSystem
