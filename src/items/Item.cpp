/*
 * Carries an item through its repeated lives as a pooled object. Awake caches the sibling
 * components and the rest pose, and each enabling runs InitItem, which wipes the state left by the
 * previous life. From then on Update turns a drag into a swap and, for an item resting on a cell,
 * runs the fall checks unless the kept RestView shows that nothing they read has changed. The
 * remaining methods are thin setters, animation events and the detaching of an item from its
 * board. Cell and item point at each other, so code that breaks one link has to deal with the
 * other too.
 */
#include "items/Item.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/HashCodes.h"
#include "items/ItemTurnLink.h"
#include "items/ObjectPooler.h"
#include "turn/LevelManager.h"
#include "platform/DebugLogKeeper.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <algorithm>

namespace Quillet::Scripts::Items {

using Core::LevelManager;
using platform::SpriteRenderer;
using platform::Vector3;

namespace {
constexpr float kItemZ = -0.2f;

LevelManager* Controller() { return LevelManager::THIS.get(); }
}  // namespace

// ---- ItemBehaviour ---------------------------------------------------------------------

void ItemBehaviour::OnDestroyItem(Item* item) {
  if (!item) return;
  // The item's own link goes first, so by the time SetItem runs it no longer claims the cell. The
  // sweep over the field then frees other cells that still name it, for instance after a move that
  // was only half done.
  Blocks::Square* own = item->square;
  item->square = nullptr;
  if (own && own->item == item) own->SetItem(nullptr);
  if (item->field)
    for (Blocks::Square* sq : item->field->squaresArray)
      if (sq && sq->item == item) sq->SetItem(nullptr);
  item->previousSquare = nullptr;
  item->tutorialItem = false;
  // InitItem does not clear nextType, so a kind left pending here would follow the object into its
  // next life and convert it when it is destroyed.
  item->NextType(ItemsTypes::NONE);
}

// ---- Item ------------------------------------------------------------------------------

Item::Item() : instanceID(detail::NextInstanceId()), hashCode_(detail::NextObjectHash()) {}

Item::~Item() = default;

void Item::Configure(platform::Settings& s) {
  std::string kind;
  if (s.Read("currentType", kind)) {
    if (!Parse(kind, currentType)) s.Fail("currentType", "unknown item kind '" + kind + "' (" + NameList<ItemsTypes>() + ")");
    // Both must agree from the start: Update takes a difference between them for a developer's
    // edit and converts the item.
    debugType = currentType;
  }
  s.Read("Combinable", Combinable);
  s.Read("CombinableWithBonus", CombinableWithBonus);
  s.Read("scoreForItem", scoreForItem);
  std::string plus;
  if (s.Read("plusTime", plus) && !plus.empty()) {
    // Looked up once per template; its clones share the answer.
    plusTime = *s.Shared<platform::TemplatePtr>([&]() -> std::shared_ptr<const platform::TemplatePtr> {
      if (platform::Resources::Exists(plus))
        return std::make_shared<const platform::TemplatePtr>(platform::Resources::LoadTemplate(plus));
      s.Fail("plusTime", "no template at '" + plus + "'");
      return std::make_shared<const platform::TemplatePtr>();
    });
  }
}

void Item::Awake() {
  colorableComponent = GetComponent<IColorableComponent>();
  anim = GetComponent<platform::Animator>();
  itemInterface_ = GetComponent<IItemInterface>();
  gameObject().name = "item " + ToString(currentType) + std::to_string(instanceID);
  platform::Transform& t = transform();
  // The pose read below is the one ResetAnimTransform returns to, so it has to be taken before an
  // animation moves the child.
  itemAnimTransform = t.childCount() > 0 ? t.GetChild(0) : &t;
  defaultTransformPosition = itemAnimTransform->localPosition();
  defaultTransformScale = itemAnimTransform->localScale();
  defaultTransformRotation = itemAnimTransform->localRotation();
  SpriteRenderers = gameObject().GetComponentsInChildren<SpriteRenderer>(true);
}

void Item::OnEnable() {
  if (anim) {
    if (currentType == ItemsTypes::PACKAGE) anim->SetBool("package_idle", true);
    if (currentType == ItemsTypes::INGREDIENT) {
      anim->SetBool("ingredient_idle", true);
      anim->SetFloat("ingredient_offset", platform::Random::Range(0.f, 1.f));
    }
  }
  InitItem();
}

void Item::InitItem() {
  if (anim) {
    anim->Rebind();
    anim->ResetTrigger("disappear");
    anim->SetEnabled(false);  // nothing plays while the item is being reset
  }
  // DestroyItem starts no routine while this is set and returns early while destroying is set. If
  // either survived from the last life, the item could not be destroyed again.
  destroyRoutineStarted = false;
  // An empty view is not valid, so the first Update on a cell runs the fall checks instead of
  // trusting what the previous life saw.
  rest_ = {};
  if (transform().childCount() > 0) {
    platform::Transform* child = transform().GetChild(0);
    child->SetLocalScale({1, 1, 1});
    child->SetLocalPosition({0, 0, 0});
  }
  globalExplEffect = false;
  StartRoutine(RareUpdate(), "RareUpdate");
  for (SpriteRenderer* r : sprRenderer())
    if (r) r->SetEnabled(true);
  destroying = false;
  falling = false;
  destroyNext = false;
  tutorialItem = false;
  dragThis = false;
  previousSquare = nullptr;
  switchDirection = {};
  fallingID = 0;
  debugType = currentType;
  ResetAnimTransform();
  if (anim) anim->SetEnabled(true);
  marmaladeTarget.reset();
  // A bonus still attached from the item's earlier life (it left the field without being
  // destroyed: replaced by a monster, a spiral, a regeneration) is not this item's.
  if (platform::GameObject* old = plusTimeObj.get()) platform::Destroy(old);
  // Cleared even when no new bonus follows, because DestroyCor pays out whatever this handle still
  // reaches.
  plusTimeObj.reset();
  CreateTimeBonus();
}

void Item::CreateTimeBonus() {
  LevelManager* lm = Controller();
  if (currentType != ItemsTypes::NONE || !plusTime || !lm || !lm->levelData || lm->levelData->limitType != LIMIT::TIME)
    return;
  // A draw other than 1 ends here, before the scene is searched by tag.
  if (platform::Random::Range(0, 20) != 1) return;
  // At most two time bonuses at once: a new one only while at most one exists.
  if (scene().FindGameObjectsWithTag(plusTime->tag()).size() > 1) return;
  // The bonus becomes a child of the item and so moves with it. One sorting step above the item's
  // first sprite keeps it visible: an item at 2 gets its bonus at 3.
  platform::GameObject* bonus = scene().Instantiate(*plusTime, transform().position(), 0, &transform());
  if (!bonus) return;
  plusTimeObj = bonus;
  if (SpriteRenderer* mine = GetSpriteRenderer())
    if (auto* theirs = bonus->GetComponentInChildren<SpriteRenderer>(true)) theirs->sortingOrder = mine->sortingOrder + 1;
}

void Item::Start() {
  firstFrame_ = false;
  if (nextType != ItemsTypes::NONE && square) {
    Vector3 p = square->WorldPosition();
    transform().SetPosition({p.x, p.y, kItemZ});
    falling = false;
  }
}

void Item::Update() {
  COLORView = color();
  // Developer aid: editing debugType on a live item converts it.
  if (currentType != ItemsTypes::INGREDIENT && debugType != currentType && nextType == ItemsTypes::NONE) {
    NextType(debugType);
    ChangeType(nullptr, true);
    DestroyItem(false, true, nullptr, false);
    // The conversion may already have put this object back in the pool, and an inactive item must
    // not go on to the drag and fall steps.
    if (!gameObject().activeInHierarchy()) return;
  }
  if (dragThis) {
    LevelManager* lm = Controller();
    if (!lm || !lm->findMatchesStarted) {
      // Start minus pointer, so it points against the finger: pressed at x = 2 and dragged to x =
      // 3 gives -1. While switchDirection is not zero, the drag starts no further swap.
      deltaPos = mousePos - GetMousePosition();
      if (switchDirection == Vector3{}) SwitchDirection(deltaPos);
    }
  }
  if (falling || !square) return;
  const bool kept = RestKept();
  // In check mode the checks run in spite of a kept view, and the value of kept is passed on so
  // that they can report an action the skip would have missed.
  if (kept && !checkRestSkip) return;
  if (LevelManager::GetGameStatus() != GameState::RegenLevel) CheckSquareBelowAtRest(kept);
}

// Packs the fall state into one word that compares in one step: fallingID in the upper 32 bits,
// the flags in bits 0 to 4. A resting item with only a fall blocker up gives 16; with only
// needFall set it gives 2. A new flag read by the fall checks needs its own bit here, or a change
// of it would go unnoticed.
uint64_t Item::RestState() const {
  return uint64_t(uint32_t(fallingID)) << 32 | uint64_t(falling) | uint64_t(needFall) << 1 |
         uint64_t(destroying) << 2 | uint64_t(justCreatedItem) << 3 | uint64_t(turn::StopFall()) << 4;
}

bool Item::RestKept() const {
  // A kept view was valid: while its cell and the count are the same, the cell names this
  // item and has its field still.
  return rest_.valid && square == rest_.square && square->field->Changes() == rest_.changes &&
         RestState() == rest_.state;
}

void Item::OnDestroy() {
  // Only a cell that still names this item is emptied; one that has since been given to another
  // item keeps it.
  if (square && square->item == this) square->PlaceItem(nullptr);
  square = nullptr;
}

platform::Routine Item::RareUpdate() {
  for (;;) {
    // This loop is what ends the protection. A flag raised just after a test is seen 0.3 s later
    // and dropped 0.5 s after that, so protection lasts roughly 0.5 to 0.8 s, plus frame time.
    if (dontDestroyForThisCombine) {
      co_await platform::Seconds{0.5f};
      dontDestroyForThisCombine = false;
      co_await platform::Seconds{0.3f};
    } else {
      co_await platform::Seconds{0.3f};
    }
  }
}

// ---- Properties ------------------------------------------------------------------------

void Item::color(int value) {
  // Without a colour component nothing happens, and color() goes on answering the hash.
  if (colorableComponent) colorableComponent->SetColor(value);
}

// Only records the wish. The conversion itself comes with ChangeType, called directly, by
// CheckAndChangeTypes or at the end of destruction.
void Item::NextType(ItemsTypes value) {
  LevelManager* lm = Controller();
  if (lm && lm->DebugSettings.BonusCombinesShowLog)
    platform::DebugLogKeeper::Log(platform::DebugLogKind::Bonus,
                                  "set next " + ToString(value) + " " + std::to_string(instanceID));
  nextType = value;
}

void Item::JustCreatedItem(bool value) {
  for (SpriteRenderer* r : sprRenderer())
    if (r) r->sortingLayerName = value ? std::string(kJustCreatedLayer) : "Default";
  // The flag is also part of RestState, so changing it ends a kept rest view and the fall checks
  // run again.
  justCreatedItem = value;
}

// An item without a kind component counts as not explodable, so DestroyItem refuses it.
bool Item::Explodable() const { return itemInterface_ && itemInterface_->IsExplodable(); }

void Item::Explodable(bool value) {
  if (itemInterface_) itemInterface_->SetExplodable(value);
}

const std::vector<SpriteRenderer*>& Item::sprRenderer() {
  // Once filled, the list is not fetched again: sprites added later, such as those of a time
  // bonus, are not in it.
  if (SpriteRenderers.empty()) SpriteRenderers = gameObject().GetComponentsInChildren<SpriteRenderer>(true);
  return SpriteRenderers;
}

std::string Item::GetSprite() const {
  if (auto* own = GetComponent<SpriteRenderer>()) return own->sprite;
  if (auto* child = GetComponentInChildren<SpriteRenderer>(true)) return child->sprite;
  return {};
}

SpriteRenderer* Item::GetSpriteRenderer() const { return SpriteRenderers.empty() ? nullptr : SpriteRenderers.front(); }

void Item::OnAnimationEvent(const std::string& function) {
  // Names are matched letter for letter, odd spelling included, so a rename has to be made in the
  // animations as well. Other names are ignored.
  if (function == "SetAppeared") SetAppeared();
  else if (function == "SetDissapeared") SetDissapeared();
  else if (function == "SetAnimationDestroyingFinished") SetAnimationDestroyingFinished();
}

std::vector<IItemInterface*> Item::GetItemInterfaces() const {
  return gameObject().GetComponentsInChildren<IItemInterface>(true);
}

void Item::Check(Item*, Item*) {}
void Item::OnStopFall() {}

// ---- Operations ------------------------------------------------------------------------

void Item::Hide(bool hide) {
  hidden_ = hide;
  gameObject().SetActive(!hide);
}

void Item::HideSprites(bool hide) {
  // Fetches the sprites afresh instead of using the cached list, so an attached time bonus is
  // hidden and shown too.
  for (SpriteRenderer* r : gameObject().GetComponentsInChildren<SpriteRenderer>(true)) r->SetEnabled(!hide);
}

void Item::ResetAnimTransform() {
  canBePooled = true;
  if (!itemAnimTransform) return;
  itemAnimTransform->SetLocalPosition(defaultTransformPosition);
  itemAnimTransform->SetLocalScale(defaultTransformScale);
  itemAnimTransform->SetLocalRotation(defaultTransformRotation);
}

void Item::ResetPackageAnimation(float t) {
  // Stays false until the delayed reset sets it again, t seconds later; InitItem sets it as well,
  // through the same reset.
  canBePooled = false;
  Invoke([this] { ResetAnimTransform(); }, t);
}

void Item::SetAppeared() {
  const int k = int(currentType);
  // Tests a range of the enum, so the order of ItemsTypes matters: a kind inserted between these
  // two would start to idle like a package.
  if (anim && k >= int(ItemsTypes::MULTICOLOR) && k <= int(ItemsTypes::HORIZONTAL_STRIPED))
    anim->SetBool("package_idle", true);
}

// End of the disappearing animation: the item fades out.
void Item::SetDissapeared() { SmoothDestroy(); }

void Item::SetAnimationDestroyingFinished() { animationFinished = true; }

void Item::GenColor() {
  if (colorableComponent) colorableComponent->RandomizeColor();
  LevelManager* lm = Controller();
  // Comes after the colour, so the level data sees the item with its final colour. It also runs
  // for kinds that have none.
  if (lm && lm->levelData) lm->levelData->SetItemTarget(gameObject());
}

}  // namespace Quillet::Scripts::Items
