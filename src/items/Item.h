#pragma once
// interface stable
// An item: one piece on a cell. A pooled scene object cloned from an item template,
// carrying one item component (Item or one of its kinds), an IColorableComponent on
// coloured kinds, an Animator and a first child with the sprite (the animated child).
//
// Hot fields (read by the match search many times a frame) are plain members:
// square, falling, destroying, Combinable, currentType, and color() (one pointer read).
//
// Template settings of the item component: "currentType" (kind name), "Combinable",
// "CombinableWithBonus", "scoreForItem", "plusTime" (template path of the time bonus),
// and for the kinds "ActivateByExplosion", "StaticOnStart" (see ItemKind.h).
#include "items/IColorableComponent.h"
#include "items/ItemInterfaces.h"
#include "items/Waypoint.h"
#include "level/GameTypes.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Template.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quillet::Scripts::Level { class ItemForEditor; }

namespace Quillet::Scripts::Items {

// Base of the item components.
class ItemBehaviour : public platform::Component {
 public:
  // Set when the application quits.
  bool quit = false;

  // Detaches an item from the field: it names no square and no square of its field names
  // it (through the Item setter, so entry cells start refilling); no previous square, no
  // tutorial mark, no pending kind.
  void OnDestroyItem(Item* item);
};

class Item : public ItemBehaviour,
             public ISpriteRenderer,
             public IField,
             public IColorChangable,
             public IMarmaladeTargetable,
             public platform::IAnimationEventReceiver {
 public:
  using Waypoint = Items::Waypoint;

  // Engine-wide number of this item, cached at creation.
  int instanceID = 0;
  // May take part in colour matches.
  bool Combinable = true;
  // May be swapped into a bonus combination.
  bool CombinableWithBonus = true;
  int scoreForItem = 10;
  // Sprite renderers of the children; behind sprRenderer().
  std::vector<platform::SpriteRenderer*> SpriteRenderers;
  // Square the item belongs to now (during a fall: its destination).
  Blocks::Square* square = nullptr;
  // Square it left when its current fall began.
  Blocks::Square* previousSquare = nullptr;
  // A fall has been ordered and not yet started.
  bool needFall = false;
  Level::FieldBoard* field = nullptr;
  bool dragThis = false;
  // Set while a marmalade fly (or a multicolour conversion) has chosen this item.
  platform::Ref<platform::GameObject> marmaladeTarget;
  platform::Vector3 mousePos{};
  platform::Vector3 deltaPos{};
  platform::Vector3 switchDirection{};
  Blocks::Square* neighborSquare = nullptr;
  // The item on neighborSquare; during destruction, the item that exploded this one.
  platform::Ref<Item> switchItem;
  // The fall routine is running.
  bool falling = false;
  ItemsTypes nextType = ItemsTypes::NONE;
  ItemsTypes currentType = ItemsTypes::NONE;
  ItemsTypes debugType = ItemsTypes::NONE;
  // The animated child (the item itself when it has no child).
  platform::Transform* itemAnimTransform = nullptr;
  // False while a package explosion displaces the animated child.
  bool canBePooled = true;
  int COLORView = 0;
  // Last colour reported through OnColorChanged.
  int COLOR = 0;
  bool justCreatedItem = false;
  bool destroying = false;
  bool animationFinished = false;
  bool tutorialItem = false;
  bool tutorialUsableItem = false;
  bool globalExplEffect = false;
  bool destroyNext = false;
  bool dontDestroyForThisCombine = false;
  // The level preset this item was made from (level start only).
  std::shared_ptr<Level::ItemForEditor> itemForEditor;
  // Template of the time bonus (five extra seconds); may be absent.
  platform::TemplatePtr plusTime;
  platform::Ref<platform::GameObject> plusTimeObj;
  // 0 when no fall routine owns the item; 1 while one does.
  int fallingID = 0;
  platform::Vector3 defaultTransformPosition{};
  platform::Vector3 defaultTransformScale{1, 1, 1};
  float defaultTransformRotation = 0;
  // Colour component on the same scene object (null when the kind has none).
  IColorableComponent* colorableComponent = nullptr;
  platform::Ref<Item> explodedItem;
  bool destroyRoutineStarted = false;
  // Animation controller of the item (null when the template has none).
  platform::Animator* anim = nullptr;
  // The path recorded by the last StartFallingTo (the fall routine comes with falling).
  std::vector<Waypoint> waypoints;

  Item();
  ~Item() override;

  void Configure(platform::Settings& s) override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- Properties ----
  // The colour index; an item without a colour component answers its hash, which
  // equals no colour index and no other item's colour.
  int color() const { return colorableComponent ? colorableComponent->color : hashCode_; }
  // Forwards to the colour component's SetColor.
  void color(int value);
  ItemsTypes NextType() const { return nextType; }
  void NextType(ItemsTypes value);
  bool JustCreatedItem() const { return justCreatedItem; }
  // Moves the sprites to the sorting layer "Item mask" (true) or "Default" (false).
  void JustCreatedItem(bool value);
  bool Explodable() const;
  void Explodable(bool value);
  // The sprite renderers of the children, fetched again when the cache is empty.
  const std::vector<platform::SpriteRenderer*>& sprRenderer();

  // ---- Interfaces ----
  std::string GetSprite() const override;
  platform::SpriteRenderer* GetSpriteRenderer() const override;
  Level::FieldBoard* GetField() const override { return field; }
  void OnColorChanged(int c) override { COLOR = c; }
  platform::GameObject* GetMarmaladeTarget() const override { return marmaladeTarget.get(); }
  void SetMarmaladeTarget(platform::GameObject* fly) override { marmaladeTarget = fly; }
  platform::GameObject* GetSceneObject() const override { return &gameObject(); }
  Item* GetItem() const override { return const_cast<Item*>(this); }
  void OnAnimationEvent(const std::string& function) override;

  // The kind behind this item (the item interface on its own scene object), and all of
  // them in the children.
  IItemInterface* GetTopItemInterface() const { return itemInterface_; }
  std::vector<IItemInterface*> GetItemInterfaces() const;

  // ---- Virtual operations of the kinds ----
  // Resets the item on every hand-out by the pool; kinds extend it and call the base.
  virtual void InitItem();
  // Resolves a swap of item1 (the dragged item) with item2 when they form a bonus pair.
  virtual void Check(Item* item1, Item* item2);
  // Called when a fall ends.
  virtual void OnStopFall();

  // ---- Operations ----
  void Hide(bool hide);
  void HideSprites(bool hide);
  void ResetAnimTransform();
  void ResetPackageAnimation(float t);
  // Animation events.
  void SetAppeared();
  void SetDissapeared();
  void SetAnimationDestroyingFinished();
  // A fresh item's colour: a random colour that completes no line (when the kind has a
  // colour component), then the level data's target marker.
  void GenColor();

  // ---- Falling hooks (the fall routine itself comes with the falling work) ----
  // The path for a fall onto targetSquare: from previousSquare, else from the target's
  // entry cell, else one point at the target.
  std::vector<Waypoint> GenerateWaypoints(Blocks::Square* targetSquare) const;
  // Only when not falling, needFall set and fallingID 0: records the path in `waypoints`.
  void StartFallingTo(std::vector<Waypoint> path);

  // ---- Type change and removal, minimal forms ----
  // NextType = newType, then ChangeType(none, true).
  void SetType(ItemsTypes newType);
  // When nextType is not NONE: a new item of that kind and this colour replaces this one
  // on its square at once (protected by dontDestroyForThisCombine when asked), and this
  // one goes back to the pool. The animated, sounded change replaces this form.
  void ChangeType(std::function<void(Item*)> callback, bool dontDestroyForThisCombine);
  // Removes the item at once: no score, no animation, no target report; the square link
  // is cleared (OnDestroyItem) and the scene object goes back to the pool. Stands in for
  // the full DestroyItem request until destruction is built.
  void DestroyItemImmediately();
  // Forced one-cell move in `direction` (world axes), exchanging places with the item
  // there, done in the model at once; the animated swap replaces this form.
  void ConstraintSwitchDirection(platform::Vector3 direction);

 protected:
  platform::Routine RareUpdate();

 private:
  void CreateTimeBonus();

  IItemInterface* itemInterface_ = nullptr;
  int hashCode_ = 0;
  bool firstFrame_ = true;
};

}  // namespace Quillet::Scripts::Items
