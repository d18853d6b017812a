#pragma once
// The level's target object: the abstract base of every target kind, with the contract
// its operations keep. A kind derives from TargetKind<Kind> (which supplies DeepCopy),
// lives in Quillet::Scripts::TargetScripts and is registered under its class name
// (TargetKinds.h).
#include "platform/Events.h"
#include "platform/GameObject.h"
#include "level/SubTargetContainer.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet::Scripts::Items { class Item; }
namespace Quillet::Scripts::Blocks { class Square; }
namespace Quillet::Scripts::TargetScripts { class TargetKinds; }

namespace Quillet::Scripts::TargetScripts::TargetSystem {

class Target {
 public:
  // Kind-specific running total (collected so far, or still required).
  int amount = 0;
  // Kind-specific destination total.
  int destAmount = 0;
  // The level's sub-targets for play: the same objects the level record holds, so
  // counts changed through either are the same counts. Attached before InitTarget.
  std::vector<std::shared_ptr<SubTargetContainer>> subTargetContainers;
  // Kind-specific text.
  std::string description;

  // Subscribes DestroyEvent to TargetComponent::OnDestroyEvent; the destructor ends the
  // subscription, so a discarded target is never called.
  Target();
  virtual ~Target();
  Target& operator=(const Target&) = delete;

  // Total still to be done in the whole level (for most block kinds: targeted objects
  // still present).
  virtual int GetDestinationCount() = 0;
  // The same for the current field only.
  virtual int GetDestinationCountSublevel() = 0;
  // Sets the starting counts once the sub-targets are attached.
  virtual void InitTarget() = 0;
  // The number the level shows as "left" for the whole target.
  virtual int CountTarget() = 0;
  // The number left for the sub-target whose icon sprite has this name; kinds without
  // per-sprite counts answer CountTarget().
  virtual int GetCount(const std::string& spriteName) = 0;
  // The number left on the current field.
  virtual int CountTargetSublevel() = 0;
  // Items or squares were just destroyed: count those that belong to this target and
  // start their collect flights.
  virtual void FulfillTarget(std::span<Items::Item* const> items) = 0;
  virtual void FulfillTarget(std::span<Blocks::Square* const> squares) = 0;
  // A scene object carrying TargetComponent was destroyed.
  virtual void DestroyEvent(platform::GameObject* obj) = 0;
  // The current field's part of the target is done.
  virtual bool IsTargetReachedSublevel() = 0;
  // The whole target is done.
  virtual bool IsTotalTargetReached() = 0;
  // A group of items or squares was destroyed together. Default: nothing.
  virtual void FulfillTargets(std::span<Items::Item* const> items);
  virtual void FulfillTargets(std::span<Blocks::Square* const> squares);
  // Re-examines the field after items moved (ingredients reaching the bottom). Default:
  // nothing.
  virtual void CheckTargetItemsAfterDestroy();
  // Whether this target needs ingredients. Default: false.
  virtual bool IsIngredientRequire();

  // The entry points of play: destroyed items (item destruction), a cell losing its top
  // layer (one square at a time) and a group of cells cleared together (the destroying
  // pipeline, falls, bonuses). They forward to FulfillTarget / FulfillTargets.
  void CheckItems(std::span<Items::Item* const> items) { FulfillTarget(items); }
  void CheckSquare(std::span<Blocks::Square* const> squares) { FulfillTarget(squares); }
  void CheckSquares(std::span<Blocks::Square* const> squares) { FulfillTargets(squares); }

  // Member-by-member copy that shares the sub-target objects and is not subscribed to
  // OnDestroyEvent.
  std::shared_ptr<Target> DeepCopy() const;

  // The kind's name as the catalogue writes it ("CollectItems"), set by the kind table.
  const std::string& kindName() const { return kindName_; }
  // "Quillet.Scripts.TargetScripts." + kindName(): the object as the log shows it.
  std::string ClassName() const;
  bool IsSubscribed() const { return token_ != 0; }

 protected:
  // The copy DeepCopy makes: members copied, no subscription.
  Target(const Target& other);
  virtual std::shared_ptr<Target> CloneTarget() const = 0;

 private:
  friend class ::Quillet::Scripts::TargetScripts::TargetKinds;
  std::string kindName_;
  platform::Event<platform::GameObject*>::Token token_ = 0;
};

// Base of a concrete kind: supplies the copy for DeepCopy.
template <class Derived>
class TargetKind : public Target {
 protected:
  std::shared_ptr<Target> CloneTarget() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace Quillet::Scripts::TargetScripts::TargetSystem
