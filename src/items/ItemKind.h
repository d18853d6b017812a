#pragma once
// interface stable
// What every item kind answers through IItemInterface, shared by the kind classes.
// Template settings: "ActivateByExplosion" (IsExplodable), "StaticOnStart".
#include "items/Item.h"

namespace Quillet::Scripts::Items {

class ItemKind : public Item, public IItemInterface {
 public:
  bool ActivateByExplosion = true;
  bool StaticOnStart = false;

  void Configure(platform::Settings& s) override;

  // The kind's destruction: the item leaves the field (DestroyBehaviour). The bonus
  // kinds' own effects (lines, areas, colours) come with the bonus behaviour.
  void Destroy(Item* item1, Item* item2) override;
  platform::GameObject* GetSceneObject() const override { return &gameObject(); }
  bool IsCombinable() const override { return Combinable; }
  bool IsExplodable() const override { return ActivateByExplosion; }
  void SetExplodable(bool value) override { ActivateByExplosion = value; }
  bool IsStaticOnStart() const override { return StaticOnStart; }
  // Sorting order of the sprite renderer on the kind's own scene object.
  void SetOrder(int order) override;
  Item* GetParentItem() const override;

 protected:
  explicit ItemKind(ItemsTypes kind);
  // The bonus pair of a swap, until the bonus kinds resolve their combinations: two
  // bonuses go off together; a multicolour item with another partner goes off alone.
  void ResolveBonusPair(Item* item1, Item* item2);
  // The plain item's Check: a bonus partner resolves the pair.
  void ForwardToBonusPartner(Item* item1, Item* item2);
  // Simple items, spirals and monsters are never static while the game is played.
  bool IsStaticOnStartUnlessPlaying() const;
};

}  // namespace Quillet::Scripts::Items
