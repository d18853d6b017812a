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
#include "matching/Combine.h"  // turn interface stable
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Template.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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

  // turn interface stable
  // Final destruction of the item on this scene object: it becomes its pending kind
  // (nextType) or, unless protected by dontDestroyForThisCombine, leaves the field and
  // goes back to the pool.
  void DestroyBehaviour();

 protected:
  platform::Routine DestroyDelay(platform::Ref<Item> item);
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
  void KeptHandles(platform::HandleList& out) const override {
    platform::Keep(out, marmaladeTarget);
    platform::Keep(out, switchItem);
    platform::Keep(out, plusTimeObj);
    platform::Keep(out, explodedItem);
  }

  // ---- Properties ----
  // The colour index; an item without a colour component answers its hash, which
  // equals no colour index and no other item's colour.
  int color() const { return colorableComponent ? colorableComponent->color : hashCode_; }
  // Forwards to the colour component's SetColor.
  void color(int value);
  ItemsTypes NextType() const { return nextType; }
  void NextType(ItemsTypes value);
  bool JustCreatedItem() const { return justCreatedItem; }
  // The sorting layer of items just made: drawn only inside the field in play (the level
  // controller clips it).
  static constexpr std::string_view kJustCreatedLayer = "Item mask";
  // Moves the sprites to the sorting layer kJustCreatedLayer (true) or "Default" (false).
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
  // Hide(true) turns the item's object off while it keeps its cell (a reshuffle hides the
  // field's items while it recolours them); Hidden() says so until Hide(false).
  void Hide(bool hide);
  bool Hidden() const { return hidden_; }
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

  // ---- Swapping ---- // turn interface stable
  // The pointer in world coordinates (main camera; the screen point itself without one).
  static platform::Vector3 GetMousePosition();
  // Starts a swap from a drag vector (drag start minus pointer: it points against the
  // finger). Shorter than 0.1 or exactly diagonal: nothing. The level controller runs
  // Switching() when a neighbour item may be swapped with this one.
  void SwitchDirection(platform::Vector3 delta);
  // The forced swap (monster moves) one cell in `direction` (world axes: (0, -1) is one
  // cell down): never refused; the level controller runs ConstraintSwitching().
  void ConstraintSwitchDirection(platform::Vector3 direction);
  // The swap routines; run on the level controller's object.
  platform::Routine Switching();
  platform::Routine ConstraintSwitching();
  void ResetDrag();
  bool ContainsBoth(ItemsTypes type1, ItemsTypes type2) const;
  bool NotContainsBoth(ItemsTypes type1, ItemsTypes type2) const;
  // The pair (this, switchItem) forms a bonus combination by itself.
  bool IsSwitchBonus() const;
  // The matches through this item's square (copies; combo grows by their number).
  std::vector<System::Combiner::Combine> GetMatchesAround();
  // Whether the player's swap of this item with `other` would stand, by the rules the
  // swap itself applies (a line or bonus shape at either cell, a bonus pair, a
  // multicolour item, no pair that is never swapped; both cells let items out, and no
  // wall between them), the free-move booster left aside. The two are exchanged in the
  // model for the question and put back before it returns: nothing else changes.
  bool WouldSwapStand(Item& other);
  // The idle nudge along the square's fall direction (hints); callback may run often.
  platform::Routine DirectionAnimation(std::function<void()> callback);

  // ---- Falling ---- // turn interface stable
  // Every frame for a resting item: drop along the fall sequence, else slide diagonally.
  void CheckSquareBelow();
  // CheckSquareBelow as the frame calls it: skipped while nothing it reads has changed
  // since it last found nothing to do (the field's change count, the item's own fall
  // state and cell, the fall blocker); `skip` says so (RestKept, read by the frame).
  void CheckSquareBelowAtRest(bool skip);
  // Check mode for the skip: the checks run every frame anyway, and a frame where they
  // acted although the skip would have left them out is counted in staleRestSkips and
  // logged (with the environment variable GD_CHECK_REST_SKIP set, the process aborts;
  // setting it also turns the mode on).
  static bool checkRestSkip;
  static int staleRestSkips;
  // Moves ownership to target and starts the fall there (Square::CheckFallOut).
  void ReplaceCurrentSquareToFalling(Blocks::Square* target);
  // The path for a fall onto targetSquare: from previousSquare, else from the target's
  // entry cell, else one point at the target.
  std::vector<Waypoint> GenerateWaypoints(Blocks::Square* targetSquare) const;
  void StartFalling();
  // Only when not falling, needFall set and fallingID 0: starts FallingCor on the path
  // (also recorded in `waypoints`).
  void StartFallingTo(std::vector<Waypoint> path);
  void StartFallingSides();
  platform::Routine FallingCor(std::vector<Waypoint> path, bool animate, std::function<void()> callback);
  void CheckNearEmptySquares();
  bool CheckNearSquare(bool found, Blocks::Square* checkingSquare);
  // Nothing can reach checkingSquare from above.
  bool GetBarrierBefore(Blocks::Square* checkingSquare) const;
  bool ShouldSkipItem(Item* other) const;
  void StopFallFinished();
  void TeleportationEffect(Blocks::Square* sq);
  Item* GetLeftItem() const;
  Item* GetTopItem() const;

  // ---- Destruction and type changes ---- // turn interface stable
  // Requests destruction (ignored on inactive, protected or already destroying items; an
  // item in a wire loses the wire instead). explodedBy: the bonus whose explosion hits it.
  void DestroyItem(bool showScore = false, bool particles = true, Item* explodedBy = nullptr,
                   bool explEffect = false);
  void StopDestroy();
  void PlayDestroyAnimation(const std::string& trigger);
  // Fades the item out without score, sound or target report.
  void SmoothDestroy();
  // NextType = newType, then ChangeType(none, true).
  void SetType(ItemsTypes newType);
  // When nextType is not NONE: an item of that kind and this colour replaces this one on
  // its square (protected by dontDestroyForThisCombine when asked), animated and sounded.
  void ChangeType(std::function<void(Item*)> callback, bool dontDestroyForThisCombine);
  // Converts every non-destroying item of the field with a pending kind (while Playing).
  void CheckAndChangeTypes();
  // The same for the current field (`fallback` when there is no level controller).
  static void CheckAndChangeTypesOnField(Level::FieldBoard* fallback);
  // Staging of a bonus-with-bonus swap: a fall blocker on this item, item drawn on top.
  void BonusesAnimation(Item* item1, Item* item2);
  // Removes the item at once: no score, no animation, no target report.
  void DestroyItemImmediately();

 protected:
  platform::Routine DestroyCor(bool showScore, bool particles, platform::Ref<Item> explodedBy, bool explEffect);
  platform::Routine SmoothDestroyCor();
  platform::Routine ChangeTypeCor(std::function<void(Item*)> callback, bool protect);
  void LandingMatch();
  platform::Routine RareUpdate();

 private:
  void CreateTimeBonus();

  // What the fall checks read of the item, its cell and the field (beyond the cells, all
  // covered by the field's change count), as it was before they ran in the last frame
  // where they found nothing to do; valid when such a frame may be repeated by skipping.
  struct RestView {
    Blocks::Square* square = nullptr;
    uint64_t changes = 0;
    // fallingID, falling, needFall, destroying, justCreatedItem and the fall blocker in one
    // word (RestState).
    uint64_t state = 0;
    bool valid = false;
    bool operator==(const RestView&) const = default;
  };
  uint64_t RestState() const;
  RestView SeeRest() const;
  // The kept view holds for this frame: the checks may be left out.
  bool RestKept() const;
  // The checks read where the item and its cell stand only when a fall is owed (the
  // first check) or the next cell down is free; a view is kept only when neither holds,
  // so positions need no place in it.
  bool RestReadsPositions() const;
  RestView rest_;

  IItemInterface* itemInterface_ = nullptr;
  int hashCode_ = 0;
  bool firstFrame_ = true;
  bool hidden_ = false;
};

// The splash tint of an item colour (white for none).
platform::Color SplashColor(int color);
// An effect from the pool by tag, placed at `at` and removed a second later; null when the
// pool has none.
platform::GameObject* PooledEffect(std::string_view tag, platform::Vector3 at);

}  // namespace Quillet::Scripts::Items
