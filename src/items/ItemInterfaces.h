#pragma once
// interface stable
// The small interfaces items, cells and effects answer, so that callers need not know
// the concrete class: which field an object belongs to, who is told about colour
// changes, what a marmalade fly may aim at, a destruction that takes time, and the
// operations of an item kind.
#include <functional>
#include <string>
#include <vector>

namespace platform {
class GameObject;
class SpriteRenderer;
}  // namespace platform
namespace Quillet::Scripts::Level { class FieldBoard; }

namespace Quillet::Scripts::Items {

class Item;
using ItemList = std::vector<Item*>;

// Answers which field a scene object belongs to (cells, block layers, items).
class IField {
 public:
  virtual ~IField() = default;
  virtual Level::FieldBoard* GetField() const = 0;
};

// Told about every colour a colour component takes.
class IColorChangable {
 public:
  virtual ~IColorChangable() = default;
  virtual void OnColorChanged(int color) = 0;
};

class ISpriteRenderer {
 public:
  virtual ~ISpriteRenderer() = default;
  // Name of the sprite shown ("" when none).
  virtual std::string GetSprite() const = 0;
  virtual platform::SpriteRenderer* GetSpriteRenderer() const = 0;
};

// Anything a marmalade fly may aim at: an item or a cell. The mark is the scene object
// of the fly that claimed it.
class IMarmaladeTargetable {
 public:
  virtual ~IMarmaladeTargetable() = default;
  virtual platform::GameObject* GetMarmaladeTarget() const = 0;
  virtual void SetMarmaladeTarget(platform::GameObject* fly) = 0;
  virtual platform::GameObject* GetSceneObject() const = 0;
  // The item itself, or the cell's item.
  virtual Item* GetItem() const = 0;
};

// A destruction that takes time (a package's explosion, a marmalade fly); the turn loop
// and the field wait for these in priority order.
class ILongDestroyable {
 public:
  virtual ~ILongDestroyable() = default;
  virtual void SecondPartDestroyAnimation(std::function<void()> callback) = 0;
  virtual bool CanBeStarted() const = 0;
  virtual bool IsAnimationFinished() const = 0;
  virtual int GetPriority() const = 0;
};

// The operations of an item kind (ItemSimple, ItemStriped, ...).
class IItemInterface {
 public:
  virtual ~IItemInterface() = default;
  // The kind's destruction behaviour; item1 is the item, item2 the one that caused it.
  virtual void Destroy(Item* item1, Item* item2) = 0;
  virtual platform::GameObject* GetSceneObject() const = 0;
  virtual bool IsCombinable() const = 0;
  virtual bool IsExplodable() const = 0;
  virtual void SetExplodable(bool value) = 0;
  virtual bool IsStaticOnStart() const = 0;
  virtual void SetOrder(int order) = 0;
  virtual Item* GetParentItem() const = 0;
};

}  // namespace Quillet::Scripts::Items
